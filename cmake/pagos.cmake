# Shared helpers: one static library per source folder, one test executable per test folder.
set(PAGOS_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# pagos_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(pagos_library target)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${PAGOS_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# pagos_test(<target> SOURCES ... LIBS ...): one gtest executable, registered with ctest.
function(pagos_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_compile_options(${target} PRIVATE ${PAGOS_WARNINGS})
  target_link_libraries(${target} PRIVATE test_support ${A_LIBS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PAGOS_TEST=1")
endfunction()

# Adds every direct subfolder that has its own CMakeLists.txt.
function(pagos_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Shared helpers: one static library per source folder, one test executable per test folder.
set(PAGOS_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)

# One precompiled header of the Qt headers nearly every file includes, built once and reused by
# every library and test. It carries Qt's include folders and Core's defines; the other modules'
# QT_*_LIB defines differ between targets and are not read by these headers.
if(PAGOS_PCH)
  add_library(pagos_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_compile_options(pagos_pch PRIVATE ${PAGOS_WARNINGS})
  foreach(mod Core Gui Widgets)
    target_include_directories(pagos_pch PRIVATE $<TARGET_PROPERTY:Qt6::${mod},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Core's defines (QT_NO_DEBUG among them) are on every target and read by the headers.
  target_compile_definitions(pagos_pch PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_DEFINITIONS>)
  set_target_properties(pagos_pch PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(pagos_pch PRIVATE
    <QString> <QStringList> <QVariant> <QList> <QMap> <QHash> <QDate> <QDateTime> <QFile> <QDir>
    <QFileInfo> <QRegularExpression> <QObject> <QTimer> <QWidget> <QLabel> <QLineEdit> <QComboBox>
    <QPushButton> <QApplication> <QVBoxLayout> <QHBoxLayout> <string> <vector> <memory> <functional>
    <optional> <map>)
endif()

# Makes <target> reuse the shared precompiled header.
function(pagos_use_pch target)
  if(PAGOS_PCH)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${target} REUSE_FROM pagos_pch)
  endif()
endfunction()

# The unity unit of each library file, written by scripts/unity_groups.py so that no two files of
# one unit define the same name at file scope (joined, they would not compile or, worse, a call
# could reach the other file's overload). A file named in no unit (a new one, or one that opens a
# namespace or defines a macro for the files after it) is compiled on its own until the script is
# run again; a redefinition or an ambiguous call in a unity_*.cxx file asks for the same.
function(pagos_unity_group unidad)
  foreach(f ${ARGN})
    set(PAGOS_UNIDAD_${f} ${unidad} PARENT_SCOPE)
  endforeach()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/unity_groups.cmake)

# pagos_library(<target> SOURCES ... [SEPARATE ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# With PAGOS_UNITY its files are compiled in the units of cmake/unity_groups.cmake; a file named
# under SEPARATE is compiled on its own.
function(pagos_library target)
  cmake_parse_arguments(A "" "" "SOURCES;SEPARATE;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES} ${A_SEPARATE})
  if(PAGOS_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(solos)
    foreach(f ${A_SEPARATE})
      get_filename_component(f ${f} ABSOLUTE)
      list(APPEND solos ${f})
    endforeach()
    foreach(f ${A_SOURCES})
      get_filename_component(f ${f} ABSOLUTE)
      file(RELATIVE_PATH r ${PROJECT_SOURCE_DIR} ${f})
      if(DEFINED PAGOS_UNIDAD_${r} AND NOT f IN_LIST solos)
        set_source_files_properties(${f} PROPERTIES UNITY_GROUP ${PAGOS_UNIDAD_${r}})
      endif()
    endforeach()
  endif()
  target_compile_options(${target} PRIVATE ${PAGOS_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  pagos_use_pch(${target})
endfunction()

# pagos_test(<target> SOURCES ... [SEPARATE ...] LIBS ...): one gtest executable, registered with
# ctest. Its files are compiled as one unit (PAGOS_UNITY): the headers they share (Qt, gtest, the
# fixtures) are read once per folder, not once per file. Names at file scope, those in unnamed
# namespaces too, must then differ between the files of one folder; a file whose names clash with
# another's is named under SEPARATE (it may also be in SOURCES) and compiled on its own.
function(pagos_test target)
  cmake_parse_arguments(A "" "" "SOURCES;SEPARATE;LIBS" ${ARGN})
  set(fuentes)
  foreach(f ${A_SOURCES} ${A_SEPARATE})
    get_filename_component(f ${f} ABSOLUTE)
    list(APPEND fuentes ${f})
  endforeach()
  list(REMOVE_DUPLICATES fuentes)
  add_executable(${target} ${fuentes})
  foreach(f ${A_SEPARATE})
    get_filename_component(f ${f} ABSOLUTE)
    set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_compile_options(${target} PRIVATE ${PAGOS_WARNINGS})
  target_link_libraries(${target} PRIVATE test_support ${A_LIBS})
  pagos_use_pch(${target})
  if(PAGOS_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  # The demo database is built once per run (tests/support, test "plantilla_demo") by the same
  # code this program links: building the program builds that too.
  add_dependencies(${target} plantilla_demo)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PAGOS_TEST=1;PAGOS_PLANTILLA_DEMO=${PAGOS_PLANTILLA_DEMO}"
      FIXTURES_REQUIRED plantilla_demo)
endfunction()

# Where ctest builds the demo database that the test processes copy.
set(PAGOS_PLANTILLA_DEMO ${PROJECT_BINARY_DIR}/tests/plantilla_demo/demo.db)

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

#!/usr/bin/env python3
"""Proves that scripts/revisa_capas.py fails where the map of libraries lies: an include that
climbs in a copy of the project, a table row that differs from its CMake file, a second library in
one folder, a link written through a variable or naming no library, an include of a file outside
src/, a library that calls another's function without linking it (two archives built here
with c++ and ar), and every way CMake has to link, list a source or add an include folder (a
function's body at its calls, an ALIAS name); an include the preprocessor skips does not count.
Every finding says on its line what mends it.

Usage: revisa_capas_prueba.py [unittest options]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REVISA = os.path.join(RAIZ, "scripts", "revisa_capas.py")
MAPA = os.path.join("docs", "architecture.md")


def revisa(*carpetas):
    """Exit status and findings of the check over a project (and a build folder)."""
    r = subprocess.run([sys.executable, REVISA, *carpetas], capture_output=True, text=True)
    return r.returncode, [l for l in r.stderr.split("\n") if l]


# The remedy of a that uses b without linking it.
SUBE_A_B = ("Fix: link b in src/a/CMakeLists.txt and in a's row, or move the code a uses down into "
            "a library a links")


def escribe(ruta, texto):
    os.makedirs(os.path.dirname(ruta), exist_ok=True)
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent(texto))


class IncludesDelProyecto(unittest.TestCase):
    """The real tree: one include that climbs is one finding more, naming its file."""

    def test_un_include_hacia_arriba_es_un_hallazgo_mas(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copytree(os.path.join(RAIZ, "src"), os.path.join(tmp, "src"))
            os.makedirs(os.path.join(tmp, "docs"))
            shutil.copy(os.path.join(RAIZ, MAPA), os.path.join(tmp, MAPA))
            _, antes = revisa(tmp)
            # The program's own file includes windows that only the program links.
            self.assertFalse([h for h in antes if "main.cpp" in h], antes)
            self.assertFalse([h for h in antes if "tipos_credito" in h], antes)
            self.assertTrue(os.path.isfile(os.path.join(tmp, "src/payment/form/listas_pago.h")))
            cpp = os.path.join(tmp, "src/payment/accounts/tipos_credito.cpp")
            with open(cpp, encoding="utf-8") as f:
                texto = f.read()
            with open(cpp, "w", encoding="utf-8") as f:
                f.write('#include "payment/form/listas_pago.h"\n' + texto)
            estado, despues = revisa(tmp)
            self.assertEqual(estado, 1)
            nuevos = [h for h in despues if h not in antes]
            self.assertEqual(len(despues), len(antes) + 1, nuevos)
            self.assertEqual(len(nuevos), 1, nuevos)
            self.assertTrue(nuevos[0].startswith("src/payment/accounts/tipos_credito.cpp:1: "
                                                 "includes payment/form/listas_pago.h of "
                                                 "payment_form"), nuevos)
            self.assertIn(". Fix: link payment_form in src/payment/accounts/CMakeLists.txt and in "
                          "payment_accounts's row, or move the code", nuevos[0])


class ProyectoChico(unittest.TestCase):
    """Two libraries: `a` calls b_doble() of `b`, which it reaches through no header of b's."""

    TABLA = """\
        # Map

        ## Libraries and their links

        The check reads this table.

        | library | folder | links |
        |---|---|---|
        {filas}

        ## After
        """

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.raiz = self.tmp.name
        self.build = os.path.join(self.raiz, "build")
        escribe(os.path.join(self.raiz, "src/b/b.cpp"), "int b_doble(int x) { return 2 * x; }\n")
        escribe(os.path.join(self.raiz, "src/b/b.h"), "int b_doble(int x);\n")
        escribe(os.path.join(self.raiz, "src/a/a.cpp"), """\
            int b_doble(int x);
            int a_cuatro(int x) { return b_doble(b_doble(x)); }
            """)
        escribe(os.path.join(self.raiz, "src/b/CMakeLists.txt"),
                "pagos_library(b SOURCES b.cpp b.h PUBLIC_LIBS Qt6::Core)\n")
        self.cmake_a(True)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |")
        cxx = os.environ.get("CXX") or shutil.which("c++")
        self.assertTrue(cxx and shutil.which("ar"), "c++ and ar are needed (build-essential)")
        for nombre in ("a", "b"):
            carpeta = os.path.join(self.build, "src", nombre)
            os.makedirs(carpeta)
            objeto = os.path.join(carpeta, f"{nombre}.o")
            subprocess.run([cxx, "-c", os.path.join(self.raiz, "src", nombre, f"{nombre}.cpp"),
                            "-o", objeto], check=True)
            subprocess.run(["ar", "rcs", os.path.join(carpeta, f"lib{nombre}.a"), objeto],
                           check=True)

    def tearDown(self):
        self.tmp.cleanup()

    def cmake_a(self, enlaza_b):
        escribe(os.path.join(self.raiz, "src/a/CMakeLists.txt"), f"""\
            # a's only link
            pagos_library(a SOURCES a.cpp
              PUBLIC_LIBS {'b ' if enlaza_b else ''}Qt6::Core PkgConfig::SQLITE3 sqlite3)
            """)

    def tabla(self, *filas):
        escribe(os.path.join(self.raiz, MAPA),
                textwrap.dedent(self.TABLA).replace("{filas}", "\n".join(filas)))

    def test_enlazada_pasa(self):
        self.assertEqual(revisa(self.raiz, self.build), (0, []))

    def test_una_llamada_sin_enlace_falla_con_su_simbolo(self):
        self.cmake_a(False)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        estado, hallazgos = revisa(self.raiz, self.build)
        self.assertEqual(estado, 1)
        self.assertEqual(len(hallazgos), 1, hallazgos)
        self.assertTrue(hallazgos[0].endswith(
            "a uses 1 symbol(s) of b, which it does not link: b_doble(int). " + SUBE_A_B), hallazgos)
        # Without the archives only the includes are read, and a includes nothing of b's.
        self.assertEqual(revisa(self.raiz), (0, []))

    def test_un_include_sin_enlace_falla(self):
        self.cmake_a(False)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        # Every way the compiler finds b's header: from src/, and from a's own folder.
        for include in ('"b/b.h"', "<b/b.h>", '"../b/b.h"'):
            with self.subTest(include=include):
                escribe(os.path.join(self.raiz, "src/a/a.cpp"), f"""\
                    #include {include}
                    int a_cuatro(int x) {{ return b_doble(b_doble(x)); }}
                    """)
                self.assertEqual(revisa(self.raiz), (1, [
                    "src/a/a.cpp:1: includes b/b.h of b, which a does not link. " + SUBE_A_B]))

    def test_una_segunda_biblioteca_en_la_carpeta_de_otra_no_pasa(self):
        # A second library beside a's own, its file including b's header, which only a links; the
        # row gives it a's folder. Declared either way, it fails, however its row reads.
        escribe(os.path.join(self.raiz, "src/a/extra.cpp"), """\
            #include "b/b.h"
            int a_extra(int x) { return b_doble(x); }
            """)
        carpeta = ("docs/architecture.md:11: `a_extra` is in src/a/, the folder of `a` "
                   "(docs/architecture.md:10); its files would be judged by `a`'s links. Fix: move "
                   "`a_extra` into a folder of its own, with its CMakeLists.txt and its row")
        for declaracion in ("pagos_library(a_extra SOURCES extra.cpp PUBLIC_LIBS Qt6::Core)",
                            "add_library(a_extra STATIC extra.cpp)"):
            with self.subTest(declaracion=declaracion):
                self.cmake_a(True)
                with open(os.path.join(self.raiz, "src/a/CMakeLists.txt"), "a",
                          encoding="utf-8") as f:
                    f.write(declaracion + "\n")
                self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |")
                estado, hallazgos = revisa(self.raiz)
                self.assertEqual(estado, 1)
                self.assertIn(
                    "src/a/CMakeLists.txt:4: library `a_extra` has no row in docs/architecture.md. "
                    "Fix: add | `a_extra` | `src/a/` | its links | below the rows of the libraries "
                    "it links", hallazgos)
                self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |",
                           "| `a_extra` | `src/a/` | — |")
                estado, hallazgos = revisa(self.raiz)
                self.assertEqual(estado, 1)
                self.assertIn(carpeta, hallazgos)
        # In a folder of its own it passes, and its file is judged by its own links.
        os.makedirs(os.path.join(self.raiz, "src/a_extra"))
        os.rename(os.path.join(self.raiz, "src/a/extra.cpp"),
                  os.path.join(self.raiz, "src/a_extra/extra.cpp"))
        self.cmake_a(True)
        escribe(os.path.join(self.raiz, "src/a_extra/CMakeLists.txt"),
                "pagos_library(a_extra SOURCES extra.cpp PUBLIC_LIBS Qt6::Core)\n")
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |",
                   "| `a_extra` | `src/a_extra/` | — |")
        self.assertEqual(revisa(self.raiz), (1, [
            "src/a_extra/extra.cpp:1: includes b/b.h of b, which a_extra does not link. Fix: link b "
            "in src/a_extra/CMakeLists.txt and in a_extra's row, or move the code a_extra uses down "
            "into a library a_extra links"]))

    def test_lo_que_el_preprocesador_salta_no_cuenta(self):
        # An include in a comment or a branch skipped for sure is none; one the compiler may read
        # counts, on its own line.
        self.cmake_a(False)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        casos = [
            ('#if 0\n#include "b/b.h"\n#endif\n', None),
            ('#if 0\n#if 1\n#endif\n#include "b/b.h"\n#endif\n', None),
            ('#if 1\n#else\n#include "b/b.h"\n#endif\n', None),
            ('#if 1\n#elif 1\n#include "b/b.h"\n#endif\n', None),
            ('/*\n#include "b/b.h"\n*/\n', None),
            ('// a comment carried on \\\n#include "b/b.h"\n', None),
            ('const char* s = R"(\n#include "b/b.h"\n)";\n', None),
            ('#if 0\n#else\n#include "b/b.h"\n#endif\n', 3),
            ('#if 0\n#elif 1\n#include "b/b.h"\n#endif\n', 3),
            ('#ifdef CON_B\n#include "b/b.h"\n#endif\n', 2),
            ('#if defined(CON_B) && 0\n#include "b/b.h"\n#endif\n', 2),
            ('/* a note */ #include "b/b.h"\n', 1),
            ('const char* s = "/*";\n#include "b/b.h"\n', 2),
            ("char c = '\"';\n#include \"b/b.h\"\n", 2),
        ]
        for texto, linea in casos:
            with self.subTest(texto=texto):
                escribe(os.path.join(self.raiz, "src/a/a.cpp"), texto)
                self.assertEqual(revisa(self.raiz), (0, []) if linea is None else (1, [
                    f"src/a/a.cpp:{linea}: includes b/b.h of b, which a does not link. "
                    + SUBE_A_B]))

    def test_toda_clase_de_cabecera_se_lee(self):
        self.cmake_a(False)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        for extension in ("hpp", "inc", "ipp", "hh", "hxx", "tpp", "cc", "cxx"):
            with self.subTest(extension=extension):
                ruta = os.path.join(self.raiz, f"src/a/parte.{extension}")
                escribe(ruta, '#include "b/b.h"\n')
                self.assertEqual(revisa(self.raiz), (1, [
                    f"src/a/parte.{extension}:1: includes b/b.h of b, which a does not link. "
                    + SUBE_A_B]))
                os.remove(ruta)

    def test_falta_un_archivo(self):
        os.remove(os.path.join(self.build, "src/b/libb.a"))
        estado, hallazgos = revisa(self.raiz, self.build)
        self.assertEqual(estado, 1)
        self.assertEqual(hallazgos, [f"b: no libb.a under {self.build}. Fix: build the project in "
                                     f"{self.build} first, or make `b` a static pagos_library"])

    def test_la_tabla_contra_cmake(self):
        casos = [
            # (rows, what the finding says and its remedy)
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |"],
             "docs/architecture.md:10: `a` links b in src/a/CMakeLists.txt:2; the row says nothing. "
             "Fix: make src/a/CMakeLists.txt and the row link the same libraries, those `a`'s code "
             "uses"),
            (["| `b` | `src/b/` | `a` |", "| `a` | `src/a/` | `b` |"],
             "docs/architecture.md:9: `b` links `a`, which is not in an earlier row. Fix: put `a`'s "
             "row above `b`'s (the table runs bottom up), or drop the link if `a` is a layer above"),
            (["| `a` | `src/a/` | `b` |", "| `b` | `src/b/` | — |"],
             "docs/architecture.md:9: `a` links `b`, which is not in an earlier row. Fix: put `b`'s "
             "row above `a`'s (the table runs bottom up), or drop the link if `b` is a layer above"),
            (["| `b` | `src/b/` | — |"],
             "src/a/CMakeLists.txt:2: library `a` has no row in docs/architecture.md. Fix: add "
             "| `a` | `src/a/` | its links | below the rows of the libraries it links"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/b/` | `b` |"],
             "docs/architecture.md:10: `a` is declared in src/a/ (src/a/CMakeLists.txt:2), "
             "the row says src/b/. Fix: write src/a/ in the row, or declare `a` in src/b/"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |", "| `c` | `src/c/` | `a` |"],
             "docs/architecture.md:11: `c` is no pagos_library target under src/. Fix: remove the "
             "row, or declare `c` with pagos_library in src/c/CMakeLists.txt"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |", "| `b` | `src/b/` | — |"],
             "docs/architecture.md:11: `b` has a row already. Fix: keep one row for each library"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` `src/b/` | `b` |"],
             "docs/architecture.md:10: a row needs one `library` and one `folder/`. Fix: write it as "
             "| `name` | `src/folder/` | `links`, or — |"),
        ]
        for filas, hallazgo in casos:
            with self.subTest(filas=filas):
                self.tabla(*filas)
                estado, hallazgos = revisa(self.raiz)
                self.assertEqual(estado, 1)
                self.assertIn(hallazgo, hallazgos)

    def test_un_enlace_por_variable_se_lee(self):
        # A library behind a variable is judged like one written out; a word that names no
        # library is a finding of its own.
        casos = [
            ("set(MAS b)\npagos_library(a SOURCES a.cpp PUBLIC_LIBS ${MAS} Qt6::Core)\n",
             "docs/architecture.md:10: `a` links b in src/a/CMakeLists.txt:2; the row says nothing. "
             "Fix: make src/a/CMakeLists.txt and the row link the same libraries, those `a`'s code "
             "uses"),
            ("pagos_library(a SOURCES a.cpp PUBLIC_LIBS ${NADIE} Qt6::Core)\n",
             "src/a/CMakeLists.txt:1: link word ${NADIE} names no library (no set() gives it). "
             "Fix: write the libraries out in the link list, or set() the variable in that file"),
            ("pagos_library(a SOURCES a.cpp PUBLIC_LIBS Qt6::Core)\n"
             "target_link_libraries(a PRIVATE ninguna_biblioteca_asi)\n",
             "src/a/CMakeLists.txt:2: link word ninguna_biblioteca_asi names no library of the "
             "project nor of the system. Fix: write the project library's name (or the imported "
             "target, Qt6::Core), or drop the word"),
        ]
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        for cmake, hallazgo in casos:
            with self.subTest(cmake=cmake):
                escribe(os.path.join(self.raiz, "src/a/CMakeLists.txt"), cmake)
                self.assertEqual(revisa(self.raiz), (1, [hallazgo]))
        # Written through a variable and in the row, it passes; so do CMake's own and the system's.
        escribe(os.path.join(self.raiz, "src/a/CMakeLists.txt"),
                "set(MAS b)\npagos_library(a SOURCES a.cpp PUBLIC_LIBS ${MAS} ${CMAKE_DL_LIBS} m)\n")
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |")
        self.assertEqual(revisa(self.raiz), (0, []))

    def test_un_include_fuera_de_src(self):
        escribe(os.path.join(self.raiz, "tests/support/demo_db.h"), "int demo();\n")
        escribe(os.path.join(self.raiz, "src/b/b.cpp"), """\
            #include "../../tests/support/demo_db.h"
            int b_doble(int x) { return 2 * x; }
            """)
        self.assertEqual(revisa(self.raiz), (1, [
            "src/b/b.cpp:1: includes tests/support/demo_db.h, a file outside src/ that no library "
            "owns. Fix: move what b needs of it into a library under src/ that b links, or drop "
            "the include"]))

    def test_una_carpeta_sin_biblioteca(self):
        escribe(os.path.join(self.raiz, "src/suelta/x.cpp"), "int x() { return 1; }\n")
        self.assertEqual(revisa(self.raiz), (1, [
            "src/suelta/: its files belong to no library of docs/architecture.md. Fix: declare a "
            "library there with its row, or move the files into the folder of the library they "
            "belong to"]))


class LecturaDeCMake(unittest.TestCase):
    """Every way CMake links, lists a source or adds an include folder is read: `a` gets to `b`
    (which its row does not link) through each of them in a small tree of its own, and the check
    says so with its remedy."""

    BASE = {
        "src/b/b.cpp": "int b_doble(int x) { return 2 * x; }\n",
        "src/b/b.h": "int b_doble(int x);\n",
        "src/b/CMakeLists.txt": "pagos_library(b SOURCES b.cpp b.h PUBLIC_LIBS Qt6::Core)\n",
        "src/a/a.cpp": "int a_uno() { return 1; }\n",
        "src/a/CMakeLists.txt": "pagos_library(a SOURCES a.cpp PUBLIC_LIBS Qt6::Core)\n",
        MAPA: textwrap.dedent(ProyectoChico.TABLA).replace(
            "{filas}", "| `b` | `src/b/` | — |\n| `a` | `src/a/` | — |"),
    }
    PROPIA = "pagos_library(a SOURCES a.cpp PUBLIC_LIBS Qt6::Core)\n"

    @staticmethod
    def enlaza_b(linea, fuera=""):
        """`a` links b, declared on `linea` of its file; `fuera`: where else the link is written."""
        return (f"docs/architecture.md:10: `a` links b in src/a/CMakeLists.txt:{linea}"
                f"{f' (b linked in {fuera})' if fuera else ''}; the row says nothing. Fix: make "
                f"src/a/CMakeLists.txt and the row link the same libraries, those `a`'s code uses"
                f"{', and write its links in src/a/CMakeLists.txt alone' if fuera else ''}")

    def revisa_arbol(self, archivos):
        with tempfile.TemporaryDirectory() as raiz:
            for ruta, texto in {**self.BASE, **archivos}.items():
                escribe(os.path.join(raiz, ruta), texto)
            return revisa(raiz)

    def test_cada_camino_de_cmake_se_lee(self):
        ajena = ("`a` lists src/b/x.cpp, a file outside its folder src/a/. Fix: move src/b/x.cpp "
                 "into src/a/, or leave it to the library of its own folder")
        incluye_b = ("src/b/x.cpp:1: includes b/b.h of b, which a does not link. " + SUBE_A_B)
        casos = [
            # (what, files over the base tree, findings)
            ("a command in capitals", {"src/a/CMakeLists.txt": self.PROPIA +
                                       "TARGET_LINK_LIBRARIES(a PUBLIC b)\n"},
             [self.enlaza_b(1)]),
            ("a library declared in capitals in a's folder",
             {"src/a/CMakeLists.txt": self.PROPIA +
              "PAGOS_LIBRARY(a_extra SOURCES extra.cpp PUBLIC_LIBS Qt6::Core)\n",
              "src/a/extra.cpp": "int a_extra() { return 2; }\n"},
             ["src/a/CMakeLists.txt:2: library `a_extra` has no row in docs/architecture.md. Fix: "
              "add | `a_extra` | `src/a/` | its links | below the rows of the libraries it links"]),
            ("list(APPEND) after set()", {"src/a/CMakeLists.txt":
                                          "set(V Qt6::Core)\nlist(APPEND V b)\n"
                                          "pagos_library(a SOURCES a.cpp PUBLIC_LIBS ${V})\n"},
             [self.enlaza_b(3)]),
            ("list(PREPEND) after set()", {"src/a/CMakeLists.txt":
                                           "set(V Qt6::Core)\nlist(PREPEND V b)\n"
                                           "pagos_library(a SOURCES a.cpp PUBLIC_LIBS ${V})\n"},
             [self.enlaza_b(3)]),
            ("an option() in a generator expression, whatever its value",
             {"src/a/CMakeLists.txt": 'option(CON_B "b too" OFF)\n'
                                      "pagos_library(a SOURCES a.cpp PUBLIC_LIBS Qt6::Core "
                                      "$<$<BOOL:${CON_B}>:b>)\n"},
             [self.enlaza_b(2)]),
            ("a generator expression of a variable nothing gives",
             {"src/a/CMakeLists.txt": "pagos_library(a SOURCES a.cpp PUBLIC_LIBS Qt6::Core "
                                      "$<$<BOOL:${NADIE}>:b>)\n"},
             ["src/a/CMakeLists.txt:1: link word $<$<BOOL:${NADIE}>:b> names no library (no set() "
              "gives it). Fix: write the libraries out in the link list, or set() the variable in "
              "that file"]),
            ("a source of b's folder listed by a",
             {"src/a/CMakeLists.txt": "pagos_library(a SOURCES a.cpp ../b/x.cpp PUBLIC_LIBS "
                                      "Qt6::Core)\n",
              "src/b/x.cpp": '#include "b/b.h"\n'},
             ["src/a/CMakeLists.txt:1: " + ajena, incluye_b]),
            ("a source given to a by target_sources() in b's folder",
             {"src/b/CMakeLists.txt": self.BASE["src/b/CMakeLists.txt"] +
              "target_sources(a PRIVATE x.cpp)\n",
              "src/b/x.cpp": '#include "b/b.h"\n'},
             ["src/b/CMakeLists.txt:2: " + ajena, incluye_b]),
            ("a link in the root's CMakeLists.txt",
             {"CMakeLists.txt": "project(p)\ntarget_link_libraries(a PUBLIC b)\n"},
             [self.enlaza_b(1, "CMakeLists.txt:2")]),
            ("a link in cmake/", {"cmake/enlaces.cmake": "target_link_libraries(a PRIVATE b)\n"},
             [self.enlaza_b(1, "cmake/enlaces.cmake:1")]),
            ("set_property() of LINK_LIBRARIES",
             {"src/a/CMakeLists.txt": self.PROPIA +
              "set_property(TARGET a APPEND PROPERTY LINK_LIBRARIES b)\n"},
             [self.enlaza_b(1)]),
            ("set_target_properties() of INTERFACE_LINK_LIBRARIES",
             {"src/a/CMakeLists.txt": self.PROPIA +
              "set_target_properties(a PROPERTIES INTERFACE_LINK_LIBRARIES b)\n"},
             [self.enlaza_b(1)]),
            ("link_libraries()", {"src/a/CMakeLists.txt": "link_libraries(b)\n" + self.PROPIA},
             [self.enlaza_b(2)]),
            ("an include found through target_include_directories()",
             {"src/a/CMakeLists.txt": self.PROPIA + "target_include_directories(a PRIVATE ../b)\n",
              "src/a/a.cpp": '#include "b.h"\nint a_uno() { return b_doble(1); }\n'},
             ["src/a/a.cpp:1: includes b/b.h of b, which a does not link. " + SUBE_A_B]),
            # Read before too: the library an existing target's name stands for.
            ("$<TARGET_NAME_IF_EXISTS:b>",
             {"src/a/CMakeLists.txt": self.PROPIA +
              "target_link_libraries(a PRIVATE $<TARGET_NAME_IF_EXISTS:b>)\n"},
             [self.enlaza_b(1)]),
        ]
        for que, archivos, hallazgos in casos:
            with self.subTest(que):
                self.assertEqual(self.revisa_arbol(archivos), (1, hallazgos))

    def test_el_cuerpo_de_una_funcion_se_lee_en_cada_llamada(self):
        # A link made through a function's or macro's arguments is judged where it is called.
        enlaza = ("function(enlaza destino que)\n"
                  "  target_link_libraries(${destino} PRIVATE ${que})\n"
                  "endfunction()\n")
        casos = [
            ("a function's parameters", {"src/a/CMakeLists.txt": enlaza + self.PROPIA +
                                         "enlaza(a b)\n"}, [self.enlaza_b(4)]),
            ("a macro's parameters", {"src/a/CMakeLists.txt": enlaza.replace("function", "macro")
                                      + self.PROPIA + "enlaza(a b)\n"}, [self.enlaza_b(4)]),
            ("ARGN, the function in cmake/",
             {"cmake/funciones.cmake": "function(enlaza destino)\n"
                                       "  target_link_libraries(${destino} PRIVATE ${ARGN})\n"
                                       "endfunction()\n",
              "src/a/CMakeLists.txt": self.PROPIA + "ENLAZA(a Qt6::Core b)\n"},
             [self.enlaza_b(1)]),
            ("cmake_parse_arguments()",
             {"src/a/CMakeLists.txt":
              "function(enlaza destino)\n"
              '  cmake_parse_arguments(E "" "" "LIBS" ${ARGN})\n'
              "  target_link_libraries(${destino} PRIVATE ${E_LIBS})\n"
              "endfunction()\n" + self.PROPIA + "enlaza(a LIBS b)\n"},
             [self.enlaza_b(5)]),
            ("a function that calls another",
             {"src/a/CMakeLists.txt": enlaza + "function(con_b t)\n  enlaza(${t} b)\n"
                                      "endfunction()\n" + self.PROPIA + "con_b(a)\n"},
             [self.enlaza_b(7)]),
            # What a function does to a target named outright happens only when it is called.
            ("a function nobody calls",
             {"src/a/CMakeLists.txt": "function(nunca)\n  target_link_libraries(a PRIVATE b)\n"
                                      "endfunction()\n" + self.PROPIA}, []),
            ("a call for another target",
             {"src/a/CMakeLists.txt": self.PROPIA, "src/b/CMakeLists.txt":
              enlaza + self.BASE["src/b/CMakeLists.txt"] + "enlaza(b Qt6::Gui)\n"}, []),
        ]
        for que, archivos, hallazgos in casos:
            with self.subTest(que):
                self.assertEqual(self.revisa_arbol(archivos), (1 if hallazgos else 0, hallazgos))

    def test_un_alias_es_su_destino(self):
        # An ALIAS name, namespaced or not, links the library it stands for.
        alias = {"src/b/CMakeLists.txt": self.BASE["src/b/CMakeLists.txt"] +
                 "add_library(pagos::b ALIAS b)\nadd_library(b_tambien ALIAS b)\n"}
        for enlace in ("target_link_libraries(a PRIVATE pagos::b)",
                       "target_link_libraries(a PRIVATE $<TARGET_NAME_IF_EXISTS:pagos::b>)",
                       "target_link_libraries(a PRIVATE b_tambien)"):
            with self.subTest(enlace):
                self.assertEqual(self.revisa_arbol(
                    {**alias, "src/a/CMakeLists.txt": self.PROPIA + enlace + "\n"}),
                    (1, [self.enlaza_b(1)]))
        # In a's own list, with the row that says so, it passes.
        self.assertEqual(self.revisa_arbol({
            **alias, "src/a/CMakeLists.txt": "pagos_library(a SOURCES a.cpp PUBLIC_LIBS pagos::b)\n",
            MAPA: self.BASE[MAPA].replace("| `a` | `src/a/` | — |", "| `a` | `src/a/` | `b` |")}),
            (0, []))

    def test_un_enlace_en_un_comentario_de_corchetes_no_cuenta(self):
        for comentario in ("#[[\ntarget_link_libraries(a PUBLIC b)\n]]",
                           "#[==[ ]]\ntarget_link_libraries(a PUBLIC b)\n]==]",
                           "# target_link_libraries(a PUBLIC b)"):
            with self.subTest(comentario=comentario):
                self.assertEqual(self.revisa_arbol(
                    {"src/a/CMakeLists.txt": comentario + "\n" + self.PROPIA.replace(
                        "(a ", "(a #[[ b ]] ")}), (0, []))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Proves that scripts/revisa_capas.py fails where the map of libraries lies: an include that
climbs in a copy of the project, a table row that differs from its CMake file, and a library that
calls another's function without linking it (two archives built here with c++ and ar).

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
        self.assertIn("a uses 1 symbol(s) of b, which it does not link: b_doble(int)",
                      hallazgos[0])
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
                    "src/a/a.cpp:1: includes b/b.h of b, which a does not link"]))

    def test_una_biblioteca_comun_dentro_de_otra_carpeta_no_pasa_por_ella(self):
        # add_library beside a's own: its file includes b's header, which neither links.
        escribe(os.path.join(self.raiz, "src/a/extra.cpp"), """\
            #include "b/b.h"
            int a_extra(int x) { return b_doble(x); }
            """)
        with open(os.path.join(self.raiz, "src/a/CMakeLists.txt"), "a", encoding="utf-8") as f:
            f.write("add_library(a_extra STATIC extra.cpp)\n")
        estado, hallazgos = revisa(self.raiz)
        self.assertEqual(estado, 1)
        self.assertIn("src/a/CMakeLists.txt:4: library `a_extra` has no row in docs/architecture.md",
                      hallazgos)
        # With its row, its file is judged by its own links, not by a's.
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |", "| `a_extra` | `src/a/` | — |")
        self.assertEqual(revisa(self.raiz), (1, [
            "src/a/extra.cpp:1: includes b/b.h of b, which a_extra does not link"]))

    def test_toda_clase_de_cabecera_se_lee(self):
        self.cmake_a(False)
        self.tabla("| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |")
        for extension in ("hpp", "inc", "ipp", "hh", "hxx", "tpp", "cc", "cxx"):
            with self.subTest(extension=extension):
                ruta = os.path.join(self.raiz, f"src/a/parte.{extension}")
                escribe(ruta, '#include "b/b.h"\n')
                self.assertEqual(revisa(self.raiz), (1, [
                    f"src/a/parte.{extension}:1: includes b/b.h of b, which a does not link"]))
                os.remove(ruta)

    def test_falta_un_archivo(self):
        os.remove(os.path.join(self.build, "src/b/libb.a"))
        estado, hallazgos = revisa(self.raiz, self.build)
        self.assertEqual(estado, 1)
        self.assertEqual(hallazgos, [f"b: no libb.a under {self.build}"])

    def test_la_tabla_contra_cmake(self):
        casos = [
            # (rows, what the finding says)
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` | — |"],
             "docs/architecture.md:10: `a` links b in src/a/CMakeLists.txt:2; the row says nothing"),
            (["| `b` | `src/b/` | `a` |", "| `a` | `src/a/` | `b` |"],
             "docs/architecture.md:9: `b` links `a`, which is not in an earlier row"),
            (["| `a` | `src/a/` | `b` |", "| `b` | `src/b/` | — |"],
             "docs/architecture.md:9: `a` links `b`, which is not in an earlier row"),
            (["| `b` | `src/b/` | — |"],
             "src/a/CMakeLists.txt:2: library `a` has no row in docs/architecture.md"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/b/` | `b` |"],
             "docs/architecture.md:10: `a` is declared in src/a/ (src/a/CMakeLists.txt:2), "
             "the row says src/b/"),
            (["| `b` | `src/b/` | — |", "| `a` | `src/a/` | `b` |", "| `c` | `src/c/` | `a` |"],
             "docs/architecture.md:11: `c` is no pagos_library target under src/"),
        ]
        for filas, hallazgo in casos:
            with self.subTest(filas=filas):
                self.tabla(*filas)
                estado, hallazgos = revisa(self.raiz)
                self.assertEqual(estado, 1)
                self.assertIn(hallazgo, hallazgos)


if __name__ == "__main__":
    unittest.main()

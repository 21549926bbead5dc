#!/usr/bin/env python3
"""Checks that what docs/*.md and the README cite is there: every backticked path of the project's
folders (globs allowed), every backticked source file name, every link to another page and the
heading it names. A page that drifts from the code sends a newcomer to a file that is gone; this
fails the suite then.

Usage: revisa_docs.py [project folder]   (default: the folder above this script)
"""
import glob
import os
import re
import sys

CARPETAS = {"src", "tests", "bench", "docs", "scripts", "tools", "reports", "config", "cmake"}
RAIZ = {"run.sh", "test.sh", "CMakeLists.txt", "README.md"}
FUENTE = re.compile(r"^[A-Za-z0-9_.-]+\.(cpp|h|sh|py|cmake)$")
TRAMO = re.compile(r"`([^`\n]+)`")
ENLACE = re.compile(r"\]\(([^)\s]+)\)")


def ancla(titulo):
    """The anchor a Markdown viewer gives a heading: lower case, punctuation out, blanks to '-'."""
    t = titulo.strip().lower()
    t = re.sub(r"[^\w\- ]", "", t)
    return t.replace(" ", "-")


def anclas(pagina):
    with open(pagina, encoding="utf-8") as f:
        return {ancla(l.lstrip("#")) for l in f if l.startswith("#")}


def main():
    raiz = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    nombres = set()
    for carpeta, subcarpetas, archivos in os.walk(raiz):
        subcarpetas[:] = [d for d in subcarpetas
                          if not d.startswith(".") and not d.startswith("build")]
        nombres.update(archivos)
    faltan = []
    paginas = sorted(glob.glob(os.path.join(raiz, "docs", "*.md")))
    if not paginas:
        faltan.append("docs/*.md: no page")
    paginas.append(os.path.join(raiz, "README.md"))
    for pagina in paginas:
        rel = os.path.relpath(pagina, raiz)
        with open(pagina, encoding="utf-8") as f:
            lineas = f.read().split("\n")
        for n, linea in enumerate(lineas, 1):
            for tramo in TRAMO.findall(linea):
                t = tramo.strip()
                if " " in t:
                    continue
                primera = t.split("/", 1)[0]
                if "/" in t and primera in CARPETAS or t in RAIZ:
                    if not glob.glob(os.path.join(raiz, t.rstrip("/")) or raiz):
                        faltan.append(f"{rel}:{n}: `{t}` does not exist")
                elif "/" not in t and FUENTE.match(t) and t not in nombres:
                    faltan.append(f"{rel}:{n}: no file is named `{t}`")
            for destino in ENLACE.findall(linea):
                if re.match(r"^[a-z]+:", destino):
                    continue
                archivo, _, marca = destino.partition("#")
                objetivo = os.path.normpath(os.path.join(os.path.dirname(pagina), archivo)) \
                    if archivo else pagina
                if not os.path.exists(objetivo):
                    faltan.append(f"{rel}:{n}: link to {destino}: no such file")
                elif marca and objetivo.endswith(".md") and marca not in anclas(objetivo):
                    faltan.append(f"{rel}:{n}: link to {destino}: no such heading")
    for f in faltan:
        print(f, file=sys.stderr)
    return 1 if faltan else 0


if __name__ == "__main__":
    sys.exit(main())

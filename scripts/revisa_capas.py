#!/usr/bin/env python3
"""Keeps the map of libraries true: the table "Libraries and their links" of docs/architecture.md
against the CMake files, the includes under src/ and, given a build folder, the archives' symbols.
A layer that includes or calls one above it builds only by luck (lld ignores the order of the
archives) and makes the map lie; this fails the suite then. It finds:

- a `pagos_library` target without its row, in another folder, or linking other project libraries
  than its row says; a row for no target;
- a row that links a library not in an earlier row (the table runs bottom up, so no cycle);
- two rows with one folder: a file belongs to the row of its folder, so a second library there
  would have its files judged by the first one's links (a library lives in a folder of its own);
- an `#include` under src/ of a file of a library that the including file's library does not
  reach through its links (a file belongs to the row of its nearest folder; the program's own
  files, `add_executable`, to the program with the links its CMake file gives; the files a plain
  `add_library` lists, to that library, which needs its own row like any other);
- an `#include` under src/ of a project file outside src/ (no library owns it: tests/, tools/);
- a link word that names no library: a `${variable}` no `set()` gives (those `set()` gives are
  read, so a project library behind a variable is judged like one written out), or a plain word
  that is neither a project library, an imported target (`Qt6::Core`) nor a system library;
- with a build folder: a library whose archive uses a symbol that only another one defines,
  without reaching it through its links; a table library without its archive.

Each finding is one line: where, what is wrong, and after "Fix:" what mends it.

Usage: revisa_capas.py [project folder] [build folder]   (default: the folder above this script)
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

TITULO = "## Libraries and their links"
MAPA = "docs/architecture.md"
TRAMO = re.compile(r"`([^`\n]+)`")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
# Every kind of source and header a C++ file may include, not only the two the project writes.
FUENTES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".ipp", ".tpp", ".cpp", ".cc", ".cxx", ".c")
MOSTRADOS = 3
PALABRAS_ADD_LIBRARY = ("STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL")
PALABRAS_ENLACE = ("PUBLIC", "PRIVATE", "INTERFACE", "debug", "optimized", "general")
VARIABLE = re.compile(r"\$\{(\w+)\}")
# CMake's own link variables, as it sets them on Linux.
DE_CMAKE = {"CMAKE_DL_LIBS": ["dl"], "CMAKE_THREAD_LIBS_INIT": ["pthread"]}
CARPETAS_DEL_SISTEMA = ("/usr/lib", "/usr/lib64", "/lib", "/lib64", "/usr/local/lib")


def hallazgo(que, remedio):
    """One finding: the fault and, on the same line, its remedy."""
    return f"{que}. Fix: {remedio}"


def sube(quien, otro, cmake):
    """The remedy of a library that uses one it does not reach."""
    return (f"link {otro} in {cmake} and in {quien}'s row, or move the code {quien} uses down into "
            f"a library {quien} links")


class Llamada:
    """One CMake command: its name, words and where it starts."""

    def __init__(self, nombre, palabras, archivo, linea):
        self.nombre, self.palabras, self.archivo, self.linea = nombre, palabras, archivo, linea


def sin_comentario(linea):
    """A CMake line without its comment (a '#' inside quotes is text)."""
    comillas = False
    for i, c in enumerate(linea):
        if c == '"':
            comillas = not comillas
        elif c == "#" and not comillas:
            return linea[:i] + "\n"
    return linea


def llamadas(ruta, rel):
    """The commands of a CMake file, parentheses balanced; `if` blocks are not followed: a target
    declared inside one is declared all the same."""
    with open(ruta, encoding="utf-8") as f:
        texto = "".join(sin_comentario(l) for l in f)
    salida = []
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", texto):
        hondo, i = 1, m.end()
        while i < len(texto) and hondo:
            hondo += {"(": 1, ")": -1}.get(texto[i], 0)
            i += 1
        linea = texto.count("\n", 0, m.start()) + 1
        salida.append(Llamada(m.group(1), texto[m.end():i - 1].split(), rel, linea))
    return salida


def nombres_en(palabra):
    """The target names a link word can stand for: itself, or those inside a generator
    expression such as $<TARGET_NAME_IF_EXISTS:db_tsql>."""
    return re.findall(r"\w+", palabra) if palabra.startswith("$<") else [palabra]


def lee_variables(raiz):
    """{name: words} of every `set()` in the project's CMake files (the last one wins): enough to
    read a link list written through a variable."""
    rutas = [os.path.join(raiz, "CMakeLists.txt")]
    cmake = os.path.join(raiz, "cmake")
    if os.path.isdir(cmake):
        rutas += [os.path.join(cmake, a) for a in sorted(os.listdir(cmake)) if a.endswith(".cmake")]
    for carpeta, subcarpetas, archivos in os.walk(os.path.join(raiz, "src")):
        subcarpetas.sort()
        if "CMakeLists.txt" in archivos:
            rutas.append(os.path.join(carpeta, "CMakeLists.txt"))
    variables = dict(DE_CMAKE)
    for ruta in rutas:
        if not os.path.isfile(ruta):
            continue
        for ll in llamadas(ruta, os.path.relpath(ruta, raiz)):
            if ll.nombre == "set" and ll.palabras:
                valor = ll.palabras[1:]
                if "CACHE" in valor:
                    valor = valor[:valor.index("CACHE")]
                variables[ll.palabras[0]] = [p for p in valor if p != "PARENT_SCOPE"]
    return variables


def expande(palabra, variables, hondo=0):
    """The words a link word stands for, its variables read; None where one has no `set()`."""
    palabra = palabra.strip('"')
    m = VARIABLE.search(palabra)
    if not m:
        return [palabra]
    if m.group(1) not in variables or hondo > 20:
        return None
    salida = []
    for valor in variables[m.group(1)] or [""]:
        partes = expande(palabra[:m.start()] + valor + palabra[m.end():], variables, hondo + 1)
        if partes is None:
            return None
        salida += [p for p in partes if p]
    return salida


def de_sistema(palabra):
    """A plain link word the linker finds as lib<word> in the system's folders."""
    if not re.fullmatch(r"[\w.+-]+", palabra):
        return False
    for base in CARPETAS_DEL_SISTEMA:
        for carpeta, subcarpetas, archivos in os.walk(base):
            subcarpetas[:] = [d for d in subcarpetas if "linux-gnu" in d]
            if any(a.startswith(f"lib{palabra}.so") or a == f"lib{palabra}.a" for a in archivos):
                return True
    return False


def lee_cmake(raiz, hallazgos):
    """Libraries {name: (folder, link words, cmake file, line)}, programs
    {name: (sources, link words)} declared under src/, and {source: library} of the files a plain
    add_library names."""
    bibliotecas, programas, extras, de_biblioteca = {}, {}, [], {}
    variables, palabras_vistas = lee_variables(raiz), []
    for carpeta, subcarpetas, archivos in os.walk(os.path.join(raiz, "src")):
        subcarpetas.sort()
        if "CMakeLists.txt" not in archivos:
            continue
        ruta = os.path.join(carpeta, "CMakeLists.txt")
        rel = os.path.relpath(ruta, raiz)
        dentro = os.path.relpath(carpeta, raiz) + "/"
        for ll in llamadas(ruta, rel):
            if ll.nombre == "pagos_library" and ll.palabras:
                enlaces, clave = [], None
                for p in ll.palabras[1:]:
                    if p in ("SOURCES", "SEPARATE", "PUBLIC_LIBS", "PRIVATE_LIBS"):
                        clave = p
                    elif clave in ("PUBLIC_LIBS", "PRIVATE_LIBS"):
                        enlaces.append(p)
                        palabras_vistas.append((p, ll))
                bibliotecas[ll.palabras[0]] = (dentro, enlaces, rel, ll.linea)
            elif ll.nombre == "add_executable" and ll.palabras:
                programas[ll.palabras[0]] = (
                    [os.path.normpath(os.path.join(dentro, p)) for p in ll.palabras[1:]
                     if "$" not in p and p not in ("WIN32", "MACOSX_BUNDLE")], [], rel)
            elif ll.nombre == "add_library" and ll.palabras and not (
                    {"IMPORTED", "ALIAS"} & set(ll.palabras[1:])):
                # A library declared without pagos_library is a library all the same: it must not
                # pass as the one whose folder it shares.
                bibliotecas[ll.palabras[0]] = (dentro, [], rel, ll.linea)
                for p in ll.palabras[1:]:
                    if "$" not in p and p not in PALABRAS_ADD_LIBRARY:
                        de_biblioteca[os.path.normpath(os.path.join(dentro, p))] = ll.palabras[0]
            elif ll.nombre == "target_link_libraries" and ll.palabras:
                extras.append((ll.palabras[0], ll.palabras[1:]))
                palabras_vistas += [(p, ll) for p in ll.palabras[1:]]
    for destino, palabras in extras:
        if destino in bibliotecas:
            bibliotecas[destino][1].extend(palabras)
        elif destino in programas:
            programas[destino][1].extend(palabras)
    nuestras, sistema = set(bibliotecas), {}
    for p, ll in palabras_vistas:
        if p in PALABRAS_ENLACE or p.startswith("$<"):
            continue
        partes = expande(p, variables)
        if partes is None:
            hallazgos.append(hallazgo(
                f"{ll.archivo}:{ll.linea}: link word {p} names no library (no set() gives it)",
                "write the libraries out in the link list, or set() the variable in that file"))
            continue
        for q in partes:
            if q in nuestras or "::" in q or q in PALABRAS_ENLACE or q.startswith("$<"):
                continue
            if q not in sistema:
                sistema[q] = de_sistema(q)
            if not sistema[q]:
                hallazgos.append(hallazgo(
                    f"{ll.archivo}:{ll.linea}: link word {q} names no library of the project "
                    f"nor of the system",
                    "write the project library's name (or the imported target, Qt6::Core), or "
                    "drop the word"))

    def propios(palabras):
        return sorted({n for p in palabras for q in (expande(p, variables) or [])
                       for n in nombres_en(q) if n in nuestras})

    return ({n: (d, propios(e), r, l) for n, (d, e, r, l) in bibliotecas.items()},
            {n: (f, propios(e), r) for n, (f, e, r) in programas.items()}, de_biblioteca)


def lee_tabla(raiz, hallazgos):
    """The rows [(library, folder, links, line)] of the map's table, in order."""
    with open(os.path.join(raiz, MAPA), encoding="utf-8") as f:
        lineas = f.read().split("\n")
    filas, dentro = [], False
    for n, linea in enumerate(lineas, 1):
        if linea.startswith("#"):
            if dentro and filas:
                break
            dentro = linea.strip() == TITULO
            continue
        if not dentro or not linea.startswith("|"):
            if dentro and filas:
                break
            continue
        celdas = [c.strip() for c in linea.strip().strip("|").split("|")]
        if len(celdas) != 3 or set(celdas[0]) <= set("-: ") or celdas[0] == "library":
            continue
        nombre, carpeta = TRAMO.findall(celdas[0]), TRAMO.findall(celdas[1])
        if len(nombre) != 1 or len(carpeta) != 1:
            hallazgos.append(hallazgo(f"{MAPA}:{n}: a row needs one `library` and one `folder/`",
                                      "write it as | `name` | `src/folder/` | `links`, or — |"))
            continue
        filas.append((nombre[0], carpeta[0], TRAMO.findall(celdas[2]), n))
    if not filas:
        hallazgos.append(hallazgo(f"{MAPA}: no table under \"{TITULO}\"",
                                  f"put back the table of libraries under \"{TITULO}\""))
    return filas


def revisa_tabla(bibliotecas, filas, hallazgos):
    """Table against CMake, and every link to an earlier row. Gives each row's links."""
    enlaces, vistas, carpetas = {}, set(), {}
    for nombre, carpeta, links, n in filas:
        donde = f"{MAPA}:{n}"
        if nombre in enlaces:
            hallazgos.append(hallazgo(f"{donde}: `{nombre}` has a row already",
                                      "keep one row for each library"))
            continue
        if carpeta in carpetas:
            otro, linea_otro = carpetas[carpeta]
            hallazgos.append(hallazgo(
                f"{donde}: `{nombre}` is in {carpeta}, the folder of `{otro}` ({MAPA}:{linea_otro}); "
                f"its files would be judged by `{otro}`'s links",
                f"move `{nombre}` into a folder of its own, with its CMakeLists.txt and its row"))
        else:
            carpetas[carpeta] = (nombre, n)
        for m in links:
            if m not in vistas:
                hallazgos.append(hallazgo(
                    f"{donde}: `{nombre}` links `{m}`, which is not in an earlier row",
                    f"put `{m}`'s row above `{nombre}`'s (the table runs bottom up), or drop the "
                    f"link if `{m}` is a layer above"))
        enlaces[nombre] = set(links)
        vistas.add(nombre)
        if nombre not in bibliotecas:
            hallazgos.append(hallazgo(f"{donde}: `{nombre}` is no pagos_library target under src/",
                                      f"remove the row, or declare `{nombre}` with pagos_library "
                                      f"in {carpeta}CMakeLists.txt"))
            continue
        dentro, propios, rel, linea = bibliotecas[nombre]
        if carpeta != dentro:
            hallazgos.append(hallazgo(f"{donde}: `{nombre}` is declared in {dentro} ({rel}:{linea}), "
                                      f"the row says {carpeta}",
                                      f"write {dentro} in the row, or declare `{nombre}` in {carpeta}"))
        if set(propios) != set(links):
            hallazgos.append(hallazgo(
                f"{donde}: `{nombre}` links {', '.join(propios) or 'nothing'} in {rel}:{linea}; "
                f"the row says {', '.join(links) or 'nothing'}",
                f"make {rel} and the row link the same libraries, those `{nombre}`'s code uses"))
    for nombre, (dentro, _, rel, linea) in sorted(bibliotecas.items()):
        if nombre not in enlaces:
            hallazgos.append(hallazgo(f"{rel}:{linea}: library `{nombre}` has no row in {MAPA}",
                                      f"add | `{nombre}` | `{dentro}` | its links | below the rows "
                                      f"of the libraries it links"))
    return enlaces


def cierre(enlaces, nombre):
    """Every library `nombre` reaches through its links, itself included."""
    visto, pendientes = {nombre}, [nombre]
    while pendientes:
        for m in enlaces.get(pendientes.pop(), ()):
            if m not in visto:
                visto.add(m)
                pendientes.append(m)
    return visto


def revisa_includes(raiz, filas, bibliotecas, programas, de_biblioteca, enlaces, hallazgos):
    carpetas = sorted(((c.rstrip("/"), nombre) for nombre, c, _, _ in filas),
                      key=lambda x: -len(x[0]))
    del_programa = {f: p for p, (fuentes, _, _) in programas.items() for f in fuentes}
    del_programa.update(de_biblioteca)
    alcance = dict(enlaces)
    for p, (_, links, _) in programas.items():
        alcance[p] = set(links)

    def cmake(nombre):
        if nombre in programas:
            return programas[nombre][2]
        return bibliotecas[nombre][2] if nombre in bibliotecas else "its CMakeLists.txt"

    def duenio(rel):
        if rel in del_programa:
            return del_programa[rel]
        for c, nombre in carpetas:
            if rel.startswith(c + "/"):
                return nombre
        return None

    src, avisadas = os.path.join(raiz, "src"), set()
    for carpeta, subcarpetas, archivos in os.walk(src):
        subcarpetas.sort()
        for archivo in sorted(archivos):
            if not archivo.endswith(FUENTES):
                continue
            ruta = os.path.join(carpeta, archivo)
            rel = os.path.relpath(ruta, raiz)
            quien = duenio(rel)
            if quien is None:
                huerfana = os.path.relpath(carpeta, raiz) + "/"
                if huerfana not in avisadas:
                    avisadas.add(huerfana)
                    hallazgos.append(hallazgo(
                        f"{huerfana}: its files belong to no library of {MAPA}",
                        "declare a library there with its row, or move the files into the folder "
                        "of the library they belong to"))
                continue
            llega = cierre(alcance, quien)
            with open(ruta, encoding="utf-8", errors="replace") as f:
                for n, linea in enumerate(f, 1):
                    m = INCLUDE.match(linea)
                    if not m:
                        continue
                    # As the compiler looks: the file's own folder first (quotes only), then src/.
                    for base in (carpeta, src) if m.group(1) == '"' else (src,):
                        destino = os.path.normpath(os.path.join(base, m.group(2)))
                        if os.path.isfile(destino):
                            break
                    else:
                        continue
                    drel = os.path.relpath(destino, raiz)
                    if drel.startswith(".."):
                        continue
                    otro = duenio(drel)
                    if otro is None and not drel.startswith("src/"):
                        hallazgos.append(hallazgo(
                            f"{rel}:{n}: includes {drel}, a file outside src/ that no library "
                            f"owns", f"move what {quien} needs of it into a library under src/ "
                            f"that {quien} links, or drop the include"))
                        continue
                    if otro is not None and otro not in llega:
                        hallazgos.append(hallazgo(
                            f"{rel}:{n}: includes {os.path.relpath(destino, src)} of {otro}, "
                            f"which {quien} does not link", sube(quien, otro, cmake(quien))))


def busca_archivos(construccion, filas, hallazgos):
    """{library: its archive}: where CMake puts it, else anywhere under the build folder."""
    archivos, todos = {}, None
    for nombre, carpeta, _, _ in filas:
        ruta = os.path.join(construccion, carpeta, f"lib{nombre}.a")
        if not os.path.isfile(ruta):
            if todos is None:
                todos = {}
                for c, subcarpetas, nombres in os.walk(construccion):
                    subcarpetas[:] = sorted(d for d in subcarpetas if d != "CMakeFiles")
                    for a in nombres:
                        if a.startswith("lib") and a.endswith(".a"):
                            todos.setdefault(a, os.path.join(c, a))
            ruta = todos.get(f"lib{nombre}.a")
        if ruta is None:
            hallazgos.append(hallazgo(f"{nombre}: no lib{nombre}.a under {construccion}",
                                      f"build the project in {construccion} first, or make "
                                      f"`{nombre}` a static pagos_library"))
        else:
            archivos[nombre] = ruta
    return archivos


def simbolos(archivo):
    """(strongly defined, undefined) global symbols of an archive, mangled; weak ones (inline
    functions, templates) may be defined anywhere and tell nothing."""
    salida = subprocess.run(["nm", "-g", "-P", archivo], capture_output=True, text=True)
    if salida.returncode != 0:
        return salida.stderr.strip().replace("\n", " ") or "nm failed"
    definidos, usados = set(), set()
    for linea in salida.stdout.split("\n"):
        partes = linea.split()
        if len(partes) < 2 or len(partes[1]) != 1:
            continue
        nombre, tipo = partes[0], partes[1]
        if tipo == "U":
            usados.add(nombre)
        elif tipo.isupper() and tipo not in "VWN":
            definidos.add(nombre)
    return definidos, usados - definidos


def legibles(nombres):
    """The symbols as C++ reads them (c++filt), or as they are when it fails."""
    try:
        salida = subprocess.run(["c++filt"], input="\n".join(nombres) + "\n",
                                capture_output=True, text=True)
    except OSError:
        return nombres
    claros = salida.stdout.split("\n")[:len(nombres)]
    return claros if salida.returncode == 0 and len(claros) == len(nombres) else nombres


def revisa_simbolos(construccion, filas, bibliotecas, enlaces, hallazgos):
    if not shutil.which("nm"):
        hallazgos.append(hallazgo("nm not found", "install binutils"))
        return
    archivos = busca_archivos(construccion, filas, hallazgos)
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as hilos:
        leidos = dict(zip(archivos, hilos.map(simbolos, archivos.values())))
    for nombre, leido in list(leidos.items()):
        if isinstance(leido, str):
            hallazgos.append(hallazgo(f"{archivos[nombre]}: {leido}",
                                      "build the archive again (it cannot be read)"))
            del leidos[nombre]
    duenios = {}
    for nombre, (definidos, _) in leidos.items():
        for s in definidos:
            duenios.setdefault(s, []).append(nombre)
    pares = {}
    for nombre, (_, usados) in sorted(leidos.items()):
        llega = cierre(enlaces, nombre)
        for s in usados:
            d = duenios.get(s, ())
            # A symbol two archives define is nobody's to claim.
            if len(d) == 1 and d[0] not in llega:
                pares.setdefault((nombre, d[0]), []).append(s)
    for (nombre, otro), usados in sorted(pares.items()):
        usados.sort()
        resto = f" and {len(usados) - MOSTRADOS} more" if len(usados) > MOSTRADOS else ""
        donde = os.path.relpath(archivos[nombre], construccion)
        cmake = bibliotecas[nombre][2] if nombre in bibliotecas else "its CMakeLists.txt"
        hallazgos.append(hallazgo(f"{donde}: {nombre} uses {len(usados)} symbol(s) of {otro}, "
                                  f"which it does not link: {'; '.join(legibles(usados[:MOSTRADOS]))}"
                                  f"{resto}", sube(nombre, otro, cmake)))


def main():
    raiz = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    construccion = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    hallazgos = []
    bibliotecas, programas, de_biblioteca = lee_cmake(raiz, hallazgos)
    filas = lee_tabla(raiz, hallazgos)
    enlaces = revisa_tabla(bibliotecas, filas, hallazgos)
    if filas:
        revisa_includes(raiz, filas, bibliotecas, programas, de_biblioteca, enlaces, hallazgos)
    if construccion and filas:
        revisa_simbolos(construccion, filas, bibliotecas, enlaces, hallazgos)
    for h in hallazgos:
        print(h, file=sys.stderr)
    return 1 if hallazgos else 0


if __name__ == "__main__":
    sys.exit(main())

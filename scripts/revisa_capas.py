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
- a library that lists a source outside its folder (`../b/x.cpp`, or `target_sources` written in
  another folder): the file is judged by the libraries that list it, and reported;
- an `#include` under src/ of a file of a library that the including file's library does not
  reach through its links (a file belongs to the targets that list it, else to the row of its
  nearest folder; the program's own files, `add_executable`, to the program with the links its
  CMake files give; the files a plain `add_library` lists, to that library, which needs its own row
  like any other), the file found as the compiler finds it: its own folder, src/, and the folders
  `target_include_directories`/`include_directories` give;
- an `#include` under src/ of a project file outside src/ (no library owns it: tests/, tools/);
- a link word that names no library: a `${variable}` nothing gives (`set()`, `list()`, `option()`,
  `file(GLOB)` and `foreach()` are read, folder by folder as CMake scopes them, so a project library
  behind a variable is judged like one written out; a generator expression counts every word it
  may yield, whatever its condition), a generator expression whose libraries its text does not
  show, or a plain word that is neither a project library, an imported target (`Qt6::Core`) nor a
  system library;
- with a build folder: a library whose archive uses a symbol that only another one defines,
  without reaching it through its links; a table library without its archive.

CMake is read as CMake reads it: command names in any letter case, bracket comments skipped, and
links written anywhere in the project's CMake files (the root's, cmake/*.cmake, tests/, tools/...):
`target_link_libraries`, `link_libraries`, `set_property`/`set_target_properties` of
`LINK_LIBRARIES` or `INTERFACE_LINK_LIBRARIES`. A function's or macro's body is read at each of its
calls with the call's arguments bound (its named parameters, ARGN, ARGV, ARGC, ARGV<n> and what
`cmake_parse_arguments` gives), so a link made through a parameter is judged like one written out,
and one in a function nobody calls links nothing; `pagos_library` is read at each call. An ALIAS
name (`add_library(pagos::form ALIAS payment_form)`) stands for its target wherever it is linked.

C++ files are read as the preprocessor reads them: an `#include` inside a comment or in a branch
it skips (`#if 0`, the `#else` of `#if 1`) is none.

Each finding is one line: where, what is wrong, and after "Fix:" what mends it.

Usage: revisa_capas.py [project folder] [build folder]   (default: the folder above this script)
"""
import concurrent.futures
import fnmatch
import glob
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
    """One CMake command: its name (in lower case, as CMake matches it), words and where it
    starts; `en_if` when it lies inside an if block."""

    def __init__(self, nombre, palabras, archivo, linea, en_if=False):
        self.nombre, self.palabras, self.archivo, self.linea = nombre, palabras, archivo, linea
        self.en_if = en_if


class Funcion:
    """A function() or macro() of the project's CMake: its parameters and the commands of its
    body, run at each call."""

    def __init__(self, macro, parametros, cuerpo):
        self.macro, self.parametros, self.cuerpo = macro, parametros, cuerpo


CORCHETE = re.compile(r"\[(=*)\[")
COMANDO = re.compile(r"([A-Za-z_]\w*)[ \t]*\(")
PALABRA = re.compile(r'"(?:\\.|[^"\\])*"|(?:[^\s()"]|"(?:\\.|[^"\\])*")+')


def sin_comentarios(texto):
    """CMake text without its comments, bracket comments (#[[ ... ]], #[=[ ... ]=]) included; a '#'
    inside quotes is text, and every line keeps its number."""
    salida, i, n, comillas = [], 0, len(texto), False
    while i < n:
        c = texto[i]
        if comillas:
            if c == "\\":
                salida.append(texto[i:i + 2])
                i += 2
                continue
            comillas = c != '"'
        elif c == '"':
            comillas = True
        elif c == "#":
            m = CORCHETE.match(texto, i + 1)
            if m:
                fin = texto.find("]" + m.group(1) + "]", m.end())
                fin = n if fin < 0 else fin + len(m.group(1)) + 2
            else:
                fin = texto.find("\n", i)
                fin = n if fin < 0 else fin
            salida.append("\n" * texto.count("\n", i, fin))
            i = fin
            continue
        salida.append(c)
        i += 1
    return "".join(salida)


def palabras_de(argumentos):
    """The arguments of a command: a quoted one is one word without its quotes."""
    salida = []
    for p in PALABRA.findall(argumentos):
        salida.append(p[1:-1] if len(p) > 1 and p[0] == p[-1] == '"' else p)
    return salida


def llamadas(ruta, rel):
    """The commands of a CMake file, parentheses balanced; `if` blocks are not followed: a target
    declared inside one is declared all the same, whatever the condition."""
    with open(ruta, encoding="utf-8") as f:
        texto = sin_comentarios(f.read())
    salida, ifs, i = [], 0, 0
    while True:
        m = COMANDO.search(texto, i)
        if not m:
            break
        hondo, i, comillas = 1, m.end(), False
        while i < len(texto) and hondo:
            c = texto[i]
            if comillas:
                if c == "\\":
                    i += 1
                comillas = c != '"'
            elif c == '"':
                comillas = True
            else:
                hondo += {"(": 1, ")": -1}.get(c, 0)
            i += 1
        nombre = m.group(1).lower()
        if nombre == "endif":
            ifs = max(0, ifs - 1)
        linea = texto.count("\n", 0, m.start()) + 1
        salida.append(Llamada(nombre, palabras_de(texto[m.end():i - 1]), rel, linea, ifs > 0))
        if nombre == "if":
            ifs += 1
    return salida


def definiciones(lista):
    """The commands of a file or a body, each function() or macro() with its body taken out:
    [(command, None)] or [(None, (name, Funcion))], in order."""
    salida, i = [], 0
    while i < len(lista):
        ll = lista[i]
        if ll.nombre not in ("function", "macro") or not ll.palabras:
            salida.append((ll, None))
            i += 1
            continue
        fin, hondo = i + 1, 1
        while fin < len(lista):
            n = lista[fin].nombre
            if n in ("function", "macro"):
                hondo += 1
            elif n in ("endfunction", "endmacro"):
                hondo -= 1
                if not hondo:
                    break
            fin += 1
        salida.append((None, (ll.palabras[0].lower(),
                              Funcion(ll.nombre == "macro", ll.palabras[1:], lista[i + 1:fin]))))
        i = fin + 1
    return salida


def nombres_en(palabra):
    """The target names a link word can stand for: itself, or every word a generator expression
    such as $<TARGET_NAME_IF_EXISTS:db_tsql> or $<$<BOOL:...>:core> may yield, whatever its
    condition (a namespaced name, pagos::form, is one word)."""
    return re.findall(r"\w+(?:::\w+)*", palabra) if "$<" in palabra else [palabra]


def expande(palabra, variables, hondo=0):
    """The words a word stands for, its variables read; None where one is given by nothing."""
    m = VARIABLE.search(palabra)
    if not m:
        return [q for q in (palabra.split(";") if "$<" not in palabra else [palabra]) if q]
    if m.group(1) not in variables or hondo > 20:
        return None
    salida = []
    for valor in variables[m.group(1)] or [""]:
        partes = expande(palabra[:m.start()] + valor + palabra[m.end():], variables, hondo + 1)
        if partes is None:
            return None
        salida += partes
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


def archivos_cmake(raiz):
    """[(CMake file, the folder whose variables it reads and sets)]: the root's CMakeLists.txt and
    cmake/*.cmake first (the root includes them), then every other one in the project, parents
    before their subfolders; build folders (those with a CMakeCache.txt) and hidden ones left out."""
    salida = [(os.path.join(raiz, "CMakeLists.txt"), raiz)]
    propios = os.path.join(raiz, "cmake")
    if os.path.isdir(propios):
        salida += [(os.path.join(propios, a), raiz) for a in sorted(os.listdir(propios))
                   if a.endswith(".cmake")]
    for carpeta, subcarpetas, archivos in os.walk(raiz):
        subcarpetas[:] = sorted(
            d for d in subcarpetas if not d.startswith(".") and d != "CMakeFiles"
            and not os.path.isfile(os.path.join(carpeta, d, "CMakeCache.txt"))
            and os.path.join(carpeta, d) != propios)
        if carpeta != raiz and "CMakeLists.txt" in archivos:
            salida.append((os.path.join(carpeta, "CMakeLists.txt"), carpeta))
        salida += [(os.path.join(carpeta, a), carpeta) for a in sorted(archivos) if a.endswith(".cmake")
                   and carpeta != raiz]
    return [(r, c) for r, c in salida if os.path.isfile(r)]


class Destino:
    """A library or program declared under src/: its folder, where it is declared, and the include
    folders [(folder, given to those that link it)] its CMake gives it."""

    def __init__(self, carpeta, rel, linea):
        self.carpeta, self.rel, self.linea = carpeta, rel, linea
        self.incluye = []


PROPIEDADES_ENLACE = ("LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES_DIRECT")
PROPIEDADES_INCLUDE = ("INCLUDE_DIRECTORIES", "INTERFACE_INCLUDE_DIRECTORIES")
# What a generator expression yields that its text does not show.
ILEGIBLES = ("$<TARGET_PROPERTY:", "$<GENEX_EVAL:", "$<TARGET_GENEX_EVAL:")


class LectorCMake:
    """Reads the project's CMake files as CMake runs them, as far as links, sources and include
    folders go: each folder's variables (set, option, list, file(GLOB), foreach) inherited from its
    parent's, and every command that links, lists sources or adds include folders, in any letter
    case and from any file."""

    def __init__(self, raiz, hallazgos):
        self.raiz, self.hallazgos = raiz, hallazgos
        self.bibliotecas, self.programas = {}, {}
        self.ambitos = {}
        # {name in lower case: Funcion}; {ALIAS name: the target it stands for}
        self.funciones, self.alias = {}, {}
        self.hondo = 0
        # (targets or a folder for link_libraries/include_directories, words expanded, call)
        self.enlaces, self.fuentes, self.incluye = [], [], []

    # --- variables -------------------------------------------------------------------------
    def ambito(self, carpeta):
        """A folder's variables: a copy of its parent's as they stood when the folder was first
        read (CMake gives a subfolder its parent's at add_subdirectory)."""
        if carpeta not in self.ambitos:
            padre = os.path.dirname(carpeta)
            base = self.ambito(padre) if carpeta != self.raiz and padre != carpeta else dict(DE_CMAKE)
            self.ambitos[carpeta] = dict(base)
        return self.ambitos[carpeta]

    def valores(self, palabras, variables):
        """The words expanded; one no variable gives is kept as written."""
        salida = []
        for p in palabras:
            e = expande(p, variables)
            salida += [p] if e is None else e
        return salida

    def pon(self, variables, nombre, valor, ll):
        """A variable set: inside an if block it may keep its old value too, whatever the
        condition."""
        if ll.en_if and nombre in variables:
            valor = variables[nombre] + [v for v in valor if v not in variables[nombre]]
        variables[nombre] = valor

    def archivos_glob(self, palabras, carpeta, recursivo):
        relativa, patrones, i = None, [], 0
        while i < len(palabras):
            p = palabras[i]
            if p in ("LIST_DIRECTORIES", "RELATIVE"):
                if p == "RELATIVE" and i + 1 < len(palabras):
                    relativa = palabras[i + 1]
                i += 2
                continue
            if p not in ("CONFIGURE_DEPENDS", "FOLLOW_SYMLINKS"):
                patrones.append(p if os.path.isabs(p) else os.path.join(carpeta, p))
            i += 1
        salida = []
        for patron in patrones:
            if recursivo:
                base, nombre = os.path.split(patron)
                for c, _, archivos in os.walk(base):
                    salida += [os.path.join(c, a) for a in archivos if fnmatch.fnmatch(a, nombre)]
            else:
                salida += glob.glob(patron)
        salida = sorted(os.path.normpath(a) for a in salida)
        return [os.path.relpath(a, relativa) for a in salida] if relativa else salida

    def variables_de(self, ll, variables, carpeta, padre=None):
        """The commands that give variables; `padre`: the caller's variables inside a function
        (where PARENT_SCOPE sets)."""
        w = ll.palabras
        if ll.nombre == "set" and w:
            valor = [v for v in w[1:] if v != "PARENT_SCOPE"]
            if "CACHE" in valor:
                if w[0] in variables:
                    return
                valor = valor[:valor.index("CACHE")]
            # A variable that names itself before it has a value starts empty, as in CMake.
            previo = variables.get(w[0])
            variables.setdefault(w[0], [])
            valor = self.valores(valor, variables)
            if previo is None:
                del variables[w[0]]
            self.pon(variables, w[0], valor, ll)
            if "PARENT_SCOPE" in w[1:]:
                if padre is not None:
                    self.pon(padre, w[0], valor, ll)
                elif os.path.dirname(carpeta) != carpeta and carpeta != self.raiz:
                    self.pon(self.ambito(os.path.dirname(carpeta)), w[0], valor, ll)
        elif ll.nombre == "option" and w:
            variables.setdefault(w[0], self.valores(w[2:3], variables) or ["OFF"])
        elif ll.nombre == "list" and len(w) >= 2:
            actual = list(variables.get(w[1], []))
            resto = self.valores(w[2:], variables)
            if w[0] in ("APPEND", "PREPEND", "INSERT"):
                resto = resto[1:] if w[0] == "INSERT" else resto
                variables[w[1]] = resto + actual if w[0] == "PREPEND" else actual + resto
            elif w[0] == "REMOVE_ITEM" and not ll.en_if:
                variables[w[1]] = [v for v in actual if v not in resto]
        elif ll.nombre == "file" and len(w) >= 2 and w[0] in ("GLOB", "GLOB_RECURSE"):
            self.pon(variables, w[1],
                     self.archivos_glob(self.valores(w[2:], variables), carpeta, w[0] == "GLOB_RECURSE"), ll)
        elif ll.nombre == "cmake_parse_arguments" and len(w) >= 4:
            self.analiza_argumentos(w, variables)
        elif ll.nombre == "foreach" and len(w) >= 2 and w[1] != "RANGE":
            if w[1] == "IN":
                valor, modo = [], None
                for p in w[2:]:
                    if p in ("LISTS", "ITEMS", "ZIP_LISTS"):
                        modo = p
                    elif modo == "LISTS":
                        valor += variables.get(p, [])
                    elif modo == "ITEMS":
                        valor += self.valores([p], variables)
            else:
                valor = self.valores(w[1:], variables)
            variables[w[0]] = valor

    def analiza_argumentos(self, w, variables):
        """cmake_parse_arguments(<prefix> <options> <one value> <many values> <args>...), or with
        PARSE_ARGV <n> the function's arguments from the n-th on: <prefix>_<keyword> for each
        keyword given, the words after a many-values keyword up to the next keyword."""
        if w[0] == "PARSE_ARGV":
            if len(w) < 6 or not w[1].isdigit():
                return
            argumentos = variables.get("ARGV", [])[int(w[1]):]
            w = w[2:6]
        else:
            argumentos = self.valores(w[4:], variables)
        prefijo = w[0]
        opciones, uno, varios = ([q for q in self.valores([p], variables) if q] for p in w[1:4])
        claves = set(opciones) | set(uno) | set(varios)
        for clave in claves:
            variables.pop(f"{prefijo}_{clave}", None)
        for clave in opciones:
            variables[f"{prefijo}_{clave}"] = ["FALSE"]
        actual, sobrantes = None, []
        for a in argumentos:
            if a in opciones:
                variables[f"{prefijo}_{a}"], actual = ["TRUE"], None
            elif a in uno or a in varios:
                variables[f"{prefijo}_{a}"], actual = [], a
            elif actual is None:
                sobrantes.append(a)
            else:
                variables[f"{prefijo}_{actual}"].append(a)
                if actual in uno:
                    actual = None
        if sobrantes:
            variables[f"{prefijo}_UNPARSED_ARGUMENTS"] = sobrantes

    # --- functions ---------------------------------------------------------------------------
    def corre(self, lista, variables, carpeta, ruta, padre=None):
        """Runs commands in order: a function() or macro() is defined, anything else read."""
        for ll, definicion in definiciones(lista):
            if definicion:
                self.funciones[definicion[0]] = definicion[1]
            else:
                self.comando(ll, variables, carpeta, ruta, padre)

    def llama(self, f, ll, variables, carpeta, ruta, padre):
        """A call of a function or macro of the project: its body read with the arguments bound,
        where the call is (its folder, its variables), every finding at the call's line."""
        if self.hondo > 20:
            return
        argumentos = self.valores(ll.palabras, variables)
        ligadas = {"ARGC": [str(len(argumentos))], "ARGV": argumentos,
                   "ARGN": argumentos[len(f.parametros):]}
        ligadas.update({f"ARGV{i}": [a] for i, a in enumerate(argumentos)})
        ligadas.update({p: [a] for p, a in zip(f.parametros, argumentos)})
        cuerpo = []
        for b in f.cuerpo:
            palabras = b.palabras
            if f.macro:
                # A macro's parameters are replaced in its text, not set as variables.
                palabras = [re.sub(r"\$\{(\w+)\}", lambda m: ";".join(ligadas[m.group(1)])
                                   if m.group(1) in ligadas else m.group(0), p) for p in palabras]
            cuerpo.append(Llamada(b.nombre, palabras, ll.archivo, ll.linea, b.en_if or ll.en_if))
        self.hondo += 1
        try:
            if f.macro:
                self.corre(cuerpo, variables, carpeta, ruta, padre)
            else:
                self.corre(cuerpo, {**variables, **ligadas}, carpeta, ruta, variables)
        finally:
            self.hondo -= 1

    # --- targets and what they get ---------------------------------------------------------
    def objetivos(self, palabra, variables, ll):
        """The targets a target word names; a variable given by nothing is a finding."""
        e = expande(palabra, variables)
        if e is None:
            self.hallazgos.append(hallazgo(
                f"{ll.archivo}:{ll.linea}: target {palabra} names no target (no set() gives it)",
                "write the target's name"))
            return []
        return e

    def enlace(self, destinos, palabras, variables, ll):
        for p in palabras:
            if p not in PALABRAS_ENLACE:
                self.enlaces.append((destinos, p, expande(p, variables), ll))

    def rutas(self, palabras, variables, carpeta):
        """Files or folders as CMake takes them: a relative one from the folder of the command's
        CMake file; one that holds what cannot be read here (a generator expression, a variable
        given by nothing, the build folder's) is left out."""
        salida = []
        for p in palabras:
            for q in expande(p, variables) or []:
                if "$<" not in q and "${" not in q:
                    salida.append(os.path.normpath(os.path.join(carpeta, q)))
        return salida

    def lee(self):
        archivos = [(ruta, carpeta, llamadas(ruta, os.path.relpath(ruta, self.raiz)))
                    for ruta, carpeta in archivos_cmake(self.raiz)]
        # Every file's functions are known before any runs: the root calls those it includes.
        for _, _, lista in archivos:
            self.funciones.update(d for _, d in definiciones(lista) if d)
        for ruta, carpeta, lista in archivos:
            variables = self.ambito(carpeta)
            variables.update({"PROJECT_SOURCE_DIR": [self.raiz], "CMAKE_SOURCE_DIR": [self.raiz],
                              "CMAKE_CURRENT_SOURCE_DIR": [carpeta],
                              "CMAKE_CURRENT_LIST_DIR": [os.path.dirname(ruta)]})
            self.corre(lista, variables, carpeta, ruta)
        return self

    def comando(self, ll, variables, carpeta, ruta, padre=None):
        w, n = ll.palabras, ll.nombre
        if n in self.funciones and n != "pagos_library":
            self.llama(self.funciones[n], ll, variables, carpeta, ruta, padre)
            return
        self.variables_de(ll, variables, carpeta, padre)
        en_src = os.path.relpath(ruta, self.raiz).startswith("src" + os.sep)
        dentro = os.path.relpath(carpeta, self.raiz) + "/"
        if n == "pagos_library" and w and en_src:
            d = self.bibliotecas[w[0]] = Destino(dentro, ll.archivo, ll.linea)
            clave = None
            for p in w[1:]:
                if p in ("SOURCES", "SEPARATE", "PUBLIC_LIBS", "PRIVATE_LIBS"):
                    clave = p
                elif clave in ("PUBLIC_LIBS", "PRIVATE_LIBS"):
                    self.enlace([w[0]], [p], variables, ll)
                elif clave:
                    self.fuentes += [(w[0], f, ll) for f in self.rutas([p], variables, carpeta)]
        elif n in ("add_library", "add_executable") and len(w) >= 3 and w[1] == "ALIAS":
            for nombre in self.valores(w[:1], variables):
                self.alias[nombre] = self.valores(w[2:3], variables)[0]
        elif n in ("add_library", "add_executable") and w and en_src and not (
                {"IMPORTED", "ALIAS"} & set(w[1:])):
            # A library declared without pagos_library is a library all the same: it must not
            # pass as the one whose folder it shares.
            tabla = self.bibliotecas if n == "add_library" else self.programas
            tabla[w[0]] = Destino(dentro, ll.archivo, ll.linea)
            fuentes = [p for p in w[1:] if p not in PALABRAS_ADD_LIBRARY + ("WIN32", "MACOSX_BUNDLE")]
            self.fuentes += [(w[0], f, ll) for f in self.rutas(fuentes, variables, carpeta)]
        elif n == "target_link_libraries" and w:
            self.enlace(self.objetivos(w[0], variables, ll), w[1:], variables, ll)
        elif n == "link_libraries":
            self.enlace(carpeta, w, variables, ll)
        elif n == "target_sources" and w:
            fuentes = [p for p in w[1:] if p not in ("PUBLIC", "PRIVATE", "INTERFACE", "FILE_SET",
                                                    "TYPE", "BASE_DIRS", "FILES", "HEADERS",
                                                    "CXX_MODULES")]
            for t in self.objetivos(w[0], variables, ll):
                self.fuentes += [(t, f, ll) for f in self.rutas(fuentes, variables, carpeta)]
        elif n == "target_include_directories" and w:
            dirs = [p for p in w[1:] if p not in ("SYSTEM", "AFTER", "BEFORE", "PUBLIC", "PRIVATE",
                                                 "INTERFACE")]
            publico = any(p in ("PUBLIC", "INTERFACE") for p in w[1:])
            for t in self.objetivos(w[0], variables, ll):
                self.incluye += [([t], d, publico) for d in self.rutas(dirs, variables, carpeta)]
        elif n == "include_directories":
            dirs = [p for p in w if p not in ("SYSTEM", "AFTER", "BEFORE")]
            self.incluye += [(carpeta, d, False) for d in self.rutas(dirs, variables, carpeta)]
        elif n in ("set_property", "set_target_properties") and w:
            self.propiedades(ll, variables, carpeta)

    def propiedades(self, ll, variables, carpeta):
        """set_property(TARGET ... PROPERTY <p> ...) and set_target_properties(... PROPERTIES
        <p> <v> ...): the links, sources and include folders they give."""
        w, pares = ll.palabras, []
        if ll.nombre == "set_property":
            if w[0] != "TARGET" or "PROPERTY" not in w:
                return
            i = w.index("PROPERTY")
            destinos = [p for p in w[1:i] if p not in ("APPEND", "APPEND_STRING")]
            if i + 1 < len(w):
                pares = [(w[i + 1], w[i + 2:])]
        else:
            if "PROPERTIES" not in w:
                return
            i = w.index("PROPERTIES")
            destinos = w[:i]
            pares = [(w[j], w[j + 1:j + 2]) for j in range(i + 1, len(w) - 1, 2)]
        objetivos = [t for p in destinos for t in self.objetivos(p, variables, ll)]
        for propiedad, valor in pares:
            if propiedad in PROPIEDADES_ENLACE:
                self.enlace(objetivos, valor, variables, ll)
            elif propiedad == "SOURCES":
                self.fuentes += [(t, f, ll) for t in objetivos
                                 for f in self.rutas(valor, variables, carpeta)]
            elif propiedad in PROPIEDADES_INCLUDE:
                self.incluye += [([t], d, propiedad.startswith("INTERFACE")) for t in objetivos
                                 for d in self.rutas(valor, variables, carpeta)]

    def alcanza(self, destino):
        """The libraries and programs a link's or include folder's target stands for: a name, or a
        folder whose targets (declared there or below) link_libraries()/include_directories()
        reach."""
        todos = {**self.bibliotecas, **self.programas}
        if isinstance(destino, list):
            return [t for t in destino if t in todos]
        base = os.path.relpath(destino, self.raiz)
        base = "" if base == "." else base + "/"
        return [t for t, d in todos.items() if d.carpeta.startswith(base)]


def lee_cmake(raiz, hallazgos):
    """Libraries and programs {name: Destino} declared under src/, their links {name: {library:
    [where]}} and the owners {source: [names]} of the files they list."""
    lector = LectorCMake(raiz, hallazgos).lee()
    todos = {**lector.bibliotecas, **lector.programas}
    nuestras, sistema = set(lector.bibliotecas), {}
    propios = {t: {} for t in todos}
    def objetivo(nombre):
        """What a name links: an ALIAS name's target (an alias of an alias too)."""
        for _ in range(10):
            if nombre not in lector.alias:
                break
            nombre = lector.alias[nombre]
        return nombre

    for destino, p, partes, ll in lector.enlaces:
        quienes = lector.alcanza(destino)
        if not quienes:
            continue
        if partes is not None:
            partes = [objetivo(q) for q in partes]
        if partes is None:
            hallazgos.append(hallazgo(
                f"{ll.archivo}:{ll.linea}: link word {p} names no library (no set() gives it)",
                "write the libraries out in the link list, or set() the variable in that file"))
            continue
        for q in partes:
            if "$<" in q:
                if any(x in q for x in ILEGIBLES):
                    hallazgos.append(hallazgo(
                        f"{ll.archivo}:{ll.linea}: link word {p} is a generator expression whose "
                        f"libraries the check cannot read",
                        "write the libraries out in the link list ($<TARGET_NAME_IF_EXISTS:x> and "
                        "$<$<condition>:x> are read)"))
                    continue
            elif q not in nuestras and "::" not in q and q not in PALABRAS_ENLACE:
                if q not in sistema:
                    sistema[q] = de_sistema(q)
                if not sistema[q]:
                    hallazgos.append(hallazgo(
                        f"{ll.archivo}:{ll.linea}: link word {q} names no library of the project "
                        f"nor of the system",
                        "write the project library's name (or the imported target, Qt6::Core), or "
                        "drop the word"))
                continue
            for nombre in map(objetivo, nombres_en(q)):
                if nombre in nuestras:
                    for t in quienes:
                        if nombre != t:
                            propios[t].setdefault(nombre, []).append(f"{ll.archivo}:{ll.linea}")
    for destino, carpeta, publico in lector.incluye:
        for t in lector.alcanza(destino):
            todos[t].incluye.append((carpeta, publico))
    duenios = {}
    for t, ruta, ll in lector.fuentes:
        if t not in todos:
            continue
        rel = os.path.relpath(ruta, raiz)
        if rel.startswith(".."):
            continue
        duenios.setdefault(rel, [])
        if t not in duenios[rel]:
            duenios[rel].append(t)
        d = todos[t]
        if t in lector.bibliotecas and not rel.startswith(d.carpeta):
            hallazgos.append(hallazgo(
                f"{ll.archivo}:{ll.linea}: `{t}` lists {rel}, a file outside its folder {d.carpeta}",
                f"move {rel} into {d.carpeta}, or leave it to the library of its own folder"))
    return lector.bibliotecas, lector.programas, propios, duenios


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


def revisa_tabla(bibliotecas, propios_de, filas, hallazgos):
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
        d = bibliotecas[nombre]
        dentro, rel, linea = d.carpeta, d.rel, d.linea
        propios = sorted(propios_de[nombre])
        # Links written in another file than the library's own (the root's, cmake/, a property).
        fuera = sorted(f"{m} linked in {w}" for m, donde_m in propios_de[nombre].items()
                       for w in sorted(set(donde_m)) if not w.startswith(rel + ":"))
        if carpeta != dentro:
            hallazgos.append(hallazgo(f"{donde}: `{nombre}` is declared in {dentro} ({rel}:{linea}), "
                                      f"the row says {carpeta}",
                                      f"write {dentro} in the row, or declare `{nombre}` in {carpeta}"))
        if set(propios) != set(links):
            hallazgos.append(hallazgo(
                f"{donde}: `{nombre}` links {', '.join(propios) or 'nothing'} in {rel}:{linea}"
                f"{' (' + '; '.join(fuera) + ')' if fuera else ''}; "
                f"the row says {', '.join(links) or 'nothing'}",
                f"make {rel} and the row link the same libraries, those `{nombre}`'s code uses"
                f"{f', and write its links in {rel} alone' if fuera else ''}"))
    for nombre, d in sorted(bibliotecas.items()):
        if nombre not in enlaces:
            hallazgos.append(hallazgo(f"{d.rel}:{d.linea}: library `{nombre}` has no row in {MAPA}",
                                      f"add | `{nombre}` | `{d.carpeta}` | its links | below the rows "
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


CRUDA = re.compile(r'"([^()\\\s]{0,16})\(')
CARACTER = re.compile(r"'(?:\\.|[^'\\\n])+'")
DIRECTIVA = re.compile(r"^\s*#\s*(\w+)(.*)$")


def sin_comentarios_cpp(texto):
    """C++ text with its comments blanked, and the inside of raw strings (which may hold a line
    like a directive); every line keeps its number, strings and characters are skipped whole."""
    salida, i, n = [], 0, len(texto)
    while i < n:
        c = texto[i]
        if c == "/" and texto.startswith("//", i):
            fin = i
            # A backslash at a line's end carries the comment on.
            while True:
                fin = texto.find("\n", fin)
                if fin < 0 or texto[fin - 1] != "\\":
                    break
                fin += 1
            fin = n if fin < 0 else fin
            salida.append(re.sub(r"[^\n]", " ", texto[i:fin]))
            i = fin
        elif c == "/" and texto.startswith("/*", i):
            fin = texto.find("*/", i + 2)
            fin = n if fin < 0 else fin + 2
            salida.append(re.sub(r"[^\n]", " ", texto[i:fin]))
            i = fin
        elif c == '"':
            # R"delim( ... )delim", its prefix (u8R, LR...) left as text.
            m = CRUDA.match(texto, i) if texto[i - 1:i] == "R" else None
            if m:
                fin = texto.find(")" + m.group(1) + '"', m.end())
                fin = n if fin < 0 else fin + len(m.group(1)) + 2
                salida.append(texto[i:m.end()] + re.sub(r"[^\n]", " ", texto[m.end():fin]))
                i = fin
                continue
            j = i + 1
            while j < n and texto[j] not in '"\n':
                j += 2 if texto[j] == "\\" else 1
            salida.append(texto[i:j + 1])
            i = j + 1
        elif c == "'":
            m = CARACTER.match(texto, i)
            fin = m.end() if m else i + 1
            salida.append(texto[i:fin])
            i = fin
        else:
            salida.append(c)
            i += 1
    return "".join(salida)


def condicion(texto):
    """What an #if or #elif gives when its text alone tells: a number or true/false; else None
    (either branch may be compiled)."""
    t = texto.strip()
    while t.startswith("(") and t.endswith(")"):
        t = t[1:-1].strip()
    if re.fullmatch(r"\d+[uUlL]*", t):
        return int(re.sub(r"[uUlL]", "", t)) != 0
    return {"true": True, "false": False}.get(t)


def includes_leidos(texto):
    """[(line, include match)] of the includes the preprocessor reads: none in a comment nor in a
    branch it skips for sure (#if 0, the #else of #if 1); a branch of any other condition counts."""
    # Each open #if: [its outer branch is read, this branch is read, a branch was true for sure].
    pila, salida = [], []
    for n, linea in enumerate(sin_comentarios_cpp(texto).split("\n"), 1):
        fuera = not pila or pila[-1][1]
        d = DIRECTIVA.match(linea)
        if not d:
            continue
        que, resto = d.group(1), d.group(2)
        if que in ("if", "ifdef", "ifndef"):
            v = condicion(resto) if que == "if" else None
            pila.append([fuera, fuera and v is not False, v is True])
        elif que in ("elif", "elifdef", "elifndef") and pila:
            e = pila[-1]
            v = condicion(resto) if que == "elif" else None
            e[1] = e[0] and not e[2] and v is not False
            e[2] = e[2] or v is True
        elif que == "else" and pila:
            e = pila[-1]
            e[1] = e[0] and not e[2]
        elif que == "endif" and pila:
            pila.pop()
        elif que == "include" and fuera:
            m = INCLUDE.match(linea)
            if m:
                salida.append((n, m))
    return salida


def revisa_includes(raiz, filas, bibliotecas, programas, propios, duenios, enlaces, hallazgos):
    carpetas = sorted(((c.rstrip("/"), nombre) for nombre, c, _, _ in filas),
                      key=lambda x: -len(x[0]))
    alcance = dict(enlaces)
    for p in programas:
        alcance[p] = set(propios[p])
    todos = {**bibliotecas, **programas}

    def cmake(nombre):
        return todos[nombre].rel if nombre in todos else "its CMakeLists.txt"

    def de(rel):
        """Who compiles a file: the libraries and programs that list it, else its folder's row."""
        if rel in duenios:
            return duenios[rel]
        for c, nombre in carpetas:
            if rel.startswith(c + "/"):
                return [nombre]
        return []

    def busca(quien, llega, carpeta, comillas, nombre):
        """The file an include names, as the compiler looks: the file's own folder first (quotes
        only), then src/, then the include folders of its target and those the libraries it links
        give it."""
        bases = ([carpeta] if comillas else []) + [src]
        if quien in todos:
            bases += [c for c, _ in todos[quien].incluye]
        bases += [c for otro in sorted(llega - {quien}) if otro in todos
                  for c, publico in todos[otro].incluye if publico]
        for base in bases:
            destino = os.path.normpath(os.path.join(base, nombre))
            if os.path.isfile(destino):
                return destino
        return None

    src, avisadas = os.path.join(raiz, "src"), set()
    rutas = []
    for carpeta, subcarpetas, archivos in os.walk(src):
        subcarpetas.sort()
        rutas += [os.path.join(carpeta, a) for a in sorted(archivos) if a.endswith(FUENTES)]
    rutas += sorted(os.path.join(raiz, r) for r in duenios
                    if r.endswith(FUENTES) and not r.startswith("src/")
                    and os.path.isfile(os.path.join(raiz, r)))
    for ruta in rutas:
        carpeta = os.path.dirname(ruta)
        rel = os.path.relpath(ruta, raiz)
        quienes = de(rel)
        if not quienes:
            huerfana = os.path.relpath(carpeta, raiz) + "/"
            if huerfana not in avisadas:
                avisadas.add(huerfana)
                hallazgos.append(hallazgo(
                    f"{huerfana}: its files belong to no library of {MAPA}",
                    "declare a library there with its row, or move the files into the folder "
                    "of the library they belong to"))
            continue
        with open(ruta, encoding="utf-8", errors="replace") as f:
            lineas = includes_leidos(f.read())
        for quien in quienes:
            llega = cierre(alcance, quien)
            for n, m in lineas:
                if not m:
                    continue
                destino = busca(quien, llega, carpeta, m.group(1) == '"', m.group(2))
                if destino is None:
                    continue
                drel = os.path.relpath(destino, raiz)
                if drel.startswith(".."):
                    continue
                otros = de(drel)
                if not otros and not drel.startswith("src/"):
                    hallazgos.append(hallazgo(
                        f"{rel}:{n}: includes {drel}, a file outside src/ that no library "
                        f"owns", f"move what {quien} needs of it into a library under src/ "
                        f"that {quien} links, or drop the include"))
                    continue
                if otros and not set(otros) & llega:
                    hallazgos.append(hallazgo(
                        f"{rel}:{n}: includes {os.path.relpath(destino, src)} of {otros[0]}, "
                        f"which {quien} does not link", sube(quien, otros[0], cmake(quien))))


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
        cmake = bibliotecas[nombre].rel if nombre in bibliotecas else "its CMakeLists.txt"
        hallazgos.append(hallazgo(f"{donde}: {nombre} uses {len(usados)} symbol(s) of {otro}, "
                                  f"which it does not link: {'; '.join(legibles(usados[:MOSTRADOS]))}"
                                  f"{resto}", sube(nombre, otro, cmake)))


def main():
    raiz = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    construccion = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    hallazgos = []
    bibliotecas, programas, propios, duenios = lee_cmake(raiz, hallazgos)
    filas = lee_tabla(raiz, hallazgos)
    enlaces = revisa_tabla(bibliotecas, propios, filas, hallazgos)
    if filas:
        revisa_includes(raiz, filas, bibliotecas, programas, propios, duenios, enlaces, hallazgos)
    if construccion and filas:
        revisa_simbolos(construccion, filas, bibliotecas, enlaces, hallazgos)
    for h in hallazgos:
        print(h, file=sys.stderr)
    return 1 if hallazgos else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes cmake/unity_groups.cmake: the unity unit of every library file.

Files of one unit are compiled as one text, so two of them must not define the same name at file
scope (a helper in an unnamed namespace, a constant, a type): that is a redefinition or, worse,
an overload the other file's call could reach. Each library folder's .cpp files are placed, in
name order, in the first unit of at most eight that holds none of their names. A file that opens a
namespace for the files after it (`using namespace` at file scope) or defines a macro stays alone.

Run it again after adding a library file (until then the new file is compiled alone) or when a
build reports a redefinition in a unity_*.cxx file:  python3 scripts/unity_groups.py
"""
import os
import re
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POR_UNIDAD = 8
NO_NOMBRES = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'decltype', 'static_assert',
              'main', 'operator', 'Q_DECLARE_METATYPE', 'Q_OBJECT', 'Q_GLOBAL_STATIC',
              'Q_DECLARE_FLAGS', 'Q_DECLARE_OPERATORS_FOR_FLAGS', 'Q_LOGGING_CATEGORY'}


def nombres(ruta):
    """Names a file defines or declares at file scope (lines that start at column 0), each with
    what it stands for: a definition is the file's own, an alias or a using-declaration names its
    target (two files may repeat the same one)."""
    fuera = {}
    with open(ruta, encoding='utf-8', errors='replace') as f:
        texto = f.read()
    for linea in texto.split('\n'):
        if not linea or linea[0] in ' \t}#/*{':
            continue
        m = re.match(r'namespace\s+(\w+)\s*=\s*([\w:]+)', linea)
        if m:
            fuera[m.group(1)] = m.group(2)
            continue
        if linea.startswith(('namespace', 'extern "C"', 'template')):
            continue
        m = re.match(r'using\s+(\w+)\s*=', linea)
        if m:
            fuera[m.group(1)] = ruta
            continue
        m = re.match(r'using\s+([\w:]*::(\w+))\s*;', linea)
        if m:
            fuera[m.group(2)] = m.group(1)
            continue
        m = re.match(r'(?:class|struct|enum(?:\s+class)?|union)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?[:{;]',
                     linea)
        if m:
            fuera[m.group(1)] = ruta
            continue
        m = re.match(r'typedef\s.*?\b(\w+)\s*;', linea)
        if m:
            fuera[m.group(1)] = ruta
            continue
        # A function: the last name before '(' that is not qualified with '::'.
        m = re.match(r'([^(=;]*?)\b([A-Za-z_]\w*)\s*\(', linea)
        if m:
            antes = m.group(1)
            if antes.strip() and not antes.rstrip().endswith('::') and m.group(2) not in NO_NOMBRES:
                fuera[m.group(2)] = ruta
            continue
        # A variable or constant.
        m = re.match(r'(?:static\s+|inline\s+|constexpr\s+|const\s+|thread_local\s+)*[\w:<>,\s\*&]+?\b'
                     r'([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=|\{|;)', linea)
        if m and m.group(1) not in NO_NOMBRES:
            fuera[m.group(1)] = ruta
    return fuera


def abre_para_los_demas(ruta):
    """True when the file changes how the files after it read: using namespace or a macro."""
    with open(ruta, encoding='utf-8', errors='replace') as f:
        for linea in f:
            if re.match(r'\s*#\s*define\b', linea) or linea.startswith('using namespace'):
                return True
    return False


def carpetas_de_bibliotecas():
    for base, dirs, archivos in os.walk(os.path.join(RAIZ, 'src')):
        dirs.sort()
        if 'CMakeLists.txt' in archivos:
            with open(os.path.join(base, 'CMakeLists.txt')) as f:
                if 'pagos_library(' in f.read():
                    yield base


def main():
    lineas = ['# Written by scripts/unity_groups.py: run it again after adding a library file (until then',
              '# it is compiled alone) or when a build reports a redefinition in a unity_*.cxx file.',
              '# pagos_unity_group(<unit> <files>...): files compiled as one text (see cmake/pagos.cmake).',
              '# A library file named nowhere here is compiled on its own.']
    unidades = solos = 0
    for carpeta in carpetas_de_bibliotecas():
        rel = os.path.relpath(carpeta, RAIZ)
        fuentes = sorted(f for f in os.listdir(carpeta) if f.endswith('.cpp') and f != 'main.cpp')
        leen = {}
        for f in fuentes:
            ruta = os.path.join(carpeta, f)
            if abre_para_los_demas(ruta):
                solos += 1
            else:
                leen[f] = nombres(ruta)

        def chocan(a, b):
            return any(b.get(n, v) != v for n, v in a.items())

        # The most constrained files first, each to the emptiest unit that holds none of its names.
        grado = {f: sum(chocan(leen[f], leen[g]) for g in leen if g != f) for f in leen}
        grupos = [([], {}) for _ in range(-(-len(leen) // POR_UNIDAD))]
        for f in sorted(leen, key=lambda f: (-grado[f], f)):
            libres = [g for g in grupos if len(g[0]) < POR_UNIDAD and not chocan(leen[f], g[1])]
            if not libres:
                grupos.append(([], {}))
                libres = [grupos[-1]]
            g = min(libres, key=lambda g: len(g[0]))
            g[0].append(f)
            g[1].update(leen[f])
        grupos = [(sorted(a), n) for a, n in grupos if a]
        for i, (archivos, _) in enumerate(grupos):
            if len(archivos) < 2:
                solos += 1
                continue
            unidades += 1
            nombre = rel.replace('/', '_') + '_' + str(i)
            lineas.append('pagos_unity_group(' + nombre + '\n  ' +
                          '\n  '.join(rel + '/' + a for a in archivos) + ')')
    destino = os.path.join(RAIZ, 'cmake', 'unity_groups.cmake')
    with open(destino, 'w') as f:
        f.write('\n'.join(lineas) + '\n')
    print(f'{os.path.relpath(destino, RAIZ)}: {unidades} units, {solos} files alone', file=sys.stderr)


if __name__ == '__main__':
    main()

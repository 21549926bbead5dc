#!/usr/bin/python3
"""Prints a workbook's first sheet as JSON: per cell its value, type, number format, fill,
font and cached formula result; the column widths and the sheet names."""
import datetime
import json
import sys

import openpyxl


def valor(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v


def tipo(v):
    if v is None:
        return "empty"
    for t, n in ((bool, "bool"), (int, "int"), (float, "float"), (str, "str"),
                 (datetime.datetime, "datetime"), (datetime.date, "date"), (datetime.time, "time")):
        if isinstance(v, t):
            return n
    return type(v).__name__


def rgb(color):
    if color is None:
        return None
    return color.rgb if isinstance(color.rgb, str) else None


def main(ruta):
    libro = openpyxl.load_workbook(ruta)
    cache = openpyxl.load_workbook(ruta, data_only=True)
    hoja, hoja_cache = libro.worksheets[0], cache.worksheets[0]
    celdas = {}
    for fila in hoja.iter_rows():
        for c in fila:
            if c.value is None and not c.has_style:
                continue
            relleno = None
            if c.fill is not None and c.fill.fill_type == "solid":
                relleno = rgb(c.fill.fgColor)
            celdas[c.coordinate] = {
                "value": valor(c.value),
                "type": tipo(c.value),
                "format": c.number_format,
                "fill": relleno,
                "bold": bool(c.font.b),
                "size": c.font.sz,
                "color": rgb(c.font.color),
                "cached": valor(hoja_cache[c.coordinate].value),
                "border": c.border.left.style,
            }
    anchos = {k: d.width for k, d in hoja.column_dimensions.items() if d.customWidth}
    print(json.dumps({"sheets": libro.sheetnames, "max_row": hoja.max_row, "max_column": hoja.max_column,
                      "cells": celdas, "widths": anchos}))


if __name__ == "__main__":
    main(sys.argv[1])

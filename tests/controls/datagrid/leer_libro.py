"""Prints a workbook's first sheet as JSON: values, types, formats, fills and widths."""
import json
import sys

import openpyxl

libro = openpyxl.load_workbook(sys.argv[1])
hoja = libro.worksheets[0]
celdas = {}
for fila in hoja.iter_rows():
    for c in fila:
        if c.value is None and c.fill.fgColor.rgb in (None, "00000000"):
            continue
        celdas[c.coordinate] = {
            "valor": str(c.value) if c.value is not None else None,
            "tipo": type(c.value).__name__,
            "formato": c.number_format,
            "relleno": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
            "negrita": bool(c.font.b),
        }
anchos = {k: v.width for k, v in hoja.column_dimensions.items()}
print(json.dumps({"hojas": libro.sheetnames, "filas": hoja.max_row, "columnas": hoja.max_column,
                  "celdas": celdas, "anchos": anchos}))

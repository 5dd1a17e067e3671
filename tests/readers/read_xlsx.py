#!/usr/bin/python3
"""Prints an .xlsx workbook as openpyxl reads it as JSON on stdout, in the same form as read_xls.py:
{"sheets": [{"name": ..., "cells": [{"row", "col", "type", "value", "borders": [left, right, top, bottom]}]}]}
Rows and columns count from 0; a cell without a value is "blank"; a border is its style name or null."""
import json
import sys

import openpyxl

TYPES = {"s": "text", "n": "number", "b": "boolean", "d": "date", "e": "error", "f": "formula"}


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        cells = []
        # The cells the file holds, without visiting the empty ones of the used range.
        for (r, c), cell in sorted(sheet._cells.items()):
            b = cell.border
            cells.append({
                "row": r - 1, "col": c - 1,
                "type": "blank" if cell.value is None else TYPES.get(cell.data_type, cell.data_type),
                "value": cell.value,
                "borders": [b.left.style, b.right.style, b.top.style, b.bottom.style],
            })
        sheets.append({"name": sheet.title, "cells": cells})
    sys.stdout.buffer.write(json.dumps({"sheets": sheets}, ensure_ascii=False, default=str).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])

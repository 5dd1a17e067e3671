#!/usr/bin/python3
"""Prints an .xls workbook as xlrd reads it, with formatting, as JSON on stdout:
{"sheets": [{"name": ..., "cells": [{"row", "col", "type", "value", "borders": [left, right, top, bottom]}]}],
 "longestRecord": <data bytes of the longest BIFF record in the Workbook stream>}
Only cells that exist in the file are listed; a border is "thin", another style's number, or null."""
import json
import struct
import sys

import xlrd
import xlrd.compdoc

TYPES = {
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "boolean",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def line(style):
    return None if style == 0 else "thin" if style == 1 else str(style)


def longest_record(path):
    """Walks the records of the Workbook stream, as xlrd's compound-file reader gives it."""
    with open(path, "rb") as f:
        stream = xlrd.compdoc.CompDoc(f.read()).get_named_stream("Workbook")
    longest, pos = 0, 0
    while pos + 4 <= len(stream):
        _, length = struct.unpack_from("<HH", stream, pos)
        longest = max(longest, length)
        pos += 4 + length
    return longest


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                if xf.is_style:
                    raise SystemExit("cell (%d, %d) refers to style XF %d" % (r, c, cell.xf_index))
                b = xf.border
                cells.append({
                    "row": r, "col": c, "type": TYPES[cell.ctype], "value": cell.value,
                    "borders": [line(b.left_line_style), line(b.right_line_style),
                                line(b.top_line_style), line(b.bottom_line_style)],
                })
        sheets.append({"name": sheet.name, "cells": cells})
    sys.stdout.buffer.write(json.dumps({"sheets": sheets, "longestRecord": longest_record(path)}, ensure_ascii=False).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])

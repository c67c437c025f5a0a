#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints every cell of the first sheet of an .XLS file, one per line: row<TAB>col<TAB>text.

Uses Debian's python3-xlrd, a reader that Vintrel's developers did not write."""
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(f"rows\t{sheet.nrows}\tcols\t{sheet.ncols}")
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype != xlrd.XL_CELL_EMPTY:
            sys.stdout.buffer.write(f"{r}\t{c}\t{cell.value}\n".encode("utf-8"))

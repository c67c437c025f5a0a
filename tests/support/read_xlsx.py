#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what Debian's python3-openpyxl, a reader that Vintrel's developers did not write,
reads from the first sheet of an .xlsx file, one fact per line, tab-separated:

  title<TAB>name
  freeze<TAB>cell
  filter<TAB>range
  width<TAB>column letter<TAB>width          (columns given a width)
  cell<TAB>ref<TAB>data_type<TAB>bold<TAB>number format<TAB>value

A value is printed as Python's str() of it; texts longer than 200 characters as len=N, with
their first and last characters."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = [f"sheets\t{len(book.worksheets)}", f"title\t{sheet.title}", f"freeze\t{sheet.freeze_panes}",
       f"filter\t{sheet.auto_filter.ref}"]
for letter, dim in sorted(sheet.column_dimensions.items()):
    if dim.width:
        out.append(f"width\t{letter}\t{dim.width:g}")
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if isinstance(value, str) and len(value) > 200:
            text = f"len={len(value)} {value[0]}…{value[-1]}"
        else:
            text = str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
        out.append(f"cell\t{cell.coordinate}\t{cell.data_type}\t{int(bool(cell.font.b))}\t{cell.number_format}\t{text}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))

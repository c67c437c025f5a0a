#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what Debian's python3-openpyxl reads of the charts of an .xlsx file, one fact per
line, tab-separated:

  sheets<TAB>name<TAB>name…                  (every sheet, charts' too, in order)
  chart<TAB>sheet<TAB>type<TAB>title          (type: the chart's class, a bar's direction after it)
  xaxis<TAB>axis class<TAB>number format
  series<TAB>name reference<TAB>X reference<TAB>Y reference
  cell<TAB>sheet<TAB>ref<TAB>number format<TAB>value   (the cells of every sheet but the first)
"""
import sys

import openpyxl


def ref(data):
    if data is None:
        return ""
    for kind in ("numRef", "strRef"):
        r = getattr(data, kind, None)
        if r is not None:
            return r.f
    return ""


def title_text(chart):
    if chart.title is None or chart.title.tx is None or chart.title.tx.rich is None:
        return ""
    return "".join(run.t for p in chart.title.tx.rich.p for run in (p.r or []))


book = openpyxl.load_workbook(sys.argv[1])
out = ["sheets\t" + "\t".join(book.sheetnames)]
for sheet in book.chartsheets:
    for chart in sheet._charts:
        kind = type(chart).__name__
        if kind in ("BarChart", "BarChart3D"):
            kind += " " + chart.barDir
        out.append(f"chart\t{sheet.title}\t{kind}\t{title_text(chart)}")
        axis = getattr(chart, "x_axis", None)
        if axis is not None:
            out.append(f"xaxis\t{type(axis).__name__}\t{axis.numFmt.formatCode if axis.numFmt else ''}")
        for s in chart.series:
            x = s.xVal if s.xVal is not None else s.cat
            y = s.yVal if s.yVal is not None else s.val
            name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else ""
            out.append(f"series\t{name}\t{ref(x)}\t{ref(y)}")
for sheet in book.worksheets[1:]:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                out.append(f"cell\t{sheet.title}\t{cell.coordinate}\t{cell.number_format}\t{cell.value}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))

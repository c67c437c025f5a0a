#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a CSV file as CP932 with Python's csv module and prints its records: fields separated
by 0x1F, records ended by 0x1E, in UTF-8. Fails on bytes that are not CP932 or a malformed file."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="cp932", errors="strict") as f:
    for record in csv.reader(f, strict=True):
        sys.stdout.buffer.write(("\x1f".join(record) + "\x1e").encode("utf-8"))

#!/usr/bin/python3
"""Writes the NC program the nctoolline scenario edits (CRLF line ends, numbered blocks) and a
link to it, into the folder cadhost runs in.

    setup.py OUT_DIR
"""
import os
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
PROGRAM = [
    "%",
    "(DIE PLATE)",
    "N0010 G90 G54",
    "N0020 T1 M6 ",
    "N0030 G00 X10 Y10",
    "N0040 G01 Z-5",
    "N0050 T2 M6",
    "N0060 G00 X20 Y5",
    "N0070 M30",
    "%",
]
(out / "prog.nc").write_bytes("".join(line + "\r\n" for line in PROGRAM).encode())
(out / "plain.nc").write_bytes(b"T1\nG0 X1\nT2\nG0 X2\n")
os.symlink("plain.nc", out / "link.nc")

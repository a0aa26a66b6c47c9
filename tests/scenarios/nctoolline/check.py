#!/usr/bin/python3
"""The programs tzk_atool rewrote, byte for byte: prog.nc renumbered from its first block with
the copies inserted (CRLF kept), plain.nc edited through its link (LF kept, the link still a
link), and nothing else left in the folder (no temporary file, no file for the missing path)."""
import os
import pathlib
import sys

out = pathlib.Path(sys.argv[2])
PROG = [
    "%",
    "(DIE PLATE)",
    "N0001 G90 G54",
    "N0002 T1 M6",
    "N0003 T2",
    "N0004 G00 X10 Y10",
    "N0005 G01 Z-5",
    "N0006 T2 M6",
    "N0007 T1",
    "N0008 G00 X20 Y5",
    "N0009 M30",
    "%",
]
expected = "".join(line + "\r\n" for line in PROG).encode()
actual = (out / "prog.nc").read_bytes()
assert actual == expected, actual
assert (out / "plain.nc").read_bytes() == b"T1\nG0 X1T2\nT2\nG0 X2\n", (out / "plain.nc").read_bytes()
assert os.path.islink(out / "link.nc") and os.readlink(out / "link.nc") == "plain.nc"
names = sorted(p.name for p in out.iterdir())
assert names == ["actual.txt", "link.nc", "out.dxf", "out.svg", "plain.nc", "prog.nc"], names

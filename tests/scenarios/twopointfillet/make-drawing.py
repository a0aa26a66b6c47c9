#!/usr/bin/python3
"""Writes drawing.dxf for the twopointfillet scenario. Every piece is on layer PARTS.

Two lines meeting at (10,0): (0,0)-(10,0) and (10,0)-(10,10). An open polyline with a chamfer,
(20,0) (30,0) (30,8) (28,10) (20,10). An open Z, (40,5) (40,0) (50,0) (50,10) (45,10). A line
(60,0)-(70,0) and a polyline (70,0)-(70,10); the same pair again at x = 80. An open U,
(100,0) (110,0) (110,10) (100,10).
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("PARTS")
    msp = doc.modelspace()
    parts = {"layer": "PARTS"}
    msp.add_line((0, 0), (10, 0), dxfattribs=parts)
    msp.add_line((10, 0), (10, 10), dxfattribs=parts)
    msp.add_lwpolyline([(20, 0), (30, 0), (30, 8), (28, 10), (20, 10)], dxfattribs=parts)
    msp.add_lwpolyline([(40, 5), (40, 0), (50, 0), (50, 10), (45, 10)], dxfattribs=parts)
    for x in (60, 80):
        msp.add_line((x, 0), (x + 10, 0), dxfattribs=parts)
        msp.add_lwpolyline([(x + 10, 0), (x + 10, 10)], dxfattribs=parts)
    msp.add_lwpolyline([(100, 0), (110, 0), (110, 10), (100, 10)], dxfattribs=parts)
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

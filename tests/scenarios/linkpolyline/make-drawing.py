#!/usr/bin/python3
"""Writes drawing.dxf for the linkpolyline scenario.

Layer PARTS: a chain of two collinear lines (0,0)-(5,0)-(10,0), a quarter arc about (10,5) up to
(15,5) and a line on to (15,10); a closed square polyline 20..30; two equal circles about
(50,5); two overlapping arcs about (40,20) of radius 3, 0-90 and 60-180 degrees.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("PARTS")
    msp = doc.modelspace()
    parts = {"layer": "PARTS"}
    msp.add_line((0, 0), (5, 0), dxfattribs=parts)
    msp.add_line((5, 0), (10, 0), dxfattribs=parts)
    msp.add_arc((10, 5), 5, 270, 360, dxfattribs=parts)
    msp.add_line((15, 5), (15, 10), dxfattribs=parts)
    msp.add_lwpolyline([(20, 0), (30, 0), (30, 10), (20, 10)], close=True, dxfattribs=parts)
    msp.add_circle((50, 5), 2, dxfattribs=parts)
    msp.add_circle((50, 5), 2, dxfattribs=parts)
    msp.add_arc((40, 20), 3, 0, 90, dxfattribs=parts)
    msp.add_arc((40, 20), 3, 60, 180, dxfattribs=parts)
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

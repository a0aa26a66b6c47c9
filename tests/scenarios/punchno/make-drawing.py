#!/usr/bin/python3
"""Writes drawing.dxf for the tzk_punch_no scenario.

Layer PUNCH, closed lightweight polylines: a square 4 x 4 at (0,0) (area 16), squares 2 x 2 at
(10,0) and (20,10) and a rectangle 1 x 4 at (40,0) (area 4 each), a round punch of two half arcs,
radius 2 about (30,2) (area 4 pi), and a square 3 x 3 at (50,0) (area 9) already numbered
("WIR": "OLD" 99); a line (not an outline) from (0,-5) to (60,-5).
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("PUNCH")
    doc.appids.add("WIR")
    msp = doc.modelspace()
    attribs = {"layer": "PUNCH"}

    def rect(x, y, w, h):
        return msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True, dxfattribs=attribs)

    rect(0, 0, 4, 4)
    rect(10, 0, 2, 2)
    rect(20, 10, 2, 2)
    msp.add_lwpolyline([(32, 2, 1), (28, 2, 1)], format="xyb", close=True, dxfattribs=attribs)
    rect(40, 0, 1, 4)
    numbered = rect(50, 0, 3, 3)
    numbered.set_xdata("WIR", [(1002, "{"), (1000, "OLD"), (1070, 99), (1002, "}")])
    msp.add_line((0, -5), (60, -5), dxfattribs=attribs)
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

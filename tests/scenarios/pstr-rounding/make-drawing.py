#!/usr/bin/python3
"""Writes drawing.dxf for the pstr-rounding scenario.

Layer ROUND: a square 10 x 10 at the origin, counter-clockwise; a square 10 x 10 from (20,0),
clockwise; an L from (60,0) (10 wide, 4 high, its upright 4 wide and 10 high) with its concave
corner at (64,4), counter-clockwise, carrying the data of the application "KV_NOTE".
Layer THIN: a rectangle 10 x 1 from (40,0), counter-clockwise. Layer CONTOUR: a square 10 x 10
from (80,0), counter-clockwise, for a wire path. Layers OUT and WIRE are empty.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("ROUND", "THIN", "CONTOUR", "OUT", "WIRE"):
        doc.layers.add(name)
    doc.appids.add("KV_NOTE")
    msp = doc.modelspace()

    def poly(layer, points):
        return msp.add_lwpolyline(points, close=True, dxfattribs={"layer": layer})

    poly("ROUND", [(0, 0), (10, 0), (10, 10), (0, 10)])
    poly("ROUND", [(20, 0), (20, 10), (30, 10), (30, 0)])
    ell = poly("ROUND", [(60, 0), (70, 0), (70, 4), (64, 4), (64, 10), (60, 10)])
    ell.set_xdata("KV_NOTE", [(1000, "L plate"), (1040, 2.5)])
    poly("THIN", [(40, 0), (50, 0), (50, 1), (40, 1)])
    poly("CONTOUR", [(80, 0), (90, 0), (90, 10), (80, 10)])
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes drawing.dxf for the wpath-contours scenario.

Layer SQUARE: a closed counter-clockwise square 10 x 10 at the origin. Layer DOME: a clockwise
half disc of radius 5 about (45,0), its arc over the top. Layer MARK: a point at (70,5). Layer WIRE
is empty: the paths go there.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("SQUARE", "DOME", "MARK", "WIRE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True, dxfattribs={"layer": "SQUARE"})
    msp.add_lwpolyline([(40, 0, -1), (50, 0, 0)], format="xyb", close=True, dxfattribs={"layer": "DOME"})
    msp.add_point((70, 5), dxfattribs={"layer": "MARK"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

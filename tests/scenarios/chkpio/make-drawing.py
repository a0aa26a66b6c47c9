#!/usr/bin/python3
"""Writes drawing.dxf for the tzk_chkpio scenario.

Layer SQUARE: a closed square 10 x 10 at the origin. Layer WIRE: a wire path (threading point
(25,5), entry (20,5), its loop walked clockwise round the square 20..30 x 0..10, back to the
entry). Layer OPEN: an open polyline of four vertices. Layer ROUND: a circle of radius 5 about
(50,0) drawn as two half arcs. Layer LINE: a line.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("SQUARE", "WIRE", "OPEN", "ROUND", "LINE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True, dxfattribs={"layer": "SQUARE"})
    msp.add_lwpolyline([(25, 5), (20, 5), (20, 10), (30, 10), (30, 0), (20, 0), (20, 5)],
                       dxfattribs={"layer": "WIRE"})
    msp.add_lwpolyline([(0, 20), (10, 20), (10, 30), (0, 30)], dxfattribs={"layer": "OPEN"})
    msp.add_lwpolyline([(55, 0, 1), (45, 0, 1)], format="xyb", close=True, dxfattribs={"layer": "ROUND"})
    msp.add_line((0, 40), (10, 40), dxfattribs={"layer": "LINE"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

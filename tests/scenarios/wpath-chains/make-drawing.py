#!/usr/bin/python3
"""Writes drawing.dxf for the wpath-chains scenario.

Layer PIECES: a square of four lines 0..10; a line (20,0)-(30,0) closed by a half circle about
(25,0) over the top; a line (40,0)-(50,0), an open polyline (50,0)-(50,10)-(40,10) and a line back
to (40,0); a second square of four lines 60..70; a lone line (80,0)-(90,0). Layer WIRE is empty:
the paths go there.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def square(msp, x0):
    pts = [(x0, 0), (x0 + 10, 0), (x0 + 10, 10), (x0, 10), (x0, 0)]
    for a, b in zip(pts, pts[1:]):
        msp.add_line(a, b, dxfattribs={"layer": "PIECES"})


def main():
    doc = ezdxf.new("R2000")
    for name in ("PIECES", "WIRE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    square(msp, 0)
    msp.add_line((20, 0), (30, 0), dxfattribs={"layer": "PIECES"})
    msp.add_arc((25, 0), 5, 0, 180, dxfattribs={"layer": "PIECES"})
    msp.add_line((40, 0), (50, 0), dxfattribs={"layer": "PIECES"})
    msp.add_lwpolyline([(50, 0), (50, 10), (40, 10)], dxfattribs={"layer": "PIECES"})
    msp.add_line((40, 10), (40, 0), dxfattribs={"layer": "PIECES"})
    square(msp, 60)
    msp.add_line((80, 0), (90, 0), dxfattribs={"layer": "PIECES"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

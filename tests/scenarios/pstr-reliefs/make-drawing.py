#!/usr/bin/python3
"""Writes drawing.dxf for the pstr-reliefs scenario.

Layer CONTOUR: a rectangle 10 x 6 at the origin and a quarter disc of radius 8 about (20,0) (the
lines (20,8)-(20,0)-(28,0), the arc from (28,0) to (20,8)), both counter-clockwise, every corner
a right angle. Layer STEP: a rectangle 10 x 5.7 from (40,0) with a step 0.7 high cut from its top
right: (40,0) (50,0) (50,5) (45,5) (45,5.7) (40,5.7), counter-clockwise, and the marker block
"-sangle" (a circle of radius 0.2) inserted at its corner (50,0). Layers ARC, V, SLOT, OVERRUN
and LIST are empty: the paths of each relief go to their own.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import math
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("CONTOUR", "STEP", "ARC", "V", "SLOT", "OVERRUN", "LIST"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 6), (0, 6)], close=True, dxfattribs={"layer": "CONTOUR"})
    msp.add_lwpolyline([(20, 0, 0), (28, 0, math.tan(math.pi / 8)), (20, 8, 0)], format="xyb", close=True,
                       dxfattribs={"layer": "CONTOUR"})
    msp.add_lwpolyline([(40, 0), (50, 0), (50, 5), (45, 5), (45, 5.7), (40, 5.7)], close=True,
                       dxfattribs={"layer": "STEP"})
    marker = doc.blocks.new("-sangle")
    marker.add_circle((0, 0), 0.2)
    msp.add_blockref("-sangle", (50, 0), dxfattribs={"layer": "STEP"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

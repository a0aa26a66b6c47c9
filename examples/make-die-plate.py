#!/usr/bin/python3
"""Writes examples/die-plate.dxf: a small punch-die plate for the first run of cadhost.

Layer CONTOUR (red): the plate outline with rounded corners, a keyed punch opening and an
obround slot, all closed lightweight polylines whose arcs are bulges.
Layer HOLES (green): dowel and screw holes, with centre marks as lines.
Layer WIRE (cyan): empty, for the wire paths that examples/wirepaths.lsp makes.
Run with Debian's python3-ezdxf:  /usr/bin/python3 examples/make-die-plate.py
"""
import math
import pathlib
import sys

import ezdxf

BULGE_90 = math.tan(math.radians(90) / 4)   # quarter circle
BULGE_180 = 1.0                               # half circle


def main(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("CONTOUR", color=1)
    doc.layers.add("HOLES", color=3)
    msp = doc.modelspace()

    # Plate 120 x 80 with corner radius 6, counter-clockwise.
    r = 6.0
    outline = [
        (r, 0, 0), (120 - r, 0, BULGE_90), (120, r, 0), (120, 80 - r, BULGE_90),
        (120 - r, 80, 0), (r, 80, BULGE_90), (0, 80 - r, 0), (0, r, BULGE_90),
    ]
    msp.add_lwpolyline(outline, format="xyb", close=True, dxfattribs={"layer": "CONTOUR"})

    # Punch opening: a rectangle 40 x 24 with a round key on its right side (clockwise).
    opening = [
        (40, 28, 0), (40, 52, 0), (80, 52, 0), (80, 44, -BULGE_180), (80, 36, 0), (80, 28, 0),
    ]
    msp.add_lwpolyline(opening, format="xyb", close=True, dxfattribs={"layer": "CONTOUR"})

    # Obround slot 20 long, 8 wide.
    slot = [(50, 10, 0), (70, 10, BULGE_180), (70, 18, 0), (50, 18, BULGE_180)]
    msp.add_lwpolyline(slot, format="xyb", close=True, dxfattribs={"layer": "CONTOUR"})

    # Dowel holes (diameter 6) and screw holes (diameter 8.5), each with a centre mark.
    holes = [((12, 40), 3.0), ((108, 40), 3.0),
             ((15, 15), 4.25), ((105, 15), 4.25), ((15, 65), 4.25), ((105, 65), 4.25)]
    for (x, y), radius in holes:
        msp.add_circle((x, y), radius, dxfattribs={"layer": "HOLES"})
        m = radius + 1.5
        msp.add_line((x - m, y), (x + m, y), dxfattribs={"layer": "HOLES"})
        msp.add_line((x, y - m), (x, y + m), dxfattribs={"layer": "HOLES"})

    # Added last so that the entities keep the handles they had before the layer existed.
    doc.layers.add("WIRE", color=4)
    doc.saveas(path)


if __name__ == "__main__":
    here = pathlib.Path(__file__).resolve().parent
    main(sys.argv[1] if len(sys.argv) > 1 else str(here / "die-plate.dxf"))

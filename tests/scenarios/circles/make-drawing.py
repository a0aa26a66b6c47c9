#!/usr/bin/python3
"""Writes drawing.dxf for the circles scenario, everything on layer 0, with an empty layer HOLES.

A circle of radius 10 about the origin; a line (20,0)-(40,0); a closed square (50,0)-(60,10);
an arc of radius 20 about the origin drawn about -Z, own-system angles 0 to 90: from (-20,0)
clockwise to (0,20) as seen from above.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("HOLES")
    msp = doc.modelspace()
    msp.add_circle((0, 0), 10)
    msp.add_line((20, 0), (40, 0))
    msp.add_lwpolyline([(50, 0), (60, 0), (60, 10), (50, 10)], close=True)
    msp.add_arc((0, 0), 20, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes drawing.dxf for the tooth-outlines scenario.

Layer PARTS (colour 3): a line (0,0)-(100,0); a circle of radius 10 about (50,50); an arc of
radius 10 about (0,100) drawn with extrusion (0,0,-1), own angles 0 to 90 degrees, so it runs
from world (-10,100) clockwise to (0,110) (a centre on x = 0 is the same in its own system and
in the world); a closed counter-clockwise outline of eight vertices
(200,0) (220,0) (240,0) (240,20) (240,40) (220,40) (200,40) (200,20). Layer TEETH is empty.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("PARTS", color=3)
    doc.layers.add("TEETH", color=1)
    msp = doc.modelspace()
    parts = {"layer": "PARTS"}
    msp.add_line((0, 0), (100, 0), dxfattribs=parts)
    msp.add_circle((50, 50), 10, dxfattribs=parts)
    msp.add_arc((0, 100), 10, 0, 90, dxfattribs={"layer": "PARTS", "extrusion": (0, 0, -1)})
    msp.add_lwpolyline([(200, 0), (220, 0), (240, 0), (240, 20), (240, 40), (220, 40), (200, 40), (200, 20)],
                       close=True, dxfattribs=parts)
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

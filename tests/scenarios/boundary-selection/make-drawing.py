#!/usr/bin/python3
"""Writes drawing.dxf for the tzk_sslbush scenario.

Layer BOUND: the square (0,0)-(100,100); layer RING: the circle of radius 50 about (250,50). Every
other entity lies on a layer that says what it is and where: inside the square a closed polyline,
a line, a text, a block reference on the square's left side and a circle too small for an area
test; crossing the square a closed polyline and a line that comes in from outside and ends on the
right side; a point; a twin of the square. Inside the ring an arc and a multiline text; in the
ring's box but outside the ring a line.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    layers = ("BOUND", "RING", "IN-POLY", "IN-LINE", "IN-TEXT", "IN-INSERT", "IN-TINY", "CROSS-POLY",
              "CROSS-LINE", "POINT", "TWIN", "RING-IN-ARC", "RING-IN-MTEXT", "RING-CORNER-LINE")
    for name in layers:
        doc.layers.add(name)
    mark = doc.blocks.new("MARK")
    mark.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    square = [(0, 0), (100, 0), (100, 100), (0, 100)]
    msp.add_lwpolyline(square, close=True, dxfattribs={"layer": "BOUND"})
    msp.add_circle((250, 50), 50, dxfattribs={"layer": "RING"})
    msp.add_lwpolyline([(40, 40), (60, 40), (60, 60), (40, 60)], close=True, dxfattribs={"layer": "IN-POLY"})
    msp.add_line((20, 20), (80, 20), dxfattribs={"layer": "IN-LINE"})
    msp.add_text("NOTE", dxfattribs={"insert": (45, 70), "height": 2, "layer": "IN-TEXT"})
    msp.add_blockref("MARK", (0, 50), dxfattribs={"layer": "IN-INSERT"})
    msp.add_circle((30, 80), 0.05, dxfattribs={"layer": "IN-TINY"})
    msp.add_lwpolyline([(90, 40), (110, 40), (110, 60), (90, 60)], close=True, dxfattribs={"layer": "CROSS-POLY"})
    msp.add_line((-20, 50), (100, 50), dxfattribs={"layer": "CROSS-LINE"})
    msp.add_point((50, 50), dxfattribs={"layer": "POINT"})
    msp.add_lwpolyline(square, close=True, dxfattribs={"layer": "TWIN"})
    msp.add_arc((250, 50), 20, 0, 180, dxfattribs={"layer": "RING-IN-ARC"})
    msp.add_mtext("HELLO", dxfattribs={"insert": (240, 60), "char_height": 2, "attachment_point": 1,
                                       "layer": "RING-IN-MTEXT"})
    msp.add_line((201, 1), (205, 5), dxfattribs={"layer": "RING-CORNER-LINE"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes drawing.dxf for the startholes scenario.

Layer DIE: closed contours for tzk_wcpw: a counter-clockwise rectangle 40 x 30 at the origin, a
clockwise one at (50,0), a square 5 x 5 at (100,0) and a half disc of radius 10 about (130,0),
its arc over the top. Layer PUNCH: circles 6.00005, 6.001 and 2.5 across, for tzk_wcirbox.
Layer WIRE: a wire path threaded at (65,43) round the square (60,40)-(70,50). Layer NOTE: a line
and a text. Layers HOLE and REST are empty: the holes go to HOLE, and the script moves what
tzk_wcirbox hands back to REST.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("DIE", "PUNCH", "WIRE", "NOTE", "HOLE", "REST"):
        doc.layers.add(name)
    msp = doc.modelspace()
    die = {"layer": "DIE"}
    msp.add_lwpolyline([(0, 0), (40, 0), (40, 30), (0, 30)], close=True, dxfattribs=die)
    msp.add_lwpolyline([(50, 0), (50, 30), (90, 30), (90, 0)], close=True, dxfattribs=die)
    msp.add_lwpolyline([(100, 0), (105, 0), (105, 5), (100, 5)], close=True, dxfattribs=die)
    msp.add_lwpolyline([(120, 0, 0), (140, 0, 1)], format="xyb", close=True, dxfattribs=die)
    for x, diameter in ((0, 6.00005), (20, 6.001), (40, 2.5)):
        msp.add_circle((x, 50), diameter / 2, dxfattribs={"layer": "PUNCH"})
    path = [(65, 43), (65, 40), (70, 40), (70, 50), (60, 50), (60, 40), (65, 40)]
    msp.add_lwpolyline(path, dxfattribs={"layer": "WIRE"})
    msp.add_line((0, 70), (20, 70), dxfattribs={"layer": "NOTE"})
    msp.add_text("PUNCHES", dxfattribs={"layer": "NOTE", "height": 2.5, "insert": (0, 75)})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

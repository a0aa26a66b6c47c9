#!/usr/bin/python3
"""Writes drawing.dxf for the awpath scenario: contours with and without markers.

Layer CONTOUR: square A (0,0)-(20,20) with two POINTs at (5,3) (a marker and its duplicate);
square B (30,0)-(50,20) with a circle marker of radius 1 at (46,5); an obround slot C from
(60,0) to (70,8) with no marker; square D (80,0)-(100,20) with POINTs at (83,16) and then (85,3).
Layer HOLES: a circle E of radius 8 about (130,10) with a POINT at (133,14); a start hole F of
radius 0.9 about (150,10); a circle G of radius 3 about (150,30). Layer WIRE is empty.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def square(msp, x, y, side):
    msp.add_lwpolyline([(x, y), (x + side, y), (x + side, y + side), (x, y + side)], close=True,
                       dxfattribs={"layer": "CONTOUR"})


def main():
    doc = ezdxf.new("R2000")
    for name in ("CONTOUR", "HOLES", "MARK", "WIRE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    square(msp, 0, 0, 20)
    msp.add_point((5, 3), dxfattribs={"layer": "MARK"})
    msp.add_point((5, 3), dxfattribs={"layer": "MARK"})
    square(msp, 30, 0, 20)
    msp.add_circle((46, 5), 1, dxfattribs={"layer": "MARK"})
    msp.add_lwpolyline([(60, 0, 0), (70, 0, 1), (70, 8, 0), (60, 8, 1)], format="xyb", close=True,
                       dxfattribs={"layer": "CONTOUR"})
    square(msp, 80, 0, 20)
    msp.add_point((83, 16), dxfattribs={"layer": "MARK"})
    msp.add_point((85, 3), dxfattribs={"layer": "MARK"})
    msp.add_circle((130, 10), 8, dxfattribs={"layer": "HOLES"})
    msp.add_point((133, 14), dxfattribs={"layer": "MARK"})
    msp.add_circle((150, 10), 0.9, dxfattribs={"layer": "HOLES"})
    msp.add_circle((150, 30), 3, dxfattribs={"layer": "HOLES"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

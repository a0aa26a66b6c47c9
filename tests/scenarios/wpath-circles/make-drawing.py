#!/usr/bin/python3
"""Writes drawing.dxf for the wpath-circles scenario.

Layer HOLES: circles of radius 5 about (0,0) and (20,0), of radius 0.4 about (40,0), of radius
0.25 about (50,0) and of radius 3 about (60,0). Layer WIRE is empty: the paths go there.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("HOLES", "WIRE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    for (x, r) in ((0, 5), (20, 5), (40, 0.4), (50, 0.25), (60, 3)):
        msp.add_circle((x, 0), r, dxfattribs={"layer": "HOLES"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes drawing.dxf for the CONVERTELLIPSE scenario.

Layer FULL: a whole ellipse about (0,0), major radius 10 along +X, ratio 0.5, colour 3.
Layer ARC: an elliptical arc about (30,0) from 300 to 60 degrees, across the major axis.
Layer FLIP: an elliptical arc about (60,0) from 30 to 90 degrees drawn about -Z (below the axis).
Layer ROUND: a circle of radius 4 about (90,0), which the command refuses.
Angles are true angles from the major axis; the file holds their ellipse parameters.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import math
import pathlib

import ezdxf


def param(angle_deg, ratio):
    a = math.radians(angle_deg)
    return math.atan2(math.sin(a), ratio * math.cos(a)) % math.tau


def main():
    doc = ezdxf.new("R2000")
    for name in ("FULL", "ARC", "FLIP", "ROUND"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "FULL", "color": 3})
    msp.add_ellipse((30, 0), major_axis=(10, 0), ratio=0.5, start_param=param(300, 0.5),
                    end_param=param(60, 0.5), dxfattribs={"layer": "ARC"})
    msp.add_ellipse((60, 0), major_axis=(10, 0), ratio=0.5, start_param=param(30, 0.5),
                    end_param=param(90, 0.5), dxfattribs={"layer": "FLIP", "extrusion": (0, 0, -1)})
    msp.add_circle((90, 0), 4, dxfattribs={"layer": "ROUND"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes examples/conversions.dxf: curves to convert and a profile to link, for the first run of
CONVERTELLIPSE, CONVERTSPLINE and LINKPOLYLINE.

Layer CURVES (magenta): a full ellipse (centre (30,20), semi-axes 20 and 10), an elliptical arc
(centre (80,20), semi-axes 15 and 9, turned 30 degrees, from 0 to 216 degrees of its parameter)
and a spline through five fit points from (110,10) to (150,30).
Layer PROFILE (yellow): a punch profile drawn as loose lines and arcs that touch end to end:
from (0,50) right to (40,50), a half circle of radius 10 up to (40,70), back left to (0,70) and
down to (0,50); and beside it an open chain: a line (60,50)-(80,50), a quarter arc of radius 10
about (80,60) to (90,60) and a line up to (90,80).
Run with Debian's python3-ezdxf:  /usr/bin/python3 examples/make-conversions.py
"""
import math
import pathlib
import sys

import ezdxf


def main(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("CURVES", color=6)
    doc.layers.add("PROFILE", color=2)
    msp = doc.modelspace()
    curves = {"layer": "CURVES"}
    msp.add_ellipse((30, 20), major_axis=(20, 0), ratio=0.5, dxfattribs=curves)
    turn = math.radians(30)
    msp.add_ellipse((80, 20), major_axis=(15 * math.cos(turn), 15 * math.sin(turn)), ratio=0.6,
                    start_param=0.0, end_param=math.radians(216), dxfattribs=curves)
    msp.add_spline([(110, 10), (120, 25), (130, 15), (140, 28), (150, 30)], dxfattribs=curves)

    profile = {"layer": "PROFILE"}
    msp.add_line((0, 50), (40, 50), dxfattribs=profile)
    msp.add_arc((40, 60), 10, -90, 90, dxfattribs=profile)
    msp.add_line((40, 70), (0, 70), dxfattribs=profile)
    msp.add_line((0, 70), (0, 50), dxfattribs=profile)
    msp.add_line((60, 50), (80, 50), dxfattribs=profile)
    msp.add_arc((80, 60), 10, -90, 0, dxfattribs=profile)
    msp.add_line((90, 60), (90, 80), dxfattribs=profile)
    doc.saveas(path)


if __name__ == "__main__":
    here = pathlib.Path(__file__).resolve().parent
    main(sys.argv[1] if len(sys.argv) > 1 else str(here / "conversions.dxf"))

#!/usr/bin/python3
"""Writes drawing.dxf for the spline conversion scenario.

Layer CURVE (colour 3): a cubic spline from (0,0) to (30,0) through its control points (10,20) and
(20,-20), for CONVERTSPLINE. Layer WAVE: a spline through the fit points (0,40) (10,50) (20,40)
(30,50); layer LOOP: an ellipse about (60,0), major radius 10, ratio 0.5; layer DISC: a circle;
layer EDGE: a line. tzk_spline takes the last four.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("CURVE", color=3)
    for name in ("WAVE", "LOOP", "DISC", "EDGE", "CUT"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_open_spline([(0, 0), (10, 20), (20, -20), (30, 0)], degree=3,
                        dxfattribs={"layer": "CURVE", "color": 3})
    msp.add_spline([(0, 40), (10, 50), (20, 40), (30, 50)], dxfattribs={"layer": "WAVE"})
    msp.add_ellipse((60, 0), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "LOOP"})
    msp.add_circle((60, 40), 5, dxfattribs={"layer": "DISC"})
    msp.add_line((0, 70), (30, 70), dxfattribs={"layer": "EDGE"})
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

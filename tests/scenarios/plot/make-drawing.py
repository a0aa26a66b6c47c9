#!/usr/bin/python3
"""Writes drawing.dxf for the tzk_plot scenario.

Layer 0: the frame 0..50 x 0..100 and its diagonal. Layer OFF (switched off): a circle inside
the frame, which the plot leaves out. Layer 0: a line far outside the window.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    doc.layers.add("OFF").off()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (50, 0), (50, 100), (0, 100)], close=True)
    msp.add_line((0, 0), (50, 100))
    msp.add_circle((25, 50), 10, dxfattribs={"layer": "OFF"})
    msp.add_line((500, 500), (600, 500))
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

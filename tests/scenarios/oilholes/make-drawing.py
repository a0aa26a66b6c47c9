#!/usr/bin/python3
"""Writes drawing.dxf for the oilholes scenario.

Layer SQUARE: closed counter-clockwise squares 10 x 10 at (0,0) and (20,0). Layer ROUND: a circle
of radius 5 about (50,5). Layer OLD: a wire path drawn by hand as an old-style 2-D polyline round
(70,0)-(80,10), threaded at (75,3) and entered at (75,0). Layer WIRE: a wire path round
(100,0)-(110,10) whose extended data claims an oil hole that its vertices do not show.
Run with Debian's python3-ezdxf:  /usr/bin/python3 make-drawing.py
"""
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000")
    for name in ("SQUARE", "ROUND", "OLD", "WIRE"):
        doc.layers.add(name)
    for app in ("WIRDIR", "WIROIL"):
        doc.appids.add(app)
    msp = doc.modelspace()
    for x in (0, 20):
        msp.add_lwpolyline([(x, 0), (x + 10, 0), (x + 10, 10), (x, 10)], close=True, dxfattribs={"layer": "SQUARE"})
    msp.add_circle((50, 5), 5, dxfattribs={"layer": "ROUND"})
    msp.add_polyline2d([(75, 3), (75, 0), (80, 0), (80, 10), (70, 10), (70, 0), (75, 0)], dxfattribs={"layer": "OLD"})
    claimed = msp.add_lwpolyline([(105, 3), (105, 0), (110, 0), (110, 10), (100, 10), (100, 0), (105, 0)],
                                 dxfattribs={"layer": "WIRE"})
    claimed.set_xdata("WIRDIR", [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")])
    claimed.set_xdata("WIROIL", [(1002, "{"), (1003, "1"), (1040, 0.4), (1042, 0.0), (1002, "}")])
    doc.saveas(pathlib.Path(__file__).resolve().parent / "drawing.dxf")


if __name__ == "__main__":
    main()

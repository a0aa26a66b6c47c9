#!/usr/bin/python3
"""The tzk_awpath benchmark's drawing, made with ezdxf from a fixed seed: the same file on every run.

COUNT closed lightweight polylines of 50 vertices (rounded outlines, no two segments in line) on
a grid; half of them hold a POINT marker, a quarter a small circle marker, the rest none.

    make_awpath_drawing.py OUT.dxf [--count N] [--seed S]
"""
import argparse
import math
import random
import sys

import ezdxf

VERTICES = 50
PITCH = 12.0      # grid spacing
RADIUS = 4.0      # outline radius before the wobble
MARKER_RADIUS = 0.5


def make(path, count, seed):
    # Dates and GUIDs of the header would otherwise change from run to run.
    ezdxf.options.write_fixed_meta_data_for_testing = True
    rng = random.Random(seed)
    doc = ezdxf.new("R2000")
    doc.layers.add("CUT", color=1)
    doc.layers.add("MARK", color=3)
    doc.layers.add("WIRE", color=4)
    msp = doc.modelspace()
    side = int(math.ceil(math.sqrt(count)))

    # Exactly half, a quarter and the rest, in a seeded order.
    kinds = ["point"] * (count // 2) + ["circle"] * (count // 4)
    kinds += ["none"] * (count - len(kinds))
    rng.shuffle(kinds)

    for i, kind in enumerate(kinds):
        cx = (i % side) * PITCH
        cy = (i // side) * PITCH
        points = []
        for k in range(VERTICES):
            a = 2.0 * math.pi * k / VERTICES
            r = RADIUS * (1.0 + rng.uniform(-0.04, 0.04))
            points.append((round(cx + r * math.cos(a), 4), round(cy + r * math.sin(a), 4)))
        msp.add_lwpolyline(points, format="xy", close=True, dxfattribs={"layer": "CUT"})
        mx = round(cx + rng.uniform(-1.0, 1.0), 4)
        my = round(cy + rng.uniform(-1.0, 1.0), 4)
        if kind == "point":
            msp.add_point((mx, my), dxfattribs={"layer": "MARK"})
        elif kind == "circle":
            msp.add_circle((mx, my), MARKER_RADIUS, dxfattribs={"layer": "MARK"})
    doc.saveas(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=8)
    args = parser.parse_args()
    if args.count < 1:
        parser.error("--count must be at least 1")
    make(args.out, args.count, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())

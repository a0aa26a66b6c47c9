#!/usr/bin/python3
"""The benchmark's drawing, made with ezdxf from a fixed seed: the same file on every run.

100,000 model-space entities on a few layers: lines, circles, arcs, closed lightweight
polylines with bulges and extended data, and single-line texts (about 17 MB as R2000 DXF).

    make_drawing.py OUT.dxf [--count N] [--seed S]
"""
import argparse
import random
import sys

import ezdxf

LAYERS = [("CUT", 1), ("MARK", 3), ("HOLES", 5), ("TEXT", 7), ("WIRE", 4)]
APP = "KV_BENCH"


def make(path, count, seed):
    # Dates and GUIDs of the header would otherwise change from run to run.
    ezdxf.options.write_fixed_meta_data_for_testing = True
    rng = random.Random(seed)
    doc = ezdxf.new("R2000")
    for name, color in LAYERS:
        doc.layers.add(name, color=color)
    doc.appids.new(APP)
    msp = doc.modelspace()
    side = int(count ** 0.5) + 1

    def u(lo, hi):  # a length or coordinate as drawn: to 0.1 micrometre
        return round(rng.uniform(lo, hi), 4)

    for i in range(count):
        x = round((i % side) * 10.0 + u(0.0, 2.0), 4)
        y = round((i // side) * 10.0 + u(0.0, 2.0), 4)
        kind = i % 10
        if kind < 3:
            msp.add_line((x, y), (round(x + u(0.5, 8.0), 4), round(y + u(-4.0, 4.0), 4)),
                         dxfattribs={"layer": "CUT"})
        elif kind < 5:
            msp.add_circle((x, y), u(0.2, 4.0),
                           dxfattribs={"layer": "HOLES", "color": rng.randint(1, 255)})
        elif kind < 7:
            start = u(0.0, 360.0)
            msp.add_arc((x, y), u(0.5, 4.0), start, round(start + u(10.0, 350.0), 4),
                        dxfattribs={"layer": "CUT"})
        elif kind < 9:
            x2, y2 = round(x + u(2.0, 8.0), 4), round(y + u(1.0, 6.0), 4)
            xm, ym = round((x + x2) / 2, 4), round((y + y2) / 2, 4)
            points = [(x, y, 0, 0, 0.0), (x2, y, 0, 0, rng.uniform(-1.0, 1.0)),
                      (x2, y2, 0, 0, 0.0), (xm, y2, 0, 0, rng.uniform(-0.5, 0.5)),
                      (x, ym, 0, 0, 0.0)]
            pline = msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs={"layer": "WIRE"})
            pline.set_xdata(APP, [(1000, "path %d" % i), (1040, rng.uniform(0.1, 0.5)),
                                  (1070, rng.randint(0, 3)), (1010, (x, y, 0.0))])
        else:
            msp.add_text("P%05d" % i, dxfattribs={"layer": "TEXT", "height": u(0.5, 2.0),
                                                  "insert": (x, y), "rotation": u(0.0, 90.0)})
    doc.saveas(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=8)
    args = parser.parse_args()
    make(args.out, args.count, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())

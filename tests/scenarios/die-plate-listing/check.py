"""The saved die plate holds what the example drawing holds: same handles, layers, colours,
polyline vertices, bulges and closed flags, circles and lines."""
import math
import pathlib
import sys

import ezdxf

saved = ezdxf.readfile(sys.argv[1])
source = ezdxf.readfile(pathlib.Path(__file__).resolve().parents[3] / "examples" / "die-plate.dxf")
assert saved.dxfversion == "AC1015", saved.dxfversion


def describe(doc):
    out = {}
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LWPOLYLINE":
            geom = (tuple(tuple(v) for v in e.get_points("xyb")), e.closed)
        elif kind == "CIRCLE":
            geom = (tuple(e.dxf.center), e.dxf.radius)
        elif kind == "LINE":
            geom = (tuple(e.dxf.start), tuple(e.dxf.end))
        else:
            geom = None
        out[e.dxf.handle] = (kind, e.dxf.layer, e.dxf.color, geom)
    return out


def close(a, b):
    if isinstance(a, (tuple, list)):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(a, b, abs_tol=1e-12)
    return a == b


want, got = describe(source), describe(saved)
assert set(want) == set(got), f"handles differ: {sorted(set(want) ^ set(got))}"
for handle in want:
    assert close(want[handle], got[handle]), f"{handle}: {want[handle]} != {got[handle]}"
for name, colour in (("CONTOUR", 1), ("HOLES", 3)):
    assert saved.layers.get(name).color == colour, name
print(f"{len(got)} entities as in the example")

"""The saved drawing holds the three wire paths on WIRE with their extended data; the square
stays, the half disc is erased."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()


def close(a, b):
    return math.isclose(a[0], b[0], abs_tol=1e-9) and math.isclose(a[1], b[1], abs_tol=1e-9)


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


paths = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(paths) == 3, len(paths)
for p in paths:
    pts = p.get_points("xyb")
    assert not p.closed and len(pts) >= 4
    assert close(pts[1], pts[-1]), f"{p.dxf.handle}: vertex 1 {pts[1]} is not the last {pts[-1]}"
    assert pts[0][2] == 0.0 and pts[-1][2] == 0.0

plain, oil, dome = paths
assert [tuple(v) for v in plain.get_points("xy")] == [(5, 3), (5, 0), (10, 0), (10, 10), (0, 10), (0, 0), (5, 0)]
assert xdata(plain, "WIRDIR") == [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")]
assert xdata(plain, "WIROIL") is None
assert xdata(oil, "WIRDIR")[1] == (1000, "0")
assert xdata(oil, "WIROIL") == [(1002, "{"), (1003, "0"), (1040, 0.3), (1042, 0.0), (1002, "}")]
# Item 11 was no number: the chord of the oil hole is the default 1.2.
pts = oil.get_points("xy")
assert math.isclose(math.dist(pts[2], pts[-2]), 1.2, abs_tol=1e-9), pts
assert xdata(dome, "WIRDIR")[1] == (1000, "1")
assert xdata(dome, "WIROIL")[2] == (1040, 0.4)
assert len(msp.query('LWPOLYLINE[layer=="SQUARE"]')) == 1
assert len(msp.query('LWPOLYLINE[layer=="DOME"]')) == 0
assert len(msp.query("POINT")) == 1
print("3 wire paths with WIRDIR and WIROIL as written")

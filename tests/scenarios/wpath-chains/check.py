"""The saved drawing holds three chain paths on WIRE; the erased pieces are gone, the kept and
the refused ones are there, and no temporary chain stayed behind."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


paths = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(paths) == 3, len(paths)
square, dome, mixed = paths
for p in paths:
    pts = p.get_points("xy")
    assert math.dist(pts[1], pts[-1]) < 1e-9, p.dxf.handle
    # No doubled vertex: every segment has a length.
    assert all(math.dist(a, b) > 1e-9 for a, b in zip(pts, pts[1:])), (p.dxf.handle, pts)
assert [tuple(v) for v in square.get_points("xy")] == [(5, 3), (5, 0), (10, 0), (10, 10), (0, 10), (0, 0), (5, 0)]
assert xdata(square, "WIRDIR")[1] == (1000, "1")
assert xdata(dome, "WIRDIR")[1] == (1000, "0")
assert xdata(dome, "WIROIL")[2] == (1040, 0.4)
assert len(mixed) == 7 and xdata(mixed, "WIROIL") is None
# Only the open polyline's source is gone; the kept dome, the refused square and the lone line
# are there.
assert len(msp.query('LWPOLYLINE[layer=="PIECES"]')) == 0
lines = sorted((round(l.dxf.start.x), round(l.dxf.end.x)) for l in msp.query("LINE"))
assert lines == [(20, 30), (60, 60), (60, 70), (70, 60), (70, 70), (80, 90)], lines
assert len(msp.query("ARC")) == 1
print("3 chain paths; pieces erased only under their paths")

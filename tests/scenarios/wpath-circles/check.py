"""The saved drawing holds four circle paths on WIRE, no temporary contour, and the circles but
the erased one."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()


def xdata(e, app):
    return [(t.code, t.value) for t in e.get_xdata(app)] if e.has_xdata(app) else None


polylines = list(msp.query("LWPOLYLINE"))
assert all(p.dxf.layer == "WIRE" for p in polylines), "a temporary contour stayed behind"
ccw, cw, small, gone = polylines
for p, digit, size in ((ccw, "1", 10.0), (cw, "0", 10.0), (small, "1", 0.8), (gone, "1", 6.0)):
    pts = p.get_points("xyb")
    assert math.dist(pts[1][:2], pts[-1][:2]) < 1e-9, p.dxf.handle
    wirdir = xdata(p, "WIRDIR")
    assert wirdir[1] == (1000, digit) and math.isclose(wirdir[2][1], size), wirdir
# Radius 5: the contour part is two half circles.
assert len(ccw) == 4 and all(math.isclose(b, 1.0) for b in (ccw[1][4], ccw[2][4])), list(ccw)
assert xdata(ccw, "WIROIL") is None
assert xdata(cw, "WIROIL") == [(1002, "{"), (1003, "0"), (1040, 0.4), (1042, 0.0), (1002, "}")]
# The vertex entry keeps its straight lead-in to (40,-0.4) and tags no oil hole.
assert len(small) == 4 and small[0][4] == 0.0 and math.dist(small[1][:2], (40, -0.4)) < 1e-9, list(small)
assert xdata(small, "WIROIL")[2] == (1040, 0.0)
centres = sorted(c.dxf.center.x for c in msp.query("CIRCLE"))
assert centres == [0, 20, 40, 50], centres
print("4 circle paths, no temporary contour left")

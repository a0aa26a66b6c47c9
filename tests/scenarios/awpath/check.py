"""The saved drawing: seven wire paths on WIRE (six from the first call, G's outside one from the
second), each with its lead-in and "WIRDIR"; the contours all stay; of the markers only D's
second point is left, and of the circles E, F and G."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()

paths = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(paths) == 7, len(paths)
starts = []
for p in paths:
    pts = p.get_points("xy")
    assert not p.closed and len(pts) >= 4
    assert math.dist(pts[1], pts[-1]) < 1e-9, (p.dxf.handle, pts[1], pts[-1])
    tags = [(t.code, t.value) for t in p.get_xdata("WIRDIR")]
    assert tags[0] == (1002, "{") and tags[-1] == (1002, "}"), tags
    starts.append((round(pts[0][0], 9), round(pts[0][1], 9), tags[1][1]))
assert starts == [(5, 3, "0"), (46, 5, "0"), (65, 3, "0"), (83, 16, "0"), (133, 14, "0"), (150, 30, "0"),
                  (150, 35, "1")], starts
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 4
points = [tuple(p.dxf.location)[:2] for p in msp.query("POINT")]
assert points == [(85, 3)], points
circles = sorted(c.dxf.radius for c in msp.query("CIRCLE"))
assert circles == [0.9, 3, 8], circles
print("7 wire paths; the markers used are erased, the unused one stays")

"""The autopaths demo's drawing: two start holes of diameter 3 on HOLES at the threading points
of the opening and the slot; eight wire paths on WIRE, one for each contour inside the plate,
the opening and the slot threaded at their start holes, each a path with a lead-in tagged
"WIRDIR" counter-clockwise, the holes' paths with their diameter. The outline has no path and
every source contour and start hole stays."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()

starts = [c for c in msp.query('CIRCLE[layer=="HOLES"]') if math.isclose(c.dxf.radius, 1.5)]
centres = sorted(tuple(c.dxf.center)[:2] for c in starts)
assert centres == [(60, 13), (60, 49)], centres
assert len(msp.query('CIRCLE[layer=="HOLES"]')) == 8

paths = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(paths) == 8, len(paths)
sizes = []
for p in paths:
    pts = p.get_points("xy")
    assert not p.closed and len(pts) >= 4
    assert math.dist(pts[1], pts[-1]) < 1e-9, (p.dxf.handle, pts[1], pts[-1])
    tags = [(t.code, t.value) for t in p.get_xdata("WIRDIR")]
    assert tags[1] == (1000, "1"), tags
    sizes.append(tags[2][1])
assert sorted(sizes) == [0.0, 0.0, 6.0, 6.0, 8.5, 8.5, 8.5, 8.5], sizes
assert [tuple(p.get_points("xy")[0]) for p in paths[:2]] == [(60, 49), (60, 13)]
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 3
print("2 start holes and 8 wire paths inside the plate, threaded at the start holes")

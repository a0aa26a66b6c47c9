"""The offsets demo's drawing: the punch, 0.2 inside the opening with its key radius 3.8, closed on
WIRE and linked to the opening's handle; a path 0.1 outside the opening's, threaded at the same
point, its key radius 4.1 and its "WIRDIR" copied; the slot's path with an oil-hole notch 1.2 wide
and 0.4 deep at its entry and "WIROIL". The sources stay."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
opening = next(p for p in msp.query('LWPOLYLINE[layer=="CONTOUR"]')
               if (40, 28) in [tuple(v) for v in p.get_points("xy")])
wire = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))


def tags(entity, app):
    return [(t.code, t.value) for t in entity.get_xdata(app)] if entity.has_xdata(app) else None


def key_radius(p):
    pts = p.get_points("xyb")
    arc = next(v for v in pts if abs(v[2]) > 1e-9 and v[0] > 79)
    return math.dist(arc[:2], (80, 40))


punch = [p for p in wire if p.closed]
assert len(punch) == 1, punch
punch = punch[0]
assert [tuple(round(c, 9) for c in v) for v in punch.get_points("xy")][:3] == [(40.2, 28.2), (40.2, 51.8), (79.8, 51.8)]
assert math.isclose(key_radius(punch), 3.8, abs_tol=1e-9)
assert tags(punch, "KX_ANG_OFFSET") == [(1002, "{"), (1000, opening.dxf.handle), (1002, "}")]

paths = [p for p in wire if not p.closed]
starts = [tuple(p.get_points("xy")[0]) for p in paths]
finer = [p for p in paths if tuple(p.get_points("xy")[0]) == (60, 49) and len(p) == 9
         and math.isclose(p.get_points("xy")[1][1], 52.1, abs_tol=1e-9)]
assert len(finer) == 1, starts
finer = finer[0]
assert math.isclose(key_radius(finer), 4.1, abs_tol=1e-9)
assert tags(finer, "WIRDIR")[1] == (1000, "1")

slot = next(p for p in paths if tuple(p.get_points("xy")[0]) == (60, 13))
pts = slot.get_points("xyb")
assert len(pts) == 9
apex, b, c = pts[1], pts[2], pts[-2]
assert math.isclose(apex[0], 60, abs_tol=1e-9) and math.isclose(apex[1], 9.6, abs_tol=1e-9)
assert math.isclose(math.dist(b[:2], c[:2]), 1.2, abs_tol=1e-9)
assert math.dist(pts[-1][:2], apex[:2]) < 1e-9
assert tags(slot, "WIROIL") == [(1002, "{"), (1003, "1"), (1040, 0.4), (1042, 0.0), (1002, "}")]
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 3
print("the punch 0.2 inside the opening, a path 0.1 outside its path, an oil hole at the slot's entry")

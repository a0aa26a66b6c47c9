"""The saved drawing holds three polylines and one circle: the chain (open, its two lines as one
segment, the quarter arc kept), the square closed again, and the merged half circle on layer 0;
no line or arc is left."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
assert len(msp.query("LINE ARC")) == 0
circles = list(msp.query("CIRCLE"))
assert len(circles) == 1 and tuple(circles[0].dxf.center)[:2] == (50, 5), circles
plines = {}
for p in msp.query("LWPOLYLINE"):
    pts = [tuple(round(v, 9) for v in q) for q in p.get_points("xyb")]
    plines[pts[0][:2]] = (p, pts)
assert sorted(plines) == [(0, 0), (20, 0), (43, 20)], sorted(plines)

chain, pts = plines[(0, 0)]
assert not chain.closed
assert pts == [(0, 0, 0), (10, 0, round(math.tan(math.pi / 8), 9)), (15, 5, 0), (15, 10, 0)], pts
square, pts = plines[(20, 0)]
assert square.closed and [q[:2] for q in pts] == [(20, 0), (30, 0), (30, 10), (20, 10)], pts
half, pts = plines[(43, 20)]
assert half.dxf.layer == "0" and pts == [(43, 20, 1), (37, 20, 0)], pts
print("3 polylines and a circle; nothing left unjoined")

"""The holes tzk_wcpw drew are on HOLE at the threading points #bdia reported, each the size of
its drill; what tzk_wcirbox handed back was moved to REST; the contours are all still there."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()

holes = sorted((round(c.dxf.center.x, 9), round(c.dxf.center.y, 9), c.dxf.radius)
               for c in msp.query('CIRCLE[layer=="HOLE"]'))
expected = sorted([(20.0, 3.0, 2.5), (70.0, 27.0, 2.5), (130.0, 3.0, 2.5), (102.5, 2.5, 1.5)])
assert len(holes) == len(expected), holes
for got, want in zip(holes, expected):
    assert all(math.isclose(g, w, abs_tol=1e-9) for g, w in zip(got, want)), (got, want)

rest = sorted(e.dxftype() for e in msp.query('*[layer=="REST"]'))
assert rest == ["CIRCLE", "LINE"], rest
assert math.isclose(msp.query('CIRCLE[layer=="REST"]')[0].dxf.radius, 1.25)
assert len(msp.query('CIRCLE[layer=="PUNCH"]')) == 2
assert len(msp.query('LWPOLYLINE[layer=="DIE"]')) == 4
assert len(msp.query('LWPOLYLINE[layer=="WIRE"]')) == 1
assert len(msp.query('TEXT[layer=="NOTE"]')) == 1
print(f"{len(holes)} holes on HOLE; {len(rest)} entities handed back, on REST")

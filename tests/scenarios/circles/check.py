"""The saved drawing: the sources as they were, and on HOLES the ten circles the script drew,
in the order drawn, with their world centres, radii and normals."""
import math
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()

r2 = 2 * math.sqrt(2)
expected = [
    ((103, 4), 5, 1),
    ((103, -4), 5, 1),
    ((7, 0), 3, 1),
    ((4.5, -math.sqrt(15.75)), 4, 1),
    ((25 + r2, 3), 3, 1),
    ((30, 3), 3, 1),
    ((58, 7), 2, 1),
    ((0, 17), 3, -1),
    ((3, 4), 5, 1),
    ((3, -4), 5, 1),
]
got = []
for c in msp.query("CIRCLE[layer=='HOLES']"):
    centre = c.ocs().to_wcs(c.dxf.center)
    assert abs(centre.z) < 1e-9, centre
    got.append(((centre.x, centre.y), c.dxf.radius, round(c.dxf.extrusion.z)))
assert len(got) == len(expected), got
for (g_centre, g_r, g_nz), (e_centre, e_r, e_nz) in zip(got, expected):
    assert math.dist(g_centre, e_centre) < 1e-9 and abs(g_r - e_r) < 1e-9 and g_nz == e_nz, (got, expected)

sources = [e.dxftype() for e in msp if e.dxf.layer == "0"]
assert sources == ["CIRCLE", "LINE", "LWPOLYLINE", "ARC"], sources
arc = msp.query("ARC")[0]
assert arc.dxf.extrusion.z == -1 and math.dist(arc.ocs().to_wcs(arc.dxf.center), (0, 0, 0)) < 1e-9
print("ten circles on HOLES, each through its point and touching what was picked")

"""The demo's drawing: five wire paths on WIRE (outline, punch opening, slot, two dowel holes),
each with its cut direction, the punch opening with its oil hole; the contours and holes stay."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
assert not doc.audit().has_errors
msp = doc.modelspace()
paths = list(msp.query('LWPOLYLINE[layer=="WIRE"]'))
assert len(paths) == 5, len(paths)
dirs = [next(t.value for t in e.get_xdata("WIRDIR") if t.code == 1000) for e in paths]
assert dirs == ["0", "1", "0", "1", "1"], dirs
assert [e.has_xdata("WIROIL") for e in paths] == [False, True, False, False, False]
assert len(msp.query('LWPOLYLINE[layer=="CONTOUR"]')) == 3
assert len(msp.query('CIRCLE')) == 6

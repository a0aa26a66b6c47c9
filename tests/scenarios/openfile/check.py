#!/usr/bin/python3
"""The dialog's preview of the drawing selected last (C:\\A\\other.dxf, a 20 x 10 plate with a
hole of radius 2.5) was written as the picture control's SVG, and the drawing the search ran in
was saved as it was opened."""
import pathlib
import sys

import ezdxf

out = pathlib.Path(sys.argv[2])
svg = (out / "dialogs" / "200-201.svg").read_text()
assert "<svg" in svg, svg[:200]
assert "L20 0" in svg and 'r="2.5"' in svg, "the preview is not other.dxf's: " + svg
doc = ezdxf.readfile(sys.argv[1])
kinds = sorted(e.dxftype() for e in doc.modelspace())
assert kinds == ["CIRCLE", "LWPOLYLINE"], kinds

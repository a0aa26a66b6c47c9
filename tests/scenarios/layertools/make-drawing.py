"""Writes drawing.dxf: the product's layers, a line on each. Layer "0" is frozen and "A" current;
OFF1 and OFF2 are off, LOCK1 and LOCK2 locked, -CUT1 frozen."""
import pathlib

import ezdxf

NAMES = ["0", "A", "B", "MARK", "-CUT", "-CUT1", "-CUTDIM", "-CUTDASH", "-DIE", "-DIE1", "-DIEDIM",
         "-DIEDASH", "LOUT1", "Lout2", "MM", "GG", "MHAT", "M2", "WIR", "BORD", "OFF1", "OFF2", "LOCK1",
         "LOCK2", "ébauche"]

doc = ezdxf.new("R2000")
for name in NAMES[1:]:
    doc.layers.add(name)
doc.layers.get("0").freeze()
doc.layers.get("-CUT1").freeze()
for name in ("OFF1", "OFF2"):
    doc.layers.get(name).off()
for name in ("LOCK1", "LOCK2"):
    doc.layers.get(name).lock()
doc.header["$CLAYER"] = "A"
msp = doc.modelspace()
for i, name in enumerate(NAMES):
    msp.add_line((0, i * 5), (50, i * 5), dxfattribs={"layer": name})
doc.saveas(pathlib.Path(__file__).with_name("drawing.dxf"))

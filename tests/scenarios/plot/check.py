"""The two plots the script made, read back: each job's record, its PDF page the media's size
(the frame and its diagonal drawn, the circle on the layer that is off left out), and the Model
layout of the saved drawing carrying the last plot's settings."""
import json
import math
import pathlib
import re
import sys
import zlib

import ezdxf

MM = 72 / 25.4
out = pathlib.Path(sys.argv[2])
plots = out / "plots"
assert sorted(p.name for p in plots.iterdir()) == ["plot-1.json", "plot-1.pdf", "plot-2.json", "plot-2.pdf"], \
    list(plots.iterdir())

ANSWERS = ["Y"] + [""] * 10
fit = json.loads((plots / "plot-1.json").read_text())
assert fit["media"] == "ISO A4" and fit["paper_mm"] == [210, 297], fit
assert fit["rotation"] == 90 and fit["scale"] == "fit" and fit["window"] == [0, 0, 200, 100], fit
assert fit["area"] == "window" and fit["units"] == "mm" and not fit["centered"], fit
assert fit["answers"] == ANSWERS + ["", "Y", "monochrome.ctb", "Y", "N", "N", "Y", "Y"], fit["answers"]
assert fit["style_sheet"] == "monochrome.ctb", fit

b5 = json.loads((plots / "plot-2.json").read_text())
assert b5["media"] == "Product B5" and b5["paper_mm"] == [182, 237.5], b5
assert b5["rotation"] == 0 and b5["scale"] == [1, 2] and b5["window"] == [0, 0, 50, 100], b5
assert b5["offset_mm"] == [10, 20] and math.isclose(b5["mm_per_unit"], 0.5), b5
assert b5["answers"] == ANSWERS + ["10.000000,20.000000", "Y", "monochrome.ctb", "Y", "N", "N", "Y", "Y"], \
    b5["answers"]
assert b5["device"] == fit["device"] == "Shop plotter", (b5, fit)


def page(name):
    data = (plots / name).read_bytes()
    box = [float(v) for v in re.search(rb"/MediaBox \[([^\]]*)\]", data).group(1).split()]
    content = b""
    for m in re.finditer(rb"stream\r?\n(.*?)\r?\nendstream", data, re.S):
        try:
            content += zlib.decompress(m.group(1))
        except zlib.error:
            pass
    return box, content.decode("latin-1")


for record, name in ((fit, "plot-1.pdf"), (b5, "plot-2.pdf")):
    box, content = page(name)
    width, height = record["paper_mm"]
    assert math.isclose(box[2], width * MM, abs_tol=0.01) and math.isclose(box[3], height * MM, abs_tol=0.01), box
    assert re.search(r"\bS\b", content), content          # something is stroked
    assert not re.search(r"\bc\b", content), content      # no curve: the circle's layer is off

doc = ezdxf.readfile(sys.argv[1])
layout = doc.layouts.get("Model").dxf_layout.dxf
assert layout.plot_configuration_file == "Shop plotter", layout.plot_configuration_file
assert layout.paper_size == "Product B5", layout.paper_size
assert (layout.paper_width, layout.paper_height) == (182, 237.5), (layout.paper_width, layout.paper_height)
assert layout.current_style_sheet == "monochrome.ctb", layout.current_style_sheet
window = (layout.plot_window_x1, layout.plot_window_y1, layout.plot_window_x2, layout.plot_window_y2)
assert window == (0, 0, 50, 100), window
assert (layout.scale_numerator, layout.scale_denominator) == (1, 2)
assert (layout.plot_origin_x_offset, layout.plot_origin_y_offset) == (10, 20)
assert layout.plot_rotation == 0 and layout.plot_type == 4 and layout.plot_paper_units == 1
assert layout.plot_layout_flags & 16 == 0, layout.plot_layout_flags      # a custom scale, not fit
assert layout.plot_layout_flags & 4 == 0, layout.plot_layout_flags       # not centred
# Plot styles and lineweights printed; no viewport borders, styles not shown, viewports not first.
assert layout.plot_layout_flags & (32 | 128) == 32 | 128, layout.plot_layout_flags
assert layout.plot_layout_flags & (1 | 2 | 512) == 0, layout.plot_layout_flags
print("2 plots: ISO A4 fit at 90 degrees, Product B5 at 1:2 with offset; the Model layout keeps the second")

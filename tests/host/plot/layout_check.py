"""The Model layout's page setup as an independent reader sees it.

layout_check.py read FILE     prints the Model layout's plot-settings groups, one "code=value" a line
layout_check.py write FILE    writes a drawing whose Model layout has a page setup of its own
"""
import sys

import ezdxf

FIELDS = [
    (1, "page_setup_name"), (2, "plot_configuration_file"), (4, "paper_size"), (7, "current_style_sheet"),
    (40, "left_margin"), (44, "paper_width"), (45, "paper_height"), (46, "plot_origin_x_offset"),
    (47, "plot_origin_y_offset"), (48, "plot_window_x1"), (49, "plot_window_y1"), (140, "plot_window_x2"),
    (141, "plot_window_y2"), (142, "scale_numerator"), (143, "scale_denominator"), (70, "plot_layout_flags"),
    (72, "plot_paper_units"), (73, "plot_rotation"), (74, "plot_type"), (75, "standard_scale_type"),
]


def model_layout(doc):
    return doc.layouts.get("Model").dxf_layout


def read(path):
    doc = ezdxf.readfile(path)
    d = model_layout(doc).dxf
    for code, name in FIELDS:
        print(f"{code}={d.get(name)}")
    print(f"name={d.get('name')}")
    print(f"lines={len(doc.modelspace().query('LINE'))}")


def write(path):
    doc = ezdxf.new("R2000")
    doc.modelspace().add_line((0, 0), (30, 40))
    d = model_layout(doc).dxf
    d.plot_configuration_file = "cadhost PDF"
    d.paper_size = "A3"
    d.left_margin = 7.5
    d.paper_width = 297
    d.paper_height = 420
    d.plot_origin_x_offset = 12.5
    d.plot_origin_y_offset = 25
    d.plot_window_x1, d.plot_window_y1, d.plot_window_x2, d.plot_window_y2 = -10, -20, 110, 220
    d.scale_numerator = 1
    d.scale_denominator = 5
    d.plot_layout_flags = 1024 | 128 | 32 | 4
    d.plot_paper_units = 1
    d.plot_rotation = 1
    d.plot_type = 4
    d.standard_scale_type = 16
    d.current_style_sheet = "mono.ctb"
    doc.saveas(path)


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])

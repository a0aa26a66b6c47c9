"""The corner-rounded path drawing, written and read back by ezdxf.

    make_cornerpath_drawing.py write OUT.dxf   the contours on layer SRC, an empty layer OUT
    make_cornerpath_drawing.py read IN.dxf     one line per polyline on layer OUT, in file order:
                                               "closed|open x,y,bulge x,y,bulge ..."
"""
import math
import sys

import ezdxf


def write(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("SRC")
    doc.layers.add("OUT")
    doc.appids.add("WIRDIR")
    msp = doc.modelspace()
    src = {"layer": "SRC"}

    def poly(points, closed=True):
        return msp.add_lwpolyline(points, format="xyb", close=closed, dxfattribs=src)

    # Rectangles both ways.
    poly([(0, 0, 0), (10, 0, 0), (10, 5, 0), (0, 5, 0)])
    poly([(20, 5, 0), (30, 5, 0), (30, 0, 0), (20, 0, 0)])
    # A D: its arc (radius 6.25) meets both sides at a sharp corner.
    poly([(40, 0, 0), (46, 0, 0.5), (46, 10, 0), (40, 10, 0)])
    # A lens of two arcs of radius 6.25: vertex 0 is a corner.
    poly([(60, 0, 0.5), (70, 0, 0.5)])
    # Two overlapping circles of radius 5, 7 apart: the outline has two concave corners.
    h = math.sqrt(25 - 3.5 ** 2)
    sweep = 2 * math.pi - 2 * math.atan2(h, 3.5)
    b = math.tan(sweep / 4)
    poly([(88.5, 5 + h, b), (88.5, 5 - h, b)])
    # A slot: two half circles between parallel lines.
    poly([(100, 0, 0), (110, 0, 1), (110, 2, 0), (100, 2, 1)])
    # A wire path round a 10 x 10 square: threading point (125,2), entry (125,0).
    wire = poly([(125, 2, 0), (125, 0, 0), (130, 0, 0), (130, 10, 0), (120, 10, 0), (120, 0, 0), (125, 0, 0)],
                closed=False)
    wire.set_xdata("WIRDIR", [(1000, "1")])
    # A rectangle whose corner (150,0) carries the marker block.
    marker = doc.blocks.new("-sangle")
    marker.add_circle((0, 0), 0.2)
    poly([(140, 0, 0), (150, 0, 0), (150, 5, 0), (140, 5, 0)])
    msp.add_blockref("-sangle", (150, 0))
    doc.saveas(path)


def read(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace().query("LWPOLYLINE"):
        if e.dxf.layer != "OUT":
            continue
        verts = " ".join("%.12g,%.12g,%.12g" % (x, y, bulge) for x, y, bulge in e.get_points("xyb"))
        print(("closed " if e.closed else "open ") + verts)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        read(sys.argv[2])

"""Independent reader and writer for the DXF tests, on ezdxf.

  ezdxf_check.py make VERSION OUT.dxf      write the reference drawing (VERSION R12 or R2018)
  ezdxf_check.py compare SRC.dxf OUT.dxf   OUT must hold SRC's drawing unchanged
  ezdxf_check.py r12 SRC.dxf OUT.dxf       OUT (R12) must hold SRC's entities in their R12 forms
  ezdxf_check.py audit FILE.dxf            FILE must read and audit without errors

Exit status 0 when all is well; otherwise the first difference is printed and the status is 1.
"""
import re
import sys

import ezdxf
from ezdxf.lldxf.types import DXFBinaryTag


def make(version, path):
    doc = ezdxf.new(version)
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="Dashed __ __ __")
    doc.layers.add("CUT", color=1, linetype="DASHED")
    doc.layers.add("MARK", color=3)
    doc.layers.add("切割", color=2)
    off = doc.layers.add("PARKED", color=5)
    off.off()
    off.lock()
    doc.appids.add("WIRDIR")
    doc.appids.add("KX_ANG_OFFSET")
    msp = doc.modelspace()
    r12 = version == "R12"

    msp.add_line((0, 0, 0), (10.125, 5.5, 0), dxfattribs={"layer": "CUT"})
    msp.add_line((1e-7, -3.3, 2), (1 / 3, 2 / 3, -0.1), dxfattribs={"layer": "MARK", "color": 5})
    msp.add_circle((4, 4), 2.5, dxfattribs={"layer": "CUT"})
    msp.add_arc((0, 0), 3, 30, 120, dxfattribs={"layer": "CUT"})
    msp.add_arc((7.25, -1), 0.1, 270, 45, dxfattribs={"layer": "MARK", "linetype": "DASHED"})
    msp.add_point((2, 3, 0), dxfattribs={"layer": "MARK"})
    plate = [(0, 0, 0, 0, 0), (20, 0, 0.5, 0.5, 0.41421356237309503), (25, 5, 0, 0, 0),
             (25, 15, 0.25, 0.75, -1.0), (0, 15, 0, 0, 0)]
    if r12:
        p = msp.add_polyline2d([(x, y) for x, y, *_ in plate], dxfattribs={"layer": "CUT", "closed": True})
        for v, (_, _, sw, ew, b) in zip(p.vertices, plate):
            v.dxf.start_width, v.dxf.end_width, v.dxf.bulge = sw, ew, b
        msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6.5)], dxfattribs={"layer": "MARK"})
    else:
        p = msp.add_lwpolyline(plate, format="xyseb", dxfattribs={"layer": "CUT", "closed": True})
        p.dxf.elevation = 1.5
        msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)], format="xy", dxfattribs={"const_width": 0.2})
        msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "MARK"})
        msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6.5)], dxfattribs={"layer": "MARK"})
        msp.add_ellipse((1, 2), major_axis=(3, 1), ratio=0.5, start_param=0.25, end_param=4.0)
        sp = msp.add_spline(dxfattribs={"layer": "CUT"})
        sp.dxf.degree = 3
        sp.control_points = [(0, 0, 0), (1, 2, 0), (3, 3, 0), (5, 1, 0), (6, 0, 0)]
        sp.knots = [0, 0, 0, 0, 0.5, 1, 1, 1, 1]
        sp.weights = [1, 0.5, 1, 2, 1]
        msp.add_spline(fit_points=[(0, 0), (2, 3), (4, 1), (6, 4)])
        msp.add_mtext("Die plate\\Psecond line", dxfattribs={"insert": (1, 20), "char_height": 0.5})
        hatch = msp.add_hatch(color=4)
        hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    msp.add_text("PUNCH 1", dxfattribs={"insert": (3, 7), "height": 0.35, "rotation": 15, "layer": "MARK"})
    msp.add_text("沖頭 1", dxfattribs={"insert": (3, 9), "height": 0.35, "layer": "切割"})
    msp.add_text("Ø10 ±0.01", dxfattribs={"insert": (3, 11), "height": 0.35})
    blk = doc.blocks.new("-sangle")
    blk.add_line((0, 0), (1, 0))
    blk.add_circle((0, 0), 0.2, dxfattribs={"color": 2})
    msp.add_blockref("-sangle", (8, 8), dxfattribs={"rotation": 45, "xscale": 2, "yscale": 2})

    wirdir = [(1000, "CW"), (1002, "{"), (1070, 1), (1071, 70000), (1040, 0.25), (1041, 12.5),
              (1042, 3.0), (1010, (1, 2, 3)), (1011, (4.5, 5.5, 6.5)), (1003, "CUT"),
              (1004, b"\x01\xfe\x00A"), (1002, "}"), (1000, "")]
    first = next(e for e in msp if e.dxftype() in ("LWPOLYLINE", "POLYLINE"))
    first.set_xdata("WIRDIR", wirdir)
    first.set_xdata("KX_ANG_OFFSET", [(1040, -0.5), (1000, "offset")])
    msp.query("CIRCLE")[0].set_xdata("WIRDIR", [(1000, "CCW 順時針"), (1070, 0)])
    doc.saveas(path)


KEPT = {"LINE", "CIRCLE", "ARC", "POINT", "LWPOLYLINE", "POLYLINE", "ELLIPSE", "SPLINE", "TEXT", "MTEXT", "INSERT"}


def kept(layout):
    return [e for e in layout if e.dxftype() in KEPT]


def fail(msg):
    print("ezdxf_check: " + msg)
    sys.exit(1)


def close(a, b, tol=1e-12):
    if isinstance(a, (str, bytes)) or isinstance(b, (str, bytes)):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= tol * max(1.0, abs(a), abs(b))
    try:
        return len(a) == len(b) and all(close(x, y, tol) for x, y in zip(a, b))
    except TypeError:
        return a == b


def xdata_of(e):
    out = []
    if e.xdata is None:
        return out
    for app, tags in sorted(e.xdata.data.items()):
        items = []
        for t in tags:
            v = t.value
            if isinstance(t, DXFBinaryTag) or t.code == 1004:
                v = bytes(v) if not isinstance(v, str) else bytes.fromhex(v)
            items.append((t.code, tuple(v) if hasattr(v, "__len__") and not isinstance(v, (str, bytes)) else v))
        out.append((app, items))
    return out


def widths(e):
    cw = e.dxf.get("const_width", 0)
    return [(x, y, sw or cw, ew or cw, b) for x, y, sw, ew, b in e.get_points("xyseb")]


def geometry(e):
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return [d.start, d.end]
    if t == "CIRCLE":
        return [d.center, d.radius]
    if t == "ARC":
        return [d.center, d.radius, d.start_angle % 360, d.end_angle % 360]
    if t == "POINT":
        return [d.location]
    if t == "LWPOLYLINE":
        return [e.closed, d.get("elevation", 0), widths(e)]
    if t == "POLYLINE":
        vs = [(v.dxf.location, v.dxf.get("start_width", 0), v.dxf.get("end_width", 0), v.dxf.get("bulge", 0))
              for v in e.vertices]
        return [e.is_closed, e.is_3d_polyline, vs]
    if t == "ELLIPSE":
        return [d.center, d.major_axis, d.ratio, d.start_param, d.end_param]
    if t == "SPLINE":
        return [d.degree, list(e.control_points), list(e.knots), list(e.weights), list(e.fit_points)]
    if t == "TEXT":
        return [d.insert, d.height, d.text, d.get("rotation", 0)]
    if t == "MTEXT":
        return [d.insert, d.char_height, e.text]
    if t == "INSERT":
        return [d.name, d.insert, d.get("rotation", 0), d.get("xscale", 1), d.get("yscale", 1)]
    return []


def text(x):
    """Strings as the reader shows them: \\U+XXXX of files before R2007 decoded."""
    if isinstance(x, str):
        return re.sub(r"\\[Uu]\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), x)
    if isinstance(x, (list, tuple)) and not hasattr(x, "x"):
        return type(x)(text(y) for y in x) if isinstance(x, tuple) else [text(y) for y in x]
    return x


def describe(e, old=False):
    return text(describe_raw(e, old))


def describe_raw(e, old=False):
    # A plain 2-D POLYLINE of a file older than the lightweight polyline is read as one.
    if old and e.dxftype() == "POLYLINE" and not e.is_3d_polyline and not e.is_poly_face_mesh \
            and not e.is_polygon_mesh:
        vs = [(v.dxf.location.x, v.dxf.location.y, v.dxf.get("start_width", 0), v.dxf.get("end_width", 0),
               v.dxf.get("bulge", 0)) for v in e.vertices]
        return ["LWPOLYLINE", e.dxf.layer, e.dxf.get("color", 256), e.dxf.get("linetype", "BYLAYER").upper(),
                [e.is_closed, e.dxf.elevation.z, vs], xdata_of(e)]
    return [e.dxftype(), e.dxf.layer, e.dxf.get("color", 256), e.dxf.get("linetype", "BYLAYER").upper(),
            geometry(e), xdata_of(e)]


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors:
        fail(path + ": audit errors: " + "; ".join(str(x.message) for x in auditor.errors))
    return doc


def compare(src_path, out_path, keep_handles=True):
    src = ezdxf.readfile(src_path)
    out = audit(out_path)
    s_ents = kept(src.modelspace())
    o_ents = list(out.modelspace())
    old = src.dxfversion <= "AC1009"
    if len(s_ents) != len(o_ents):
        fail(f"{len(s_ents)} entities in the source, {len(o_ents)} in the copy")
    for a, b in zip(s_ents, o_ents):
        if keep_handles and a.dxf.handle != b.dxf.handle:
            fail(f"handle {a.dxf.handle} became {b.dxf.handle}")
        da, db = describe(a, old), describe(b)
        if a.dxftype() == "SPLINE" and a.control_point_count() == 0:
            # A spline given by fit points alone gains the control points computed from them.
            da[4], db[4] = [da[4][0], da[4][4]], [db[4][0], db[4][4]]
        if not close(da, db, 1e-12):
            fail(f"{a.dxftype()} {a.dxf.handle} differs:\n  {da}\n  {db}")
    out_layers = {text(layer.dxf.name): layer for layer in out.layers}
    for layer in src.layers:
        other = out_layers.get(text(layer.dxf.name))
        if other is None:
            fail("layer " + layer.dxf.name + " is missing")
        for key in ("color", "linetype", "flags"):
            va, vb = layer.dxf.get(key), other.dxf.get(key)
            if key == "linetype":
                va, vb = va.upper(), vb.upper()
            if va != vb:
                fail(f"layer {layer.dxf.name}: {key} {va} became {vb}")
    for blk in src.blocks:
        if blk.name.startswith("*"):
            continue
        other = out.blocks.get(blk.name)
        if other is None:
            fail("block " + blk.name + " is missing")
        if [describe(e) for e in kept(blk)] != [describe(e) for e in other]:
            fail("block " + blk.name + " differs")


def common(e):
    return text([e.dxf.layer, e.dxf.get("color", 256), e.dxf.get("linetype", "BYLAYER").upper(), xdata_of(e)])


def polyline_points(e):
    return [(v.dxf.location.x, v.dxf.location.y, v.dxf.get("start_width", 0), v.dxf.get("end_width", 0),
             v.dxf.get("bulge", 0)) for v in e.vertices]


def compare_r12(src_path, out_path):
    src = ezdxf.readfile(src_path)
    out = audit(out_path)
    if out.dxfversion != "AC1009":
        fail("not an R12 file: " + out.dxfversion)
    s_ents = kept(src.modelspace())
    o_ents = list(out.modelspace())
    if len(s_ents) != len(o_ents):
        fail(f"{len(s_ents)} entities in the source, {len(o_ents)} in the R12 copy")
    for a, b in zip(s_ents, o_ents):
        t = a.dxftype()
        if not close(common(a), common(b)):
            fail(f"{t} {a.dxf.handle}: {common(a)} became {common(b)}")
        if t == "LWPOLYLINE":
            if b.dxftype() != "POLYLINE" or b.is_3d_polyline or b.is_closed != a.closed:
                fail(f"LWPOLYLINE {a.dxf.handle} became {b.dxftype()}")
            if not close(widths(a), polyline_points(b)):
                fail(f"LWPOLYLINE {a.dxf.handle} vertices {widths(a)} became {polyline_points(b)}")
        elif t in ("SPLINE", "ELLIPSE"):
            if b.dxftype() != "POLYLINE" or not b.is_3d_polyline or len(b.vertices) < 8:
                fail(f"{t} {a.dxf.handle} did not become a 3-D polyline")
            curve = a.construction_tool()
            ends = (curve.control_points[0], curve.control_points[-1]) if t == "SPLINE" else (a.start_point, a.end_point)
            got = (b.vertices[0].dxf.location, b.vertices[-1].dxf.location)
            if t == "SPLINE" and not (close(ends[0], got[0], 1e-9) and close(ends[1], got[1], 1e-9)):
                fail(f"{t} {a.dxf.handle} runs from {got}, the curve from {ends}")
        elif t == "MTEXT":
            if b.dxftype() != "TEXT" or text(b.dxf.text) != text(a.text.split("\\P")[0]):
                fail(f"MTEXT {a.dxf.handle} became {b.dxftype()} {b.dxf.get('text')}")
        elif not close(describe(a)[4], describe(b)[4]):
            fail(f"{t} {a.dxf.handle} differs:\n  {describe(a)}\n  {describe(b)}")


def main(argv):
    if argv[1] == "make":
        make(argv[2], argv[3])
    elif argv[1] == "compare":
        compare(argv[2], argv[3], keep_handles=len(argv) < 5 or argv[4] != "--new-handles")
    elif argv[1] == "r12":
        compare_r12(argv[2], argv[3])
    elif argv[1] == "audit":
        audit(argv[2])
    else:
        fail("unknown mode " + argv[1])


if __name__ == "__main__":
    main(sys.argv)

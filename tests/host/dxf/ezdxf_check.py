"""Independent reader and writer for the DXF tests, on ezdxf.

  ezdxf_check.py make VERSION OUT.dxf      write the reference drawing (VERSION R12 or R2018)
  ezdxf_check.py setup OUT.dxf             write a drawing of ezdxf.new("R2000", setup=True) with
                                           units, a text style with fonts, a group, a hatch, a
                                           dimension and paper-space entities
  ezdxf_check.py case NAME OUT.dxf         write the small drawing NAME of CASES
  ezdxf_check.py cases                     print the names of CASES
  ezdxf_check.py compare SRC.dxf OUT.dxf   OUT must hold SRC's drawing unchanged
  ezdxf_check.py kept SRC.dxf OUT.dxf [--changed]
                                           OUT must hold everything SRC holds: header variables,
                                           every table record's attributes, blocks, entities by
                                           handle and type, groups with their members, objects;
                                           --changed: the script of the wire-path test ran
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


def setup(path):
    doc = ezdxf.new("R2000", setup=True)
    doc.header["$INSUNITS"] = 4
    doc.header["$MEASUREMENT"] = 1
    doc.header["$LUPREC"] = 3
    doc.styles.new("SHOP", dxfattribs={"font": "isocp.shx", "bigfont": "gbcbig.shx", "width": 0.8})
    doc.layers.add("CUT", color=1)
    doc.layers.add("WIRE", color=3)
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "CUT"})
    circle = msp.add_circle((20, 0), 5, dxfattribs={"layer": "CUT"})
    doc.groups.new("PAIR", description="a line and a circle").extend([line, circle])
    hatch = msp.add_hatch(color=4, dxfattribs={"layer": "CUT"})
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 5), (0, 5)], is_closed=True)
    dim = msp.add_linear_dim(base=(0, 8), p1=(0, 0), p2=(10, 0), dimstyle="EZDXF")
    dim.render()
    msp.add_text("PLATE 1", dxfattribs={"insert": (0, -5), "height": 2.5, "style": "SHOP"})
    paper = doc.layout("Layout1")
    paper.add_line((0, 0), (100, 50))
    paper.add_circle((50, 25), 10)
    doc.saveas(path)


def case_solid(doc):
    doc.modelspace().add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 2})


def case_3dface(doc):
    doc.modelspace().add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])


def case_leader(doc):
    doc.modelspace().add_leader([(0, 0), (2, 2), (4, 2)])


def case_mesh(doc):
    mesh = doc.modelspace().add_polymesh(size=(2, 3))
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))


def case_polyface(doc):
    face = doc.modelspace().add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    face.append_face([(0, 0, 0), (1, 1, 0), (0, 1, 1)])


def case_attribs(doc):
    blk = doc.blocks.new("TAG")
    blk.add_circle((0, 0), 1)
    blk.add_attdef("NO", (0, 0), dxfattribs={"height": 0.5})
    ref = doc.modelspace().add_blockref("TAG", (5, 5))
    ref.add_attrib("NO", "17", (5, 5), dxfattribs={"height": 0.5})


def case_paper(doc):
    doc.layout("Layout1").add_text("TITLE", dxfattribs={"height": 5})
    doc.layout("Layout1").add_lwpolyline([(0, 0), (10, 0), (10, 10)])


def case_second_layout(doc):
    doc.layouts.new("Sheet 2").add_circle((0, 0), 3)


def case_unused_styles(doc):
    doc.styles.new("EMPTY", dxfattribs={"font": "romans.shx"})
    doc.dimstyles.new("UNUSED", dxfattribs={"dimtxt": 3.5})
    doc.linetypes.add("DOTTY", pattern=[0.5, 0.0, -0.5], description="Dotty . . .")


def case_tables(doc):
    doc.views.new("FRONT", dxfattribs={"height": 20, "width": 30})
    doc.ucs.new("TILTED", dxfattribs={"origin": (1, 2, 3)})
    doc.layers.add("PLOTLESS", color=6, lineweight=35).dxf.plot = 0


def case_xdictionary(doc):
    line = doc.modelspace().add_line((0, 0), (1, 1))
    xdict = line.new_extension_dict()
    xdict.add_xrecord("KV_NOTE").reset([(1, "kept"), (40, 2.5)])
    doc.rootdict.add_new_dict("KV_SETTINGS").add_xrecord("UNITS").reset([(70, 4)])


def case_nested_groups(doc):
    msp = doc.modelspace()
    a, b, c = msp.add_line((0, 0), (1, 0)), msp.add_point((2, 2)), msp.add_hatch()
    c.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    doc.groups.new("FIRST").extend([a, b])
    doc.groups.new("WITH_HATCH").extend([c])


def case_r12(doc):
    msp = doc.modelspace()
    msp.add_solid([(0, 0), (1, 0), (0, 1)], dxfattribs={"layer": "FILL", "color": 3})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1)])
    msp.add_line((0, 0), (5, 5))
    doc.layout("Layout1").add_circle((0, 0), 2)


CASES = {
    "R12 solid, 3dface and paper space": case_r12,
    "solid": case_solid,
    "3dface": case_3dface,
    "leader": case_leader,
    "polygon mesh": case_mesh,
    "polyface mesh": case_polyface,
    "attributes": case_attribs,
    "paper space": case_paper,
    "second layout": case_second_layout,
    "unused styles": case_unused_styles,
    "views ucs and plotless layer": case_tables,
    "extension dictionary": case_xdictionary,
    "groups": case_nested_groups,
}


def case(name, path):
    doc = ezdxf.new("R12" if name.startswith("R12 ") else "R2000")
    CASES[name](doc)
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
    s_ents = list(src.modelspace())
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
        if [describe(e) for e in blk] != [describe(e) for e in other]:
            fail("block " + blk.name + " differs")


# Header variables the writer sets from the drawing's state.
OWNED = {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED", "$HANDLING", "$EXTMIN", "$EXTMAX"}


# What ezdxf makes up for an R12 file, which has no owners, objects or plot styles.
MADE_UP_FOR_R12 = {"owner", "material_handle", "plotstyle_handle", "layout"}


def attribs(e, r12=False):
    return text({k: v for k, v in e.dxfattribs().items() if not (r12 and k in MADE_UP_FOR_R12)})


def written_pairs(path):
    with open(path, encoding="cp1252", errors="replace") as f:
        lines = [x.strip() for x in f]
    return list(zip(lines[0::2], lines[1::2]))


_variables = {}


def written_variables(path):
    if path not in _variables:
        _variables[path] = {v for c, v in written_pairs(path) if c == "9"}
    return _variables[path]


# ezdxf sets these to the time of reading whenever it loads a file, so they are compared as the
# files hold them.
RESET_ON_READ = {"$TDCREATE"}


def written_header_value(path, name):
    pairs = written_pairs(path)
    for i, (code, value) in enumerate(pairs):
        if code == "9" and value == name:
            return [v for _, v in pairs[i + 1:i + 4] if _ != "9"][:1]
    return None


def kept_compare(src_path, out_path, changed=False):
    src = ezdxf.readfile(src_path)
    audit(out_path)
    out = ezdxf.readfile(out_path)  # as written, before the auditor's fixes
    r12 = src.dxfversion <= "AC1009"
    for name in src.header.varnames():
        if name in OWNED or name not in written_variables(src_path):
            continue  # ezdxf makes up what the file does not have
        if name not in out.header:
            fail("header variable " + name + " is missing")
        if name in RESET_ON_READ:
            mine, theirs = written_header_value(src_path, name), written_header_value(out_path, name)
            if theirs is None or float(mine[0]) != float(theirs[0]):
                fail(f"header variable {name}: {mine} became {theirs}")
            continue
        if not close(src.header[name], out.header[name]):
            fail(f"header variable {name}: {src.header[name]} became {out.header[name]}")
    tables = ["layers", "linetypes", "styles", "dimstyles", "views", "ucs", "appids", "viewports", "block_records"]
    for table in tables[:-1] if r12 else tables:  # R12 has no block records
        theirs = {r.dxf.handle: r for r in getattr(out, table)}
        for r in getattr(src, table):
            other = theirs.get(r.dxf.handle)
            if other is None:
                fail(f"{table} record {r.dxf.get('name')} ({r.dxf.handle}) is missing")
            a, b = attribs(r, r12), attribs(other, r12)
            if changed and table == "layers" and r.dxf.name == "CUT":
                a["color"] = -abs(a["color"])  # the script turned it off
            if not close(a, b):
                fail(f"{table} record {r.dxf.get('name')}: {a} became {b}")
    for blk in src.blocks:
        other = out.blocks.get(blk.name)
        if other is None:
            fail("block " + blk.name + " is missing")
        mine = [(e.dxf.handle, e.dxftype()) for e in blk]
        theirs = [(e.dxf.handle, e.dxftype()) for e in other]
        if changed and blk.name == "*Model_Space":
            # The wire path is new; the circle it was built on stays.
            theirs = [x for x in theirs if x[0] in {h for h, _ in mine}]
        if mine != theirs:
            fail(f"block {blk.name}: entities {mine} became {theirs}")
        for a, b in zip(blk, other):
            if a.dxftype() not in KEPT and not close(attribs(a, r12), attribs(b, r12)):
                fail(f"{a.dxftype()} {a.dxf.handle}: {attribs(a, r12)} became {attribs(b, r12)}")
            elif a.dxftype() in KEPT and not close(describe(a), describe(b)):
                fail(f"{a.dxftype()} {a.dxf.handle}: {describe(a)} became {describe(b)}")
            if a.dxftype() == "INSERT":
                if [attribs(x) for x in a.attribs] != [attribs(x) for x in b.attribs]:
                    fail(f"INSERT {a.dxf.handle}: attributes differ")
            if a.dxftype() == "POLYLINE" and [attribs(v) for v in a.vertices] != [attribs(v) for v in b.vertices]:
                fail(f"POLYLINE {a.dxf.handle}: vertices differ")
    groups = {name: [e.dxf.handle for e in g] for name, g in out.groups}
    for name, g in src.groups:
        if groups.get(name) != [e.dxf.handle for e in g]:
            fail(f"group {name}: members {[e.dxf.handle for e in g]} became {groups.get(name)}")
    theirs = {o.dxf.handle: o for o in out.objects}
    for o in [] if r12 else src.objects:
        other = theirs.get(o.dxf.handle)
        if other is None or other.dxftype() != o.dxftype() or other.dxf.owner != o.dxf.owner:
            fail(f"object {o.dxftype()} {o.dxf.handle} is missing or changed")
        if o.dxftype() == "DICTIONARY" and sorted(o.keys()) != sorted(other.keys()):
            fail(f"dictionary {o.dxf.handle}: entries {sorted(o.keys())} became {sorted(other.keys())}")
    seed = int(out.header["$HANDSEED"], 16)
    # The handles as written (ezdxf gives what it adds on loading handles from the seed on).
    highest, kind = 0, None
    for (c, v), (_, before) in zip(written_pairs(out_path)[1:], written_pairs(out_path)):
        if c == "0":
            kind = v
        # A DIMSTYLE's 5 is its arrow block.
        elif (c == "5" and kind != "DIMSTYLE" and before != "$HANDSEED") or c == "105":
            highest = max(highest, int(v, 16))
    if highest >= seed:
        fail(f"handle {highest:X} is not below $HANDSEED {seed:X}")
    if changed:
        layer = out.layers.get("CUT")
        if layer.is_on():
            fail("layer CUT is on")
        paths = [e for e in out.modelspace() if e.dxftype() == "LWPOLYLINE" and e.has_xdata("WIRDIR")]
        if len(paths) != 1 or paths[0].dxf.layer != "WIRE":
            fail(f"{len(paths)} wire paths on {[p.dxf.layer for p in paths]}")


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
    elif argv[1] == "setup":
        setup(argv[2])
    elif argv[1] == "case":
        case(argv[2], argv[3])
    elif argv[1] == "cases":
        print("\n".join(CASES))
    elif argv[1] == "kept":
        kept_compare(argv[2], argv[3], changed="--changed" in argv[4:])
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

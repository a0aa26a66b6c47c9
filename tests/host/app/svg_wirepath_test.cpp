// The preview of wire paths, read back as XML: the path drawn over its contour and apart from it,
// arrowheads along the path in its direction of travel, the threading point marked, the oil
// hole shown at the scale of the drawing; other polylines get none of it.
#include <gtest/gtest.h>

#include "svg_drawing_fixture.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "run_cadhost.h"
#include "svg/svg.h"

namespace {

// Checks the marks drawn for wire paths by parsing the SVG and comparing it with geometry worked
// out here independently. The fixture adds polylines carrying the plug-in's data, draw parses the
// result with XmlReader into a tree of Node, and find, wirePath and kidsOf pick elements by class
// and handle. Segment then tells whether an arrowhead lies on the path and which way travel goes
// at that spot. Marks are measured against the width of the view box, so most limits are shares of
// it.
constexpr double kPi = std::numbers::pi;

// ---- a small strict XML reader: enough for SVG, and it refuses what a browser would ----

struct Node {
    // An element with its attributes, its children in document order, and its own text joined
    // across those children.
    std::string name;
    std::map<std::string, std::string> attrs;
    std::vector<Node> kids;
    std::string text;

    // A missing attribute and an empty one both give an empty string; tests use that to ask
    // whether a mark is absent.
    std::string attr(const std::string& key) const {
        auto it = attrs.find(key);
        return it == attrs.end() ? "" : it->second;
    }
    // std::stod throws when the attribute is missing or does not start with a number.
    double number(const std::string& key) const { return std::stod(attr(key)); }
    // Every element below this one, in document order, that `keep` accepts.
    void collect(const std::function<bool(const Node&)>& keep, std::vector<const Node*>& out) const {
        // A parent is tested before its children, which gives document order; this node itself is
        // not tested. The pointers lead into this tree, so it must outlive them and stay
        // unchanged.
        for (const Node& kid : kids) {
            if (keep(kid)) out.push_back(&kid);
            kid.collect(keep, out);
        }
    }
};

// A recursive-descent reader with one cursor, i. What it cannot accept ends in a
// std::runtime_error, which draw turns into a test failure.
class XmlReader {
public:
    explicit XmlReader(const std::string& text) : s(text) {}

    // Accepts an optional declaration, comments and exactly one root element.
    Node document() {
        skipMisc();
        if (s.compare(i, 5, "<?xml") == 0) skipPast("?>");
        skipMisc();
        Node root = element();
        skipMisc();
        // Leftover text, such as a second root, means the writer closed an element too early.
        if (i != s.size()) fail("text after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at offset " + std::to_string(i));
    }
    void skipSpace() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    void skipPast(const char* end) {
        const auto at = s.find(end, i);
        if (at == std::string::npos) fail(std::string("no ") + end);
        // Moves behind the end mark, not onto it, so the next read starts with fresh text.
        i = at + std::char_traits<char>::length(end);
    }
    void skipMisc() {
        // Comments and white space can alternate, so space is skipped again after each comment.
        for (skipSpace(); s.compare(i, 4, "<!--") == 0; skipSpace()) skipPast("-->");
    }
    std::string name() {
        const std::size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '-' || s[i] == '_' ||
                                s[i] == ':' || s[i] == '.'))
            ++i;
        // An empty name would otherwise pass as an element or attribute without one.
        if (i == start) fail("a name expected");
        return s.substr(start, i - start);
    }
    // Knows the five entities XML predefines; a numeric reference such as &#38; is refused as
    // unknown.
    std::string decode(const std::string& raw) const {
        static const std::map<std::string, char> entities = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        std::string out;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            // Text is cut off before the next < by the caller, so this catches one that was left
            // unescaped in an attribute value.
            if (raw[k] == '<') throw std::runtime_error("a raw < in text or a value");
            if (raw[k] != '&') {
                out.push_back(raw[k]);
                continue;
            }
            const auto semi = raw.find(';', k);
            if (semi == std::string::npos) throw std::runtime_error("an unended entity");
            auto it = entities.find(raw.substr(k + 1, semi - k - 1));
            if (it == entities.end()) throw std::runtime_error("an unknown entity " + raw.substr(k, semi - k + 1));
            out.push_back(it->second);
            // Jumps to the semicolon; the loop's own step then moves past it. For a&lt;b the
            // output is a, then <, then b.
            k = semi;
        }
        return out;
    }
    // Expects the cursor on the opening < and leaves it just behind the element's end, so that the
    // parent can go on reading from there.
    Node element() {
        if (i >= s.size() || s[i] != '<') fail("an element expected");
        ++i;
        Node node;
        node.name = name();
        for (;;) {
            skipSpace();
            if (s.compare(i, 2, "/>") == 0) {
                i += 2;
                return node;
            }
            if (i < s.size() && s[i] == '>') {
                ++i;
                break;
            }
            const std::string key = name();
            // Just double quotes directly after the equals sign are accepted, a narrower rule than
            // XML's own.
            if (i >= s.size() || s[i] != '=' || i + 1 >= s.size() || s[i + 1] != '"') fail("attribute " + key);
            i += 2;
            const auto end = s.find('"', i);
            if (end == std::string::npos) fail("an unended value");
            // emplace reports false when the key is already there; XML forbids repeating an
            // attribute.
            if (!node.attrs.emplace(key, decode(s.substr(i, end - i))).second) fail("attribute " + key + " twice");
            i = end + 1;
        }
        // Collects text up to the next <, then decides what that < begins: a comment, this
        // element's end tag, or a child.
        for (;;) {
            const auto lt = s.find('<', i);
            if (lt == std::string::npos) fail("no end tag for " + node.name);
            node.text += decode(s.substr(i, lt - i));
            i = lt;
            if (s.compare(i, 4, "<!--") == 0) {
                skipPast("-->");
            } else if (s.compare(i, 2, "</") == 0) {
                i += 2;
                // Reading the name here both checks the nesting and moves the cursor to the
                // closing bracket.
                if (name() != node.name) fail("a wrong end tag for " + node.name);
                skipSpace();
                if (i >= s.size() || s[i] != '>') fail("an unended end tag");
                ++i;
                return node;
            } else {
                node.kids.push_back(element());
            }
        }
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& s;
    std::size_t i = 0;
};

// ---- geometry of what the test drew and of what the SVG shows ----

struct Pt {
    double x = 0, y = 0;
};
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double length(Pt a) { return std::hypot(a.x, a.y); }
// The vector must not have zero length, as its length is the divisor.
Pt unit(Pt a) { return (1.0 / length(a)) * a; }

// The bulge belongs to the segment that leaves this vertex. It is the tangent of a quarter of the
// arc's angle, positive when the arc turns counter-clockwise; 0 is a straight line.
struct Vertex {
    double x, y, bulge = 0;
};

// One segment of a polyline, from its vertex and the next.
struct Segment {
    Pt p, q;
    double bulge;

    bool arc() const { return bulge != 0; }
    // The arc's centre: off the chord's middle by (chord / 2) (1 - b^2) / (2 b), to the left.
    Pt centre() const {
        const Pt mid = 0.5 * (p + q), d = q - p;
        // With bulge 1 the offset is 0, so a half circle is centred on its chord. For a quarter
        // turn, bulge 0.4142, it is half the chord. A negative bulge changes the sign and puts the
        // centre on the right.
        const double off = 0.5 * length(d) * (1 - bulge * bulge) / (2 * bulge);
        return mid + off * unit({-d.y, d.x});
    }
    double len() const {
        // The arc's angle is 4 atan of the bulge, so bulge 1 gives pi times the radius.
        return arc() ? length(p - centre()) * 4 * std::atan(std::fabs(bulge)) : length(q - p);
    }
    // Whether a lies on the segment (within tol).
    bool holds(Pt a, double tol) const {
        if (!arc()) {
            const Pt d = q - p;
            // The position of the nearest point along the line, 0 at p and 1 at q; values outside
            // that range lie beyond an end. p and q must differ.
            const double t = dot(a - p, d) / dot(d, d);
            return t >= -1e-9 && t <= 1 + 1e-9 && length(p + t * d - a) <= tol;
        }
        const Pt c = centre();
        if (std::fabs(length(a - c) - length(p - c)) > tol) return false;
        const double turn = bulge > 0 ? 1 : -1;
        // The angle from p to the point, counted in the direction of travel so that a clockwise
        // arc also gives a growing value.
        double travelled = turn * (std::atan2(a.y - c.y, a.x - c.x) - std::atan2(p.y - c.y, p.x - c.x));
        // The difference lies between -2 pi and 2 pi; adding 4 pi makes it positive, because fmod
        // keeps the sign of its first argument.
        travelled = std::fmod(travelled + 4 * kPi, 2 * kPi);
        return travelled <= 4 * std::atan(std::fabs(bulge)) + 1e-9;
    }
    // The direction of travel at a point of the segment.
    Pt along(Pt a) const {
        if (!arc()) return unit(q - p);
        const Pt r = a - centre();
        // The tangent is the radius turned a quarter: to the left for a counter-clockwise arc, to
        // the right for a clockwise one.
        return bulge > 0 ? unit({-r.y, r.x}) : unit({r.y, -r.x});
    }
};

std::vector<Segment> segmentsOf(const std::vector<Vertex>& v, bool closed) {
    std::vector<Segment> out;
    // An open path has one segment fewer than vertices; a closed one gets a last segment back to
    // vertex 0 through the modulo below. The list must not be empty, or n - 1 would wrap round.
    const std::size_t n = v.size(), count = closed ? n : n - 1;
    for (std::size_t k = 0; k < count; ++k) {
        const Vertex& a = v[k];
        const Vertex& b = v[(k + 1) % n];
        out.push_back({{a.x, a.y}, {b.x, b.y}, a.bulge});
    }
    return out;
}

// The numbers of SVG path data, with y turned back up, and its command letters.
struct PathData {
    // The numbers are kept as the SVG has them, with y pointing down, so callers negate y
    // themselves. The arguments of a command are not grouped: they follow one another in a single
    // list.
    std::string commands;
    std::vector<double> numbers;
};
// Also serves for viewBox and stroke-dasharray, which are plain lists of numbers without commands.
PathData parsePath(const std::string& d) {
    PathData out;
    for (std::size_t k = 0; k < d.size();) {
        const char c = d[k];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            out.commands.push_back(c);
            ++k;
        } else if (c == ' ' || c == ',') {
            ++k;
        } else {
            std::size_t used = 0;
            // stod takes the longest number it can and reports its length, so an exponent's e is
            // consumed here and not mistaken for a command.
            out.numbers.push_back(std::stod(d.substr(k), &used));
            k += used;
        }
    }
    return out;
}

// An arrowhead drawn as a triangle: its middle and the way its tip points (drawing coordinates).
struct Arrowhead {
    Pt middle, direction;
    double size;
};
Arrowhead arrowheadOf(const Node& node) {
    const PathData d = parsePath(node.attr("d"));
    EXPECT_EQ(d.commands, "MLLZ") << node.attr("d");
    // The expectation above records the failure but does not return; this guard keeps the loop
    // below from reading past the end.
    if (d.numbers.size() != 6) return {};
    Pt p[3];
    for (int k = 0; k < 3; ++k) p[k] = {d.numbers[2 * k], -d.numbers[2 * k + 1]};
    // The tip faces the shortest side.
    int tip = 0;
    // Compares the sides opposite each corner: for corner k that is the side between the other
    // two. The corner opposite the shortest side is the tip, so the order of the corners in the
    // path data does not matter.
    for (int k = 1; k < 3; ++k)
        if (length(p[(k + 1) % 3] - p[(k + 2) % 3]) < length(p[(tip + 1) % 3] - p[(tip + 2) % 3])) tip = k;
    const Pt base = 0.5 * (p[(tip + 1) % 3] + p[(tip + 2) % 3]);
    // The middle is halfway between the tip and the centre of the base, which is the point the
    // tests expect on the path; the size is the distance from base to tip.
    return {0.5 * (p[tip] + base), unit(p[tip] - base), length(p[tip] - base)};
}

// Compares the whole attribute, so an element with several classes would not match.
bool hasClass(const Node& n, const std::string& cls) { return n.attr("class") == cls; }

// Adds a layer for wire paths, colour 4, one for contours, colour 1, and one that is switched off.
class SvgWirePathTest : public kvtest::SvgDrawingTest {
protected:
    void SetUp() override {
        SvgDrawingTest::SetUp();
        addLayer("WIRE", 4, false);
        addLayer("CONTOUR", 1, false);
        addLayer("OFF", 2, true);
    }

    std::string append(AcDbEntity* ent, const char* layer, AcDbObjectId block = {}) {
        // 256 means by layer, so the colours the tests expect are those of the layers.
        return add(ent, layer, 256, block);
    }

    static void setData(AcDbEntity* ent, resbuf* list) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ent->setXData(list), Acad::eOk);
        // The list is still the caller's after setXData, so it is released here.
        acutRelRb(list);
    }

    // The new polyline belongs to no drawing yet; append hands it to the database and closes it.
    static AcDbPolyline* polyline(const std::vector<Vertex>& v, bool closed = false) {
        auto* pline = new AcDbPolyline;
        for (unsigned k = 0; k < v.size(); ++k) pline->addVertexAt(k, AcGePoint2d(v[k].x, v[k].y), v[k].bulge);
        pline->setClosed(closed);
        return pline;
    }

    // A wire path as the plug-in marks one: direction digit, and the oil hole's height when given.
    std::string addWirePath(const std::vector<Vertex>& v, const char* digit, bool closed = false,
                            const char* layer = "WIRE", AcDbObjectId block = {}, double oilHeight = -1) {
        AcDbPolyline* pline = polyline(v, closed);
        // acutBuildList is variadic and reads its arguments by the codes before them: reals must
        // be doubles, so 0.0 and not 0, and the final 0 ends the list.
        setData(pline, acutBuildList(1001, "WIRDIR", 1002, "{", 1000, digit, 1042, 0.0, 1000, "0", 1002, "}", 0));
        // A negative height writes no oil data at all, while 0 writes data with height 0; the
        // tests need both. This second setXData leaves the first one's data in place, as it
        // belongs to another application name.
        if (oilHeight >= 0)
            setData(pline, acutBuildList(1001, "WIROIL", 1002, "{", 1003, digit, 1040, oilHeight, 1042, 0.0, 1002,
                                         "}", 0));
        return append(pline, layer, block);
    }

    // The drawing as XML; no result buffer is left behind by reading the paths' data.
    Node draw() {
        // Counted before drawing and compared after, so lists still alive from earlier do not
        // matter.
        const long buffers = cadhost::liveResbufCount();
        // Kept in the fixture because the reader refers to it and failure messages print it.
        svg = cadhost::drawSvg(db.get());
        EXPECT_EQ(cadhost::liveResbufCount(), buffers) << "result buffers left allocated";
        try {
            return XmlReader(svg).document();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not well-formed: " << e.what() << "\n" << svg;
            // The empty tree holds no elements, so a later lookup by wirePath fails as well and
            // the test stops at its null check.
            return {};
        }
    }

    // The result points into root, so pass a named tree that outlives it, not a temporary.
    static std::vector<const Node*> find(const Node& root, const std::function<bool(const Node&)>& keep) {
        std::vector<const Node*> out;
        root.collect(keep, out);
        return out;
    }
    static const Node* wirePath(const Node& root, const std::string& handle) {
        auto found = find(root, [&](const Node& n) { return hasClass(n, "wire-path") && n.attr("data-handle") == handle; });
        // Two groups for one handle would mean the path was drawn twice; a missing one gives null,
        // which callers test before going on.
        EXPECT_EQ(found.size(), 1u) << "one group for wire path " << handle;
        return found.empty() ? nullptr : found[0];
    }
    static std::vector<const Node*> kidsOf(const Node& group, const std::string& cls) {
        // Looks at all depths below the group, not just at its direct children.
        return find(group, [&](const Node& n) { return hasClass(n, cls); });
    }
    // The width of the view box: the marks' sizes are shares of it.
    static double viewWidth(const Node& root) { return parsePath(root.attr("viewBox")).numbers.at(2); }
    // The stroke width every ordinary line inherits.
    static double baseStroke(const Node& root) {
        // Takes the first group in document order that sets a stroke width; 0 when there is none.
        auto groups = find(root, [](const Node& n) { return n.name == "g" && !n.attr("stroke-width").empty(); });
        return groups.empty() ? 0.0 : groups[0]->number("stroke-width");
    }

    std::string svg;
};

// A reference to a block maps the block's points to the drawing; mirrored, arcs turn the other way.
struct Placement {
    double x = 0, y = 0, rotation = 0, scaleX = 1;

    Vertex map(const Vertex& v) const {
        // Scales first, then turns, then moves. With the block case's placement, (5,2) becomes
        // (-5,2), then (-2,-5), and ends at (98,45).
        const double sx = v.x * scaleX, c = std::cos(rotation), s = std::sin(rotation);
        return {x + c * sx - s * v.y, y + s * sx + c * v.y, scaleX < 0 ? -v.bulge : v.bulge};
    }
};

// One path with its expected title. The digit is the one stored in the path's data: 0 goes with
// clockwise and 1 with counter-clockwise in the cases below.
struct DirectionCase {
    const char* name;
    std::vector<Vertex> vertices;
    bool closed;
    const char* digit;
    const char* title;  // how the group's title names the direction
    bool inBlock = false;
    Placement placement{};
};

// The tangent of a quarter of the angle: 90 degrees gives tan 22.5, about 0.414, and 270 degrees
// gives tan 67.5, about 2.414.
const double kQuarter = std::tan(kPi / 8);          // bulge of a quarter turn
const double kThreeQuarters = std::tan(3 * kPi / 8);  // and of three

// The open paths start at a threading point off the contour, join it at vertex 1 and come back
// there at the end. In the mirrored block the travel in the drawing is clockwise, yet the title
// keeps the direction stored with the path.
const std::vector<DirectionCase> kDirectionCases = {
    {"clockwise_square",
     {{5, 2}, {5, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}}, false, "0", "clockwise"},
    {"counter_clockwise_square",
     {{5, 2}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, false, "1", "counter-clockwise"},
    {"counter_clockwise_slot_of_half_circles",
     {{0, -2}, {0, 0}, {10, 0, 1.0}, {10, 4}, {-10, 4, 1.0}, {-10, 0}, {0, 0}}, false, "1", "counter-clockwise"},
    {"clockwise_circle_of_a_large_and_a_quarter_arc",
     {{0, -2}, {0, -5, -kThreeQuarters}, {5, 0, -kQuarter}, {0, -5}}, false, "0", "clockwise"},
    {"closed_triangle", {{0, 0}, {12, 0}, {6, 9}}, true, "1", "counter-clockwise"},
    {"in_a_rotated_mirrored_block",
     {{5, 2}, {5, 0}, {10, 0, kQuarter}, {14, 4}, {14, 10}, {0, 10}, {0, 0}, {5, 0}}, false, "1",
     "counter-clockwise", true, {100, 50, kPi / 2, -1}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SvgWirePathDirection : public SvgWirePathTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(SvgWirePathDirection, ArrowsFollowTheTravelAndTheThreadingPointIsMarked) {
    const DirectionCase& c = GetParam();
    std::string handle;
    // The vertices as they should appear in the drawing; for a path in a block they are mapped
    // below by the reference's placement.
    std::vector<Vertex> world = c.vertices;
    if (c.inBlock) {
        const AcDbObjectId block = addBlock("DIE");
        // On layer 0 inside a block the path takes the layer colour of its reference, which is on
        // WIRE. That is why the colour check below holds for this case too.
        handle = addWirePath(c.vertices, c.digit, c.closed, "0", block);
        auto* ref = new AcDbBlockReference(AcGePoint3d(c.placement.x, c.placement.y, 0), block);
        ref->setRotation(c.placement.rotation);
        ref->setScaleFactors(AcGeScale3d(c.placement.scaleX, 1, 1));
        append(ref, "WIRE");
        for (Vertex& v : world) v = c.placement.map(v);
    } else {
        handle = addWirePath(c.vertices, c.digit, c.closed);
    }
    const Node root = draw();
    const Node* group = wirePath(root, handle);
    ASSERT_NE(group, nullptr) << svg;
    // Tied to the view so that rounding in the printed coordinates counts the same in a small
    // drawing and a large one.
    const double view = viewWidth(root), tol = view * 1e-6;

    const std::vector<Segment> segments = segmentsOf(world, c.closed);
    const std::vector<const Node*> arrows = kidsOf(*group, "arrow");
    ASSERT_FALSE(arrows.empty()) << svg;
    std::vector<int> carried(segments.size(), 0);
    for (const Node* node : arrows) {
        const Arrowhead a = arrowheadOf(*node);
        EXPECT_EQ(node->attr("fill"), "#00FFFF") << "in the path's colour";
        std::size_t on = 0;
        while (on < segments.size() && !segments[on].holds(a.middle, tol)) ++on;
        // Has to stop the test, since on is used as an index straight after.
        ASSERT_LT(on, segments.size()) << "an arrowhead off the path: " << node->attr("d");
        ++carried[on];
        // Both vectors have length 1, so their product is the cosine of the angle between them: 1
        // along the travel, -1 against it. The limit allows less than 0.0001 radians.
        EXPECT_GT(dot(a.direction, segments[on].along(a.middle)), 1 - 1e-9)
            << "segment " << on << " arrow " << node->attr("d");
    }
    for (std::size_t k = 0; k < segments.size(); ++k)
        if (segments[k].len() >= view * 0.1) {
            EXPECT_GT(carried[k], 0) << "no arrowhead on segment " << k;
        }

    const auto thread = kidsOf(*group, "thread");
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_NEAR(thread[0]->number("cx"), world[0].x, tol);
    // SVG's y points down, so it is negated before comparing.
    EXPECT_NEAR(-thread[0]->number("cy"), world[0].y, tol);
    const auto titles = find(*group, [](const Node& n) { return n.name == "title"; });
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->text, "wire path " + handle + ", " + c.title);
}

INSTANTIATE_TEST_SUITE_P(Paths, SvgWirePathDirection, ::testing::ValuesIn(kDirectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SvgWirePathTest, ContourShowsUnderThePathDrawnOverItThinnerAndDashed) {
    const std::vector<Vertex> v = {{0, 0}, {20, 0, 0.5}, {20, 10}, {0, 10}};
    // The path first: it is drawn over the contour whatever the order of the entities.
    const std::string path = addWirePath(v, "1");
    const std::string contour = append(polyline(v), "CONTOUR");
    const Node root = draw();
    // SVG paints later elements over earlier ones, so document order is what decides which of the
    // two lies on top.
    const auto drawn = find(root, [](const Node& n) { return !n.attr("data-handle").empty(); });
    ASSERT_EQ(drawn.size(), 2u) << svg;
    EXPECT_EQ(drawn[0]->attr("data-handle"), contour);
    EXPECT_EQ(drawn[1]->attr("data-handle"), path);
    EXPECT_EQ(drawn[0]->attr("stroke"), "#FF0000");
    EXPECT_EQ(drawn[0]->attr("stroke-dasharray"), "");

    const auto wire = kidsOf(*drawn[1], "wire");
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0]->attr("d"), drawn[0]->attr("d")) << "exactly over the contour";
    EXPECT_EQ(wire[0]->attr("stroke"), "#00FFFF") << "in its layer's colour";
    EXPECT_LT(wire[0]->number("stroke-width"), baseStroke(root));
    EXPECT_GT(wire[0]->number("stroke-width"), 0.0);
    // Two numbers, a dash and a gap; with a gap of 0 the line would look solid.
    const PathData dashes = parsePath(wire[0]->attr("stroke-dasharray"));
    ASSERT_EQ(dashes.numbers.size(), 2u) << wire[0]->attr("stroke-dasharray");
    EXPECT_GT(dashes.numbers[1], 0.0);
}

TEST_F(SvgWirePathTest, OtherPolylinesAndHiddenPathsGetNoMarks) {
    const std::vector<Vertex> v = {{0, 0}, {10, 0}, {10, 5, 0.3}, {0, 5}};
    const std::string plain = append(polyline(v), "CONTOUR");
    AcDbPolyline* other = polyline(v);
    // Data of another application must not turn a polyline into a wire path, even though it holds
    // the same digit string.
    setData(other, acutBuildList(1001, "PUNCH", 1000, "0", 0));
    const std::string punched = append(other, "CONTOUR");
    addWirePath({{50, 50}, {60, 50}}, "0", false, "OFF");
    const Node root = draw();
    EXPECT_TRUE(find(root, [](const Node& n) { return !n.attr("class").empty(); }).empty()) << svg;
    for (const std::string& h : {plain, punched}) {
        const auto drawn = find(root, [&](const Node& n) { return n.attr("data-handle") == h; });
        ASSERT_EQ(drawn.size(), 1u) << h;
        EXPECT_EQ(drawn[0]->name, "path");
    }
    // The visible shapes are 10 wide, plus a margin of 0.5 on both sides. The hidden path reaches
    // x = 60 and would make the view far wider.
    EXPECT_NEAR(viewWidth(root), 11.0, 1e-9) << "the hidden path does not widen the view";
}

// The oil hole as the plug-in cuts it: two arcs through vertex 1 (the apex), 1.2 wide, 0.4 high.
std::vector<Vertex> oilHolePath() {
    // The radius of an arc from its width and height: (0.36 + 0.16) / 0.8 = 0.65.
    const double w = 1.2, h = 0.4, r = (w * w / 4 + h * h) / (2 * h);
    // The hole's full arc turns 2 atan2(0.6, 0.25), about 134.8 degrees. The apex cuts it in two,
    // and a quarter of one half, 16.8 degrees, gives a bulge of about 0.303.
    const double half = std::tan(2 * std::atan2(w / 2, r - h) / 8);
    // Vertex 0 is the threading point. The path meets the apex at vertex 1, takes the left half of
    // the hole, goes round the contour and returns by the right half.
    return {{60, 40}, {60, 52.4, half}, {59.4, 52}, {40, 52}, {40, 28}, {80, 28}, {80, 52}, {60.6, 52, half},
            {60, 52.4}};
}

TEST_F(SvgWirePathTest, OilHoleIsDrawnBoldAndRingedAtTheScaleOfThePlate) {
    const std::string handle = addWirePath(oilHolePath(), "1", false, "WIRE", {}, 0.4);
    // The plate makes the view much wider than the hole, which is what would make an unmarked hole
    // hard to see.
    append(polyline({{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true), "CONTOUR");  // the plate
    const Node root = draw();
    const Node* group = wirePath(root, handle);
    ASSERT_NE(group, nullptr);
    const double view = viewWidth(root);

    const auto ring = kidsOf(*group, "oil-hole");
    ASSERT_EQ(ring.size(), 1u) << svg;
    EXPECT_NEAR(ring[0]->number("cx"), 60, 1e-9);
    EXPECT_NEAR(-ring[0]->number("cy"), 52.4, 1e-9);
    // At 1000 px across, at least 10 px: it shows at the scale of the plate, and holds the hole.
    EXPECT_GE(ring[0]->number("r"), view * 0.01);
    // Half the hole's width of 1.2, so the ring does not cut through it.
    EXPECT_GE(ring[0]->number("r"), 0.6);

    const auto oil = kidsOf(*group, "oil");
    ASSERT_EQ(oil.size(), 1u);
    const PathData d = parsePath(oil[0]->attr("d"));
    EXPECT_EQ(d.commands, "MAMA") << oil[0]->attr("d");
    // Two arcs, each a move with 2 numbers and an arc command with 7. The end points are therefore
    // at 7 and 8 and at 16 and 17.
    ASSERT_EQ(d.numbers.size(), 18u);
    EXPECT_NEAR(d.numbers[7], 59.4, 1e-9);  // the first arc ends at the contour
    EXPECT_NEAR(d.numbers[16], 60, 1e-9);   // and the last comes back to the apex
    EXPECT_NEAR(-d.numbers[17], 52.4, 1e-9);
    EXPECT_GT(oil[0]->number("stroke-width"), baseStroke(root)) << "bolder than the contour";
    const auto titles = find(*group, [](const Node& n) { return n.name == "title"; });
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NE(titles[0]->text.find("oil hole 0.4"), std::string::npos) << titles[0]->text;
}

TEST_F(SvgWirePathTest, EntryWithoutOilHoleHasNoOilMarks) {
    // Height 0 is the plug-in's mark of an entry at a contour vertex; no data at all, mode 0.
    const std::string flat = addWirePath({{5, 2}, {5, 0}, {0, 0}, {0, 10}, {10, 10}, {5, 0}}, "0", false, "WIRE", {}, 0.0);
    // The default height of -1 leaves the oil data out altogether, the other way a path can have
    // no hole.
    const std::string none = addWirePath({{25, 2}, {25, 0}, {20, 0}, {20, 10}, {30, 10}, {25, 0}}, "0");
    const Node root = draw();
    for (const std::string& h : {flat, none}) {
        const Node* group = wirePath(root, h);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(kidsOf(*group, "oil-hole").empty()) << h;
        EXPECT_TRUE(kidsOf(*group, "oil").empty()) << h;
    }
}

TEST_F(SvgWirePathTest, MarksAreSizedByTheDrawingAtAnyScale) {
    struct Look {
        // Sizes as shares of the view width, so they can be compared between scales.
        double arrow, thread, dash;
        std::size_t arrows;
    };
    std::vector<Look> looks;
    for (double scale : {1.0, 1000.0}) {
        // Replaces the drawing made by SetUp, and its layers with it, so WIRE has to be added
        // again.
        db = std::make_unique<AcDbDatabase>(true);
        addLayer("WIRE", 4, false);
        std::vector<Vertex> v = oilHolePath();
        for (Vertex& p : v) p.x *= scale, p.y *= scale;
        // The height in the data grows with the geometry; otherwise the two drawings would not be
        // the same shape.
        const std::string handle = addWirePath(v, "1", false, "WIRE", {}, 0.4 * scale);
        const Node root = draw();
        const Node* group = wirePath(root, handle);
        ASSERT_NE(group, nullptr);
        const double view = viewWidth(root);
        const auto arrows = kidsOf(*group, "arrow");
        ASSERT_FALSE(arrows.empty());
        looks.push_back({arrowheadOf(*arrows[0]).size / view, kidsOf(*group, "thread").at(0)->number("r") / view,
                         parsePath(kidsOf(*group, "wire").at(0)->attr("stroke-dasharray")).numbers.at(0) / view,
                         arrows.size()});
    }
    EXPECT_NEAR(looks[0].arrow, looks[1].arrow, 1e-9);
    EXPECT_NEAR(looks[0].thread, looks[1].thread, 1e-9);
    EXPECT_NEAR(looks[0].dash, looks[1].dash, 1e-9);
    // Spacing has to follow the view as well, or the larger drawing would carry a different number
    // of arrowheads.
    EXPECT_EQ(looks[0].arrows, looks[1].arrows);
    // Readable at the 1000 px width: an arrowhead of some 10 px or more, not a blot.
    EXPECT_GE(looks[0].arrow, 0.01);
    EXPECT_LE(looks[0].arrow, 0.05);
}

TEST_F(SvgWirePathTest, PathTooSmallForTheDrawingStillShowsItsDirection) {
    append(polyline({{0, 0}, {500, 0}, {500, 300}, {0, 300}}, true), "CONTOUR");
    // A 1 mm hole on a 500 mm plate.
    const std::vector<Vertex> hole = {{100, 100.2}, {100, 100.5, 1.0}, {100, 99.5, 1.0}, {100, 100.5}};
    const std::string handle = addWirePath(hole, "1");
    const Node root = draw();
    const Node* group = wirePath(root, handle);
    ASSERT_NE(group, nullptr);
    const auto arrows = kidsOf(*group, "arrow");
    ASSERT_FALSE(arrows.empty()) << svg;
    const std::vector<Segment> segments = segmentsOf(hole, false);
    for (const Node* node : arrows) {
        const Arrowhead a = arrowheadOf(*node);
        // The view is about 550 wide, so an arrowhead of even 1% of it would be 5.5 and bury a
        // hole 1 across; here the size must yield to the path.
        EXPECT_LE(a.size, 1.0) << "no bigger than the hole";
        bool on = false;
        // Does not stop at the first match: a point near a joint can lie on two segments, and the
        // arrowhead must then agree with both.
        for (const Segment& s : segments)
            if (s.holds(a.middle, 1e-6)) {
                on = true;
                EXPECT_GT(dot(a.direction, s.along(a.middle)), 1 - 1e-9) << node->attr("d");
            }
        EXPECT_TRUE(on) << node->attr("d");
    }
}

TEST_F(SvgWirePathTest, PlainSvgThatAnotherXmlParserReads) {
    if (std::string(KV_PYTHON3).empty()) GTEST_SKIP() << "no python3";
    addWirePath(oilHolePath(), "1", false, "WIRE", {}, 0.4);
    // The ampersand and angle brackets make the outside parser fail if the writer does not escape
    // them.
    append(new AcDbText(AcGePoint3d(0, 0, 0), "R&D <plate>", AcDbObjectId::kNull, 2.5), "CONTOUR");
    kvtest::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(cadhost::writeSvg(db.get(), (dir / "plate.svg").string(), error)) << error;
    // ElementTree puts the namespace into the tag name, so the first assertion checks both. The
    // others refuse scripts, event handlers and links, and the last makes sure the marks were
    // really in the file.
    const std::string check =
        "import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == '{http://www.w3.org/2000/svg}svg', root.tag\n"
        "for e in root.iter():\n"
        "    assert not e.tag.endswith('}script'), e.tag\n"
        "    assert not [k for k in e.attrib if k.lower().startswith('on') or 'href' in k], e.attrib\n"
        "assert any(e.get('class') == 'arrow' for e in root.iter())\n";
    kvtest::spit(dir / "check.py", check);
    const std::string cmd = kvtest::shellQuote(KV_PYTHON3) + " " + kvtest::shellQuote((dir / "check.py").string()) +
                            " " + kvtest::shellQuote((dir / "plate.svg").string()) + " 2>&1";
    // A parse error or failed assertion ends Python with a status other than 0; its traceback goes
    // to the test's own output.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << kvtest::slurp(dir / "plate.svg");
}

}  // namespace

// A drawing as plain records, between the tag level and the database: what the reader
// understood of a file, and what the writers format. Only what is kept as read (dxf/kept.h)
// knows object ids.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "dxf/kept.h"
#include "host/plot.h"

namespace cadhost::dxf {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

// One item of extended data (groups 1000-1071). Points keep their first code (1010..1013),
// 1004 keeps its bytes, 1002 keeps "{" or "}".
struct XItem {
    short code = 0;
    std::string text;     // 1000-1009
    Vec3 point;           // 1010-1013
    double real = 0;      // 1040-1042
    std::int32_t integer = 0;  // 1070, 1071
    bool operator==(const XItem&) const = default;
};

struct XApp {
    std::string name;
    std::vector<XItem> items;
    bool operator==(const XApp&) const = default;
};

// Colour 256 is BYLAYER, 0 BYBLOCK.
struct Common {
    std::uint64_t handle = 0;
    std::string layer = "0";
    std::string linetype;  // empty: BYLAYER
    int color = 256;
    std::vector<XApp> xdata;
    int line = 0;  // where the entity began in the file
};

struct Line {
    Vec3 start, end;
    Vec3 normal{0, 0, 1};
    double thickness = 0;
};
struct Circle {
    Vec3 center;
    double radius = 0;
    Vec3 normal{0, 0, 1};
    double thickness = 0;
};
struct Arc {
    Vec3 center;
    double radius = 0;
    double startAngle = 0, endAngle = 0;  // degrees in the file, radians here
    Vec3 normal{0, 0, 1};
    double thickness = 0;
};
struct PointEnt {
    Vec3 position;
    Vec3 normal{0, 0, 1};
    double thickness = 0;
};
struct LwVertex {
    double x = 0, y = 0;
    double startWidth = 0, endWidth = 0;
    double bulge = 0;
    bool operator==(const LwVertex&) const = default;
};
struct LwPolyline {
    std::vector<LwVertex> vertices;
    bool closed = false;
    bool plinegen = false;
    double elevation = 0;
    double constantWidth = 0;
    double thickness = 0;
    Vec3 normal{0, 0, 1};
};
struct PolyVertex {
    Vec3 position;
    double startWidth = 0, endWidth = 0;
    double bulge = 0;
    int flags = 0;
    std::uint64_t handle = 0;
};
// POLYLINE with its VERTEX entities: a 2-D polyline, or a 3-D one when flag 8 is set.
struct Polyline {
    std::vector<PolyVertex> vertices;
    int flags = 0;
    double elevation = 0;
    double startWidth = 0, endWidth = 0;
    int curveType = 0;  // group 75
    Vec3 normal{0, 0, 1};
    std::uint64_t seqendHandle = 0;
    bool is3d() const { return (flags & 8) != 0; }
    bool closed() const { return (flags & 1) != 0; }
};
struct Ellipse {
    Vec3 center;
    Vec3 majorAxis{1, 0, 0};
    Vec3 normal{0, 0, 1};
    double ratio = 1;
    double startParam = 0, endParam = 6.283185307179586;
};
struct Spline {
    int flags = 0;
    int degree = 3;
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Vec3> controlPoints;
    std::vector<Vec3> fitPoints;
    std::optional<Vec3> startTangent, endTangent;
    double knotTolerance = 1e-10, controlTolerance = 1e-10, fitTolerance = 1e-10;
    Vec3 normal{0, 0, 1};
};
struct Text {
    Vec3 position;
    Vec3 alignPoint;
    bool hasAlignPoint = false;
    double height = 1;
    std::string value;
    double rotation = 0;  // radians
    double widthFactor = 1;
    double oblique = 0;  // radians
    std::string style = "Standard";
    int hAlign = 0, vAlign = 0;
    int generation = 0;
    Vec3 normal{0, 0, 1};
    double thickness = 0;
};
struct MText {
    Vec3 position;
    double height = 1;
    double width = 0;
    int attachment = 1;
    int drawingDirection = 1;
    std::string value;
    std::string style = "Standard";
    Vec3 direction{1, 0, 0};
    double rotation = 0;  // radians, used when no direction was given
    bool hasDirection = false;
    double lineSpacing = 1;
    Vec3 normal{0, 0, 1};
};
struct Insert {
    std::string block;
    Vec3 position;
    Vec3 scale{1, 1, 1};
    double rotation = 0;  // radians
    Vec3 normal{0, 0, 1};
    // The ATTRIBs and SEQEND that follow it, as read; null when it has none.
    std::shared_ptr<const std::vector<RawObject>> attributes;
};
// An entity kept as read (see cadhost::KeptEntity): parts[0] is the entity.
struct Unmodelled {
    std::shared_ptr<const std::vector<RawObject>> parts;
};

using Geometry = std::variant<Line, Circle, Arc, PointEnt, LwPolyline, Polyline, Ellipse, Spline, Text, MText, Insert,
                              Unmodelled>;

struct Entity {
    Common common;
    Geometry geometry;
};

// Entities as read, in order. Each is its own allocation, so a list that is built once and read
// once can be freed from its front as it is read, and growing it never moves what it holds.
using EntityList = std::deque<Entity>;

// What the writer must know of entities before it writes the first: the handles they hold and
// the table records they name.
struct EntityFacts {
    std::uint64_t highestHandle = 0;
    std::uint64_t unhandled = 0;  // handles to give out as they are written
    std::size_t textSize = 0;     // about the size of their text
    std::vector<std::string> layers, linetypes, apps, styles;  // each name once, in order met
    void add(const Entity& e);

private:
    std::unordered_set<std::string> mLayersSeen, mLinetypesSeen, mAppsSeen, mStylesSeen;
};

struct LayerRec {
    std::string name;
    std::uint64_t handle = 0;
    int color = 7;  // negative: layer off
    std::string linetype = "Continuous";
    int flags = 0;  // 1 frozen, 4 locked
    bool plot = true;
    int lineWeight = -3;
};

struct LinetypeRec {
    std::string name;
    std::uint64_t handle = 0;
    std::string description;
    double patternLength = 0;
    std::vector<double> dashes;
    int flags = 0;
};

struct AppIdRec {
    std::string name;
    std::uint64_t handle = 0;
    int flags = 0;
};

struct StyleRec {
    std::string name;
    std::uint64_t handle = 0;
    std::string font = "txt";
    double height = 0;
    double widthFactor = 1;
    int flags = 0;
};

struct BlockRec {
    std::string name;
    std::uint64_t handle = 0;        // handle of the block table record
    std::uint64_t beginHandle = 0;   // BLOCK entity
    std::uint64_t endHandle = 0;     // ENDBLK entity
    std::string layer = "0";
    Vec3 base;
    int flags = 0;
    EntityList entities;
};

// A group (AcDbGroup); its name is its key in the ACAD_GROUP dictionary.
struct GroupRec {
    std::uint64_t handle = 0;
    std::string name;
    std::string description;
    bool selectable = true;
    std::vector<std::uint64_t> members;
    int line = 0;
};

struct Header {
    std::string acadver;  // as read; the writers set their own
    std::string clayer = "0";
    std::optional<Vec3> extmin, extmax, insbase;
    std::uint64_t handseed = 0;
    int lineNo = 0;
};

struct Drawing {
    Header header;
    std::vector<LayerRec> layers;
    std::vector<LinetypeRec> linetypes;
    std::vector<AppIdRec> appids;
    std::vector<StyleRec> styles;
    std::vector<BlockRec> blocks;      // neither model nor paper space
    EntityList modelSpace;
    // More model-space entities, after those of modelSpace, made one at a time each time the
    // drawing is walked (a database being written); empty when there are none.
    std::function<void(const std::function<void(const Entity&)>&)> modelSource;
    // modelSource's entities, gathered by the walk that made the source.
    std::shared_ptr<const EntityFacts> modelSourceFacts;
    EntityList paperSpace;  // of *Paper_Space
    std::uint64_t modelSpaceHandle = 0;  // block table record of *Model_Space, 0 when unknown
    std::uint64_t paperSpaceHandle = 0;
    std::vector<GroupRec> groups;
    // The rest of the file as read; null for a drawing made here.
    std::shared_ptr<const KeptDrawing> kept;
    // Kept objects not to write: their owner is gone.
    std::unordered_set<std::uint64_t> orphans;
    // What the file holds that a save cannot carry, counted by type, so the user can be told.
    std::map<std::string, int> dropped;
    // The Model layout's page setup when the database made its layouts (plot/layout_dxf.h); else
    // the kept LAYOUT objects are written as read.
    std::optional<AcDbPlotSettings::Values> modelLayout;
};

struct ParseOptions {
    // Plain 2-D POLYLINEs of files older than the lightweight polyline are read as one.
    bool convertOldPolylines = true;
    // Told, between entities, how many bytes of the data are read: the file's text before that
    // point is not needed again, so a mapped file can give its pages back.
    std::function<void(std::size_t)> consumed;
};

// Parses a whole ASCII DXF file. Throws ParseFailure on anything it cannot read.
Drawing parseDrawing(std::string_view data, const ParseOptions& options = {});

enum class Format { R12, R2000 };
struct WriteOptions {
    Format format = Format::R2000;
    int precision = 0;  // significant digits of reals, 0 = shortest exact form
};
// Formats a drawing; handles of 0 in the records are given new ones above every handle used.
// `notWritten` (when given) names what the format cannot hold ("2 HATCH, 1 GROUP").
std::string writeDrawing(const Drawing& drawing, const WriteOptions& options, std::string* notWritten = nullptr);
// The same text handed to `sink` in pieces of about a megabyte, so that it is never whole in
// memory. False when it holds text outside ASCII: that needs the code page of the whole text,
// so what the sink got is of no use and writeDrawing must make the file instead.
bool streamDrawing(const Drawing& drawing, const WriteOptions& options, const std::function<void(std::string_view)>& sink,
                   std::string* notWritten = nullptr);

constexpr double kPi = 3.14159265358979323846;

}  // namespace cadhost::dxf

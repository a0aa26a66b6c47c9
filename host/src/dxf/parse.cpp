// Sections, tables, blocks and entities of an ASCII DXF file into plain records.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "dxf/records.h"
#include "dxf/tags.h"
#include "dxf/text.h"

namespace cadhost::dxf {

namespace {

// Angles in groups 50 and 51 are read in degrees and stored in radians: 90 becomes 90 * kPi / 180,
// which is kPi / 2.
constexpr double kDegToRad = kPi / 180.0;

// Being noreturn lets callers end a path with fail and no return value, as the hex digit lambda in
// readXData does. The line passed is the one the message is about, which need not be where reading
// stopped.
[[noreturn]] void fail(int line, std::string message) { throw ParseFailure{line, std::move(message)}; }

// The lengths are compared first because std::equal walks b as far as a reaches. The casts to
// unsigned char are needed because std::tolower is undefined for negative char values, which the
// bytes of non-ASCII text can be.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

bool istartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// Where each handle was first seen. Files number their objects from 1 with few gaps: handles
// up to about twice the count are kept by index, the rest in a map.
class HandleLines {
public:
    // The line where `h` was seen before; otherwise 0, and `h` is noted as seen at `line`.
    int note(std::uint64_t h, int line) {
        // The count is raised before the limit is worked out, so the very first handle is measured
        // against 2 * 1 + 4096 = 4098: handle 4097 still goes into the vector, 4098 into the map.
        ++mCount;
        if (h < mDense.size() && mDense[h] != 0) return mDense[h] - 1;
        // The map is searched even for a handle the vector now covers: it may have been put there
        // while the limit was lower, and the vector, grown past it since, shows 0 for it. Without
        // this its second use would go unnoticed.
        if (!mSparse.empty())
            if (auto it = mSparse.find(h); it != mSparse.end()) return it->second;
        // Growing only for handles near the count bounds the memory: a single huge handle such as
        // FFFFFFFF goes to the map instead of claiming gigabytes.
        if (h >= mDense.size() && h < 2 * mCount + 4096) mDense.resize(h + 1, 0);
        if (h < mDense.size()) mDense[h] = line + 1;
        else mSparse.emplace(h, line);
        return 0;
    }

private:
    std::vector<int> mDense;  // line + 1, 0 for none
    std::unordered_map<std::uint64_t, int> mSparse;
    std::uint64_t mCount = 0;
};

// Entity or table-entry body: the tags between its 0 tag and the next one.
struct Body {
    Tag head;
    std::vector<Tag> tags;
};

// Reads the input once from front to back. run() hands each section to its method; these fill
// mDrawing with the records the host models, while mKept takes tags as read. Earlier sections
// steer later ones: the header decides mOldFile, and the tables supply the block record and space
// handles. run() moves both results out, so a Parser serves for one run.
class Parser {
public:
    Parser(std::string_view data, const ParseOptions& options) : mReader(data), mOptions(options) {}

    Drawing run();

private:
    // Reads the tags up to (not including) the next group 0.
    void readBody(const Tag& head, Body& body);
    Tag expectTag(const char* context);

    void header(const Tag& section);
    void tables(const Tag& section);
    void blocks(const Tag& section);
    void entities(const Tag& section);
    void objects(const Tag& section);
    // Reads a section as objects of tags up to its ENDSEC.
    void rawSection(const Tag& section, std::vector<RawObject>& out);

    // Reads entities until a 0 tag named `end`; returns that tag. Paper-space entities go to
    // `paper` when given; `keepAll` keeps every entity as read (a layout's block).
    Tag entityList(EntityList& out, std::string_view end, const Tag& opener, EntityList* paper = nullptr,
                   bool keepAll = false);
    // The entity as a record of its class, or kept as read (then Unmodelled).
    void entity(Body& body, Entity& out, bool keepAll);
    void entityBody(Body& body, Entity& out);
    // Keeps the entity of `body` as read, with what follows it (VERTEX, ATTRIB, SEQEND).
    void keepEntity(const Body& body, Entity& out);
    void polylineVertices(Polyline& pl, const Tag& opener);
    // The ATTRIBs and SEQEND after an INSERT, when there are any.
    void followers(std::vector<RawObject>& parts, std::string_view type, const Tag& opener);

    void common(const Tag& t, Common& c, std::size_t& i, const std::vector<Tag>& tags);
    void noteHandle(std::uint64_t h, int line);
    RawObject raw(const Body& body) const;

    TagReader mReader;
    ParseOptions mOptions;
    static constexpr std::size_t kReportEvery = 1 << 20;
    std::size_t mReported = 0;
    Drawing mDrawing;
    std::shared_ptr<KeptDrawing> mKept = std::make_shared<KeptDrawing>();
    // Set by entityBody for the entity just read and looked at by entityList right after, since an
    // entity is made before its space is known.
    bool mLastPaperSpace = false;
    // Each readBody into it replaces the tags, so code that goes on to read following records must
    // first take what it still needs from the current one.
    Body mBody;  // reused to spare allocations
    HandleLines mHandles;
    std::uint64_t mHighest = 0;
    // Filled while the tables are read and looked up by blocks() to give each block its handle.
    std::unordered_map<std::string, std::uint64_t> mBlockRecords;  // upper-cased name -> handle
    // Decided at the end of header(); entityBody needs it to choose whether a plain POLYLINE
    // becomes a lightweight one.
    bool mOldFile = false;
};

// Copies each tag with its code and untrimmed value, so the object no longer depends on the body,
// which the next readBody overwrites.
RawObject Parser::raw(const Body& body) const {
    RawObject r;
    r.type = std::string(body.head.trimmed());
    r.tags.reserve(body.tags.size());
    for (const Tag& g : body.tags) r.tags.push_back({g.code, std::string(g.value)});
    return r;
}

// For places where one more tag has to come: an end of file becomes an error that names the place,
// so callers need no check of their own.
Tag Parser::expectTag(const char* context) {
    Tag t;
    if (!mReader.next(t)) fail(mReader.lineCount(), std::string("file ends ") + context + " (truncated?)");
    return t;
}

// Pushes the closing group 0 back, so that the caller's loop meets it as the head of the next
// record. A body must be followed by some group 0, at least 0 EOF; running out of tags is
// therefore an error, reported with the line where the record began.
void Parser::readBody(const Tag& head, Body& body) {
    body.head = head;
    body.tags.clear();
    Tag t;
    for (;;) {
        if (!mReader.next(t)) fail(mReader.lineCount(), "file ends inside " + std::string(head.trimmed()) + " begun at line " + std::to_string(head.line) + " (truncated?)");
        if (t.code == 0) {
            mReader.pushBack(t);
            return;
        }
        body.tags.push_back(t);
    }
}

// Handles that come through here must be unique across the file, whatever kind of object has them.
// 0 stands for no handle and may come any number of times. A record must be noted just once, since
// a second note of the same handle fails as a duplicate.
void Parser::noteHandle(std::uint64_t h, int line) {
    if (h == 0) return;
    mHighest = std::max(mHighest, h);
    if (const int first = mHandles.note(h, line))
        fail(line, "handle " + formatHandle(h) + " is used twice (first at line " + std::to_string(first) + ")");
}

Drawing Parser::run() {
    Tag t;
    bool any = false;
    try {
        // A look at the first tag before anything else, so that a reader error there is reported
        // as not being a DXF file rather than as a bad tag.
        mReader.peek(t);
    } catch (const ParseFailure& f) {
        fail(f.line, "not a DXF file: " + f.message);
    }
    for (;;) {
        // The loop ends normally only through 0 EOF. Input that runs out before its first section
        // is called empty, a later end truncated.
        if (!mReader.next(t)) {
            if (!any) fail(1, "file is empty");
            fail(mReader.lineCount(), "file ends without 0 EOF (truncated?)");
        }
        if (t.is(0, "EOF")) break;
        if (!t.is(0, "SECTION")) {
            if (!any) fail(t.line, "not a DXF file: expected 0 SECTION, found group " + std::to_string(t.code) + " '" + std::string(t.trimmed().substr(0, 40)) + "'");
            fail(t.line, "expected 0 SECTION or 0 EOF, found group " + std::to_string(t.code) + " '" + std::string(t.trimmed().substr(0, 40)) + "'");
        }
        any = true;
        // The section methods are given the 0 SECTION tag, not this name, because messages about
        // an unfinished section cite the line where it began.
        Tag name = expectTag("after SECTION");
        if (name.code != 2) fail(name.line, "SECTION needs its name in group 2");
        std::string_view n = name.trimmed();
        if (n == "HEADER") header(t);
        else if (n == "TABLES") tables(t);
        else if (n == "BLOCKS") blocks(t);
        else if (n == "ENTITIES") entities(t);
        else if (n == "OBJECTS") objects(t);
        else if (n == "CLASSES") rawSection(t, mKept->classes);
        else rawSection(t, mKept->sections.emplace_back(std::string(n), std::vector<RawObject>{}).second);
    }
    // $HANDSEED is the next free handle, so the highest one in use is taken as one less: a seed of
    // 0x200 gives 0x1FF, and the greater of that and the highest handle read wins. A seed of 0
    // counts as absent, since subtracting from it would wrap the unsigned value round.
    mKept->highestHandle = std::max(mHighest, mDrawing.header.handseed > 0 ? mDrawing.header.handseed - 1 : 0);
    mDrawing.kept = std::move(mKept);
    // mDrawing is a member, which a plain return would copy; the move leaves it emptied.
    return std::move(mDrawing);
}

// Appends to out, so a section that occurs twice adds to what the first one left there. Handles
// are noted here too, which makes them unique against those of entities and table records.
void Parser::rawSection(const Tag& section, std::vector<RawObject>& out) {
    Tag t;
    for (;;) {
        if (!mReader.next(t)) fail(mReader.lineCount(), "file ends inside the section begun at line " + std::to_string(section.line) + " (truncated?)");
        if (t.is(0, "ENDSEC")) return;
        // readBody hands back each group 0 it meets, so a missing ENDSEC shows here as the next
        // SECTION or as EOF.
        if (t.is(0, "EOF") || t.is(0, "SECTION")) fail(t.line, "section begun at line " + std::to_string(section.line) + " has no ENDSEC");
        if (t.code != 0) {
            // Tags before any object (a preview image) belong to an object without a type.
            if (out.empty()) out.push_back({});
            out.back().tags.push_back({t.code, std::string(t.value)});
            continue;
        }
        readBody(t, mBody);
        out.push_back(raw(mBody));
        noteHandle(out.back().handle(), t.line);
    }
}

// Groups are the host's own objects; the rest of the section stays as read. A group's name is
// its key in the ACAD_GROUP dictionary of the root dictionary.
void Parser::objects(const Tag& section) {
    std::vector<RawObject>& objects = mKept->objects;
    // The list may already hold objects of an earlier OBJECTS section; only those from this index
    // on are looked at below.
    const std::size_t first = objects.size();
    rawSection(section, objects);
    if (objects.size() == first) return;
    std::unordered_map<std::uint64_t, std::string> names;
    std::uint64_t groupDictionary = 0;
    // The first object of the section is taken as the root dictionary. Its ACAD_GROUP entry leads
    // to a second dictionary, whose entries are turned round into a map from group handle to name.
    // Without that entry groupDictionary stays 0 and the search is skipped.
    for (const auto& [name, handle] : dictionaryEntries(objects[first]))
        if (name == "ACAD_GROUP") groupDictionary = handle;
    for (std::size_t i = first; i < objects.size() && groupDictionary != 0; ++i)
        if (objects[i].type == "DICTIONARY" && objects[i].handle() == groupDictionary)
            for (auto& [name, handle] : dictionaryEntries(objects[i])) names.emplace(handle, name);
    for (std::size_t i = first; i < objects.size(); ++i) {
        const RawObject& o = objects[i];
        if (o.type != "GROUP") continue;
        GroupRec g;
        g.handle = o.handle();
        if (auto it = names.find(g.handle); it != names.end()) g.name = it->second;
        bool inGroup = false;
        for (const RawTag& t : o.tags) {
            // A 102 whose value starts with { opens an application group and any other 102 ends
            // it. What lies between belongs to the application, so a 340 there must not be taken
            // for a member.
            if (t.code == 102) inGroup = !t.value.empty() && t.value[0] == '{';
            if (inGroup) continue;
            // For group 71, blanks and zeros alone mean not selectable: "     0" gives false and "
            // 1" gives true.
            if (t.code == 300) g.description = t.value;
            else if (t.code == 71) g.selectable = t.value.find_first_not_of(" 0") != std::string::npos;
            else if (t.code == 340) {
                if (std::uint64_t h = parseHandle(t.value)) g.members.push_back(h);
            }
        }
        // A group without a handle becomes no record, but its tags stay among the kept objects.
        if (g.handle != 0) mDrawing.groups.push_back(std::move(g));
    }
}

// ---------------------------------------------------------------------------------------------
// HEADER

void Parser::header(const Tag& section) {
    Header& h = mDrawing.header;
    h.lineNo = section.line;
    Tag t;
    std::string var;
    // Where the coordinate groups 10, 20 and 30 go, or null while the current variable is none of
    // the three points picked out here. It is cleared at each group 9; otherwise the coordinates
    // of a later variable would overwrite the last point.
    Vec3* point = nullptr;
    for (;;) {
        t = expectTag("inside the HEADER section");
        if (t.code == 0) {
            if (t.trimmed() == "ENDSEC") break;
            fail(t.line, "HEADER section has no ENDSEC");
        }
        if (t.code == 9) {
            var = std::string(t.trimmed());
            mKept->header.push_back({var, {}});
            point = nullptr;
            if (var == "$EXTMIN") point = &h.extmin.emplace();
            else if (var == "$EXTMAX") point = &h.extmax.emplace();
            else if (var == "$INSBASE") point = &h.insbase.emplace();
            continue;
        }
        // Each value is also kept raw under its variable, whether or not it is picked out below.
        if (!mKept->header.empty()) mKept->header.back().tags.push_back({t.code, std::string(t.value)});
        if (var == "$ACADVER" && t.code == 1) h.acadver = std::string(t.trimmed());
        else if (var == "$CLAYER" && t.code == 8) h.clayer = std::string(t.value);
        else if (var == "$HANDSEED" && t.code == 5) h.handseed = t.toHandle();
        else if (point && t.code == 10) point->x = t.toDouble();
        else if (point && t.code == 20) point->y = t.toDouble();
        else if (point && t.code == 30) point->z = t.toDouble();
    }
    // Before R14 (AC1014) there was no lightweight polyline.
    mOldFile = !h.acadver.empty() && h.acadver < "AC1014";
    // The comparison above goes character by character, which orders version strings of equal
    // length: "AC1009" is less than "AC1014". A header without $ACADVER counts as old too.
    if (h.acadver.empty()) mOldFile = true;
}

// ---------------------------------------------------------------------------------------------
// TABLES

void Parser::tables(const Tag& section) {
    Tag t;
    for (;;) {
        t = expectTag("inside the TABLES section");
        if (t.is(0, "ENDSEC")) return;
        if (!t.is(0, "TABLE")) fail(t.line, "expected 0 TABLE in the TABLES section, found group " + std::to_string(t.code) + " '" + std::string(t.trimmed().substr(0, 40)) + "'");
        // mBody serves the TABLE head first and then each of its records, so the name and the kept
        // head are taken before the inner loop starts.
        readBody(t, mBody);
        std::string table;
        for (const Tag& g : mBody.tags)
            if (g.code == 2) { table = std::string(g.trimmed()); break; }
        if (table.empty()) fail(t.line, "TABLE needs its name in group 2");
        KeptTable& kept = mKept->tables.emplace_back();
        kept.name = table;
        kept.head = raw(mBody);
        noteHandle(kept.head.handle(), t.line);
        for (;;) {
            Tag e = expectTag("inside a TABLE");
            if (e.is(0, "ENDTAB")) break;
            // Without this test a missing ENDTAB would let the next table's head pass for one more
            // record of this table.
            if (e.is(0, "ENDSEC") || e.is(0, "EOF") || e.is(0, "TABLE")) fail(e.line, "TABLE " + table + " begun at line " + std::to_string(t.line) + " has no ENDTAB");
            readBody(e, mBody);
            // Kept whatever the type, so that records with no branch below can still be written
            // back.
            kept.records.push_back(raw(mBody));
            std::string type(e.trimmed());
            std::string name;
            std::uint64_t handle = 0;
            int flags = 0;
            // The groups that record types share are collected first. A DIMSTYLE has its handle in
            // group 105 and the others in group 5, so each type listens to only one of the two.
            for (const Tag& g : mBody.tags) {
                if (g.code == 2) name = std::string(g.value);
                else if ((g.code == 5 && type != "DIMSTYLE") || (g.code == 105 && type == "DIMSTYLE")) handle = g.toHandle();
                else if (g.code == 70) flags = static_cast<int>(g.toInt());
                else if (g.code == 1001) break;
            }
            if (type == "LAYER") {
                if (name.empty()) fail(e.line, "LAYER without a name (group 2)");
                LayerRec r;
                r.name = name;
                r.handle = handle;
                r.flags = flags;
                for (const Tag& g : mBody.tags) {
                    // A layer colour goes in with its sign; the 0 to 256 range that checkEntity
                    // demands is for entities only.
                    if (g.code == 62) r.color = static_cast<int>(g.toInt());
                    else if (g.code == 6) r.linetype = std::string(g.value);
                    else if (g.code == 290) r.plot = g.toInt() != 0;
                    else if (g.code == 370) r.lineWeight = static_cast<int>(g.toInt());
                    else if (g.code == 1001) break;
                }
                mDrawing.layers.push_back(std::move(r));
            } else if (type == "LTYPE") {
                if (name.empty()) fail(e.line, "LTYPE without a name (group 2)");
                LinetypeRec r;
                r.name = name;
                r.handle = handle;
                r.flags = flags;
                // -1 means that no group 73 was seen, and then nothing is compared. Otherwise the
                // count must equal the number of 49 groups: a 73 of 4 followed by three dashes
                // fails, at the line of the 73.
                int declared = -1, declaredLine = e.line;
                for (const Tag& g : mBody.tags) {
                    if (g.code == 3) r.description = std::string(g.value);
                    else if (g.code == 40) r.patternLength = g.toDouble();
                    else if (g.code == 73) { declared = static_cast<int>(g.toInt()); declaredLine = g.line; }
                    else if (g.code == 49) r.dashes.push_back(g.toDouble());
                    else if (g.code == 1001) break;
                }
                if (declared >= 0 && declared != static_cast<int>(r.dashes.size()))
                    fail(declaredLine, "LTYPE " + name + " declares " + std::to_string(declared) + " dashes (group 73) but has " + std::to_string(r.dashes.size()));
                mDrawing.linetypes.push_back(std::move(r));
            } else if (type == "APPID") {
                if (name.empty()) fail(e.line, "APPID without a name (group 2)");
                mDrawing.appids.push_back({name, handle, flags});
            } else if (type == "STYLE") {
                StyleRec r;
                r.name = name;
                r.handle = handle;
                r.flags = flags;
                for (const Tag& g : mBody.tags) {
                    if (g.code == 3) r.font = std::string(g.value);
                    else if (g.code == 40) r.height = g.toDouble();
                    else if (g.code == 41) r.widthFactor = g.toDouble();
                    else if (g.code == 1001) break;
                }
                // Shape files have nameless styles; only their kept tags carry them.
                if (!name.empty()) mDrawing.styles.push_back(std::move(r));
            } else if (type == "BLOCK_RECORD") {
                // Stored in upper case because blocks() looks names up that way; both sides must
                // change together.
                std::string upper = name;
                for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                mBlockRecords[upper] = handle;
                // entityBody compares the owner of an entity with the paper space handle, so this
                // has to be known before the entities are read.
                if (upper == "*MODEL_SPACE" || upper == "*PAPER_SPACE")
                    (upper == "*MODEL_SPACE" ? mDrawing.modelSpaceHandle : mDrawing.paperSpaceHandle) = handle;
            }
            // One place for all record types, those without a branch included. A record without a
            // handle passes 0, which noteHandle ignores.
            noteHandle(handle, e.line);
        }
    }
    (void)section;
}

// ---------------------------------------------------------------------------------------------
// BLOCKS and ENTITIES

void Parser::blocks(const Tag& section) {
    (void)section;
    Tag t;
    for (;;) {
        t = expectTag("inside the BLOCKS section");
        if (t.is(0, "ENDSEC")) return;
        if (!t.is(0, "BLOCK")) fail(t.line, "expected 0 BLOCK in the BLOCKS section, found group " + std::to_string(t.code) + " '" + std::string(t.trimmed().substr(0, 40)) + "'");
        readBody(t, mBody);
        BlockRec b;
        for (const Tag& g : mBody.tags) {
            if (g.code == 2) b.name = std::string(g.value);
            else if (g.code == 5) b.beginHandle = g.toHandle();
            else if (g.code == 8) b.layer = std::string(g.value);
            else if (g.code == 70) b.flags = static_cast<int>(g.toInt());
            else if (g.code == 10) b.base.x = g.toDouble();
            else if (g.code == 20) b.base.y = g.toDouble();
            else if (g.code == 30) b.base.z = g.toDouble();
            else if (g.code == 1001) break;
        }
        if (b.name.empty()) fail(t.line, "BLOCK without a name (group 2)");
        noteHandle(b.beginHandle, t.line);
        KeptBlockHeads heads;
        // The head is copied before entityList runs, because that reads each entity into the same
        // mBody.
        heads.begin = raw(mBody);
        bool model = iequals(b.name, "*Model_Space") || iequals(b.name, "$MODEL_SPACE");
        bool paper = iequals(b.name, "*Paper_Space") || iequals(b.name, "$PAPER_SPACE");
        // The entities of a layout are paper space: all of them are kept as read.
        bool layout = !paper && (istartsWith(b.name, "*Paper_Space") || istartsWith(b.name, "$PAPER_SPACE"));
        // Entities of the paper space block go straight to the drawing, others to the block. A
        // name such as *Paper_Space0 is a layout: it stays a block. The paper argument is null
        // because the block already settles the space, so a group 67 inside it moves nothing.
        Tag end = entityList(paper ? mDrawing.paperSpace : b.entities, "ENDBLK", t, nullptr, paper || layout);
        // entityList has consumed only the ENDBLK tag itself; its handle and other groups are
        // still to be read.
        readBody(end, mBody);
        for (const Tag& g : mBody.tags)
            if (g.code == 5) b.endHandle = g.toHandle();
        noteHandle(b.endHandle, end.line);
        heads.end = raw(mBody);
        std::string upper = b.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The spellings with $ are filed under the one with the star, so that each space has a
        // single key.
        if (model) upper = "*MODEL_SPACE";
        if (paper) upper = "*PAPER_SPACE";
        mKept->blocks[upper] = std::move(heads);
        // Model space gathers entities from its block and from the ENTITIES section alike, so they
        // are appended. Neither model nor paper space becomes an entry of mDrawing.blocks.
        if (model) {
            for (Entity& e : b.entities) mDrawing.modelSpace.push_back(std::move(e));
            continue;
        }
        if (paper) continue;
        // Works when the TABLES section came first; with no entry for the name the handle is not
        // set here.
        if (auto it = mBlockRecords.find(upper); it != mBlockRecords.end()) b.handle = it->second;
        // Block names are unique without regard to case: Door and DOOR in one file are refused.
        for (const BlockRec& other : mDrawing.blocks)
            if (iequals(other.name, b.name)) fail(t.line, "block " + b.name + " is defined twice");
        mDrawing.blocks.push_back(std::move(b));
    }
}

void Parser::entities(const Tag& section) {
    // Model space is the default target; entities marked as paper space are moved to the second
    // list.
    entityList(mDrawing.modelSpace, "ENDSEC", section, &mDrawing.paperSpace);
}

// Each turn starts at the head of a new entity, because readBody takes the tags after the head and
// the entity methods take the VERTEX, ATTRIB and SEQEND records that belong to it. The tag that
// ends the list is returned without its body.
Tag Parser::entityList(EntityList& out, std::string_view end, const Tag& opener, EntityList* paper, bool keepAll) {
    Tag t;
    for (;;) {
        if (!mReader.next(t)) fail(mReader.lineCount(), "file ends before the " + std::string(end) + " of the " + std::string(opener.trimmed()) + " begun at line " + std::to_string(opener.line) + " (truncated?)");
        if (t.code != 0) fail(t.line, "expected an entity (group 0), found group " + std::to_string(t.code));
        std::string_view type = t.trimmed();
        if (type == end) return t;
        // The wanted end has been compared already, so ENDSEC is fine for the ENTITIES section but
        // means a missing ENDBLK inside a block.
        if (type == "EOF" || type == "SECTION" || type == "ENDSEC" || type == "BLOCK" || type == "ENDBLK")
            fail(t.line, std::string(opener.trimmed()) + " begun at line " + std::to_string(opener.line) + " ends without its " + std::string(end));
        // A POLYLINE takes its vertices and SEQEND itself, so one that turns up here has no
        // polyline before it.
        if (type == "VERTEX" || type == "SEQEND") fail(t.line, std::string(type) + " without its POLYLINE");
        readBody(t, mBody);
        // Made where it goes; the few of paper space move there.
        Entity& e = out.emplace_back();
        // This may read on past the entity's own body and overwrite mBody, so nothing after it may
        // rely on the tags.
        entity(mBody, e, keepAll);
        if (paper && mLastPaperSpace) {
            paper->push_back(std::move(e));
            out.pop_back();
        }
        // mReported moves to the actual position, so the next report comes at least a full step
        // after this one, however large the entity that crossed the mark.
        if (mOptions.consumed && mReader.position() - mReported >= kReportEvery) {
            mReported = mReader.position();
            mOptions.consumed(mReported);
        }
    }
}

// Takes the groups that entity types share and passes over the rest. i is the caller's loop index:
// for an application group it is moved to the closing }, so that the caller's own ++i goes on
// behind it.
void Parser::common(const Tag& g, Common& c, std::size_t& i, const std::vector<Tag>& tags) {
    switch (g.code) {
    case 5: c.handle = g.toHandle(); break;
    case 8:
        c.layer = std::string(g.value);
        // An empty group 8 does not leave the entity without a layer: it goes to layer "0".
        if (c.layer.empty()) c.layer = "0";
        break;
    case 6:
        c.linetype = std::string(g.value);
        // ByLayer and BYLAYER both end as the empty name, so later code has one form to test for.
        if (iequals(c.linetype, "BYLAYER")) c.linetype.clear();
        break;
    case 62: c.color = static_cast<int>(g.toInt()); break;
    case 102:
        // Application groups {NAME ... } hold reactors and dictionaries we do not keep.
        if (!g.trimmed().empty() && g.trimmed()[0] == '{') {
            // Codes inside the group must be skipped, or the 330 of a reactor would be taken for
            // the entity's owner. Only a 102 holding } closes the group; the bound stops the
            // search at the end of the body.
            while (++i < tags.size() && !(tags[i].code == 102 && tags[i].trimmed() == "}")) {}
            if (i >= tags.size()) fail(g.line, "group 102 " + std::string(g.trimmed()) + " is never closed");
        }
        break;
    default: break;
    }
}

// Extended data: from the first 1001 to the end of the body.
void readXData(const std::vector<Tag>& tags, std::size_t from, std::vector<XApp>& out) {
    // The application whose items are being read. It points into out and is set anew after each
    // push_back there, which may move the elements.
    XApp* app = nullptr;
    int depth = 0;
    for (std::size_t i = from; i < tags.size(); ++i) {
        const Tag& g = tags[i];
        if (g.code == 1001) {
            depth = 0;
            std::string name(g.trimmed());
            if (name.empty()) fail(g.line, "extended data without an application name (group 1001)");
            out.push_back({std::move(name), {}});
            app = &out.back();
            // At most one item a tag up to the next application.
            std::size_t end = i + 1;
            while (end < tags.size() && tags[end].code != 1001) ++end;
            app->items.reserve(end - i - 1);
            continue;
        }
        // Codes are checked against this list before the branches, which can therefore test wider
        // ranges: 1060 to 1070 below lets only 1070 through.
        const bool known = (g.code >= 1000 && g.code <= 1005) || (g.code >= 1010 && g.code <= 1013) ||
                           (g.code >= 1020 && g.code <= 1023) || (g.code >= 1030 && g.code <= 1033) ||
                           (g.code >= 1040 && g.code <= 1042) || g.code == 1070 || g.code == 1071;
        if (!known) fail(g.line, "group " + std::to_string(g.code) + " is not an extended-data group");
        if (!app) fail(g.line, "extended data before its application name (group 1001)");
        XItem x;
        x.code = static_cast<short>(g.code);
        if (g.code >= 1010 && g.code <= 1019) {
            // The y code is 10 above that of x and the z code 20 above: 1011 goes with 1021 and
            // 1031. g still refers to the x tag while i moves on, so the z test also counts from
            // 1011.
            x.point.x = g.toDouble();
            // y and z follow in their own groups; a missing one stays 0.
            if (i + 1 < tags.size() && tags[i + 1].code == g.code + 10) x.point.y = tags[++i].toDouble();
            if (i + 1 < tags.size() && tags[i + 1].code == g.code + 20) x.point.z = tags[++i].toDouble();
        } else if (g.code >= 1020 && g.code <= 1039) {
            // A y or z that follows its x is consumed with it above, so one met here stands alone.
            // The message works out the group it lacks: 1031 % 10 + 1010 = 1011.
            fail(g.line, "group " + std::to_string(g.code) + " without its group " + std::to_string(g.code % 10 + 1010));
        } else if (g.code >= 1040 && g.code <= 1059) {
            x.real = g.toDouble();
        } else if (g.code >= 1060 && g.code <= 1070) {
            std::int64_t v = g.toInt();
            // Group 1070 is held to 16 bits and 1071 to 32. A larger value is refused here instead
            // of being cut by the cast.
            if (v < -32768 || v > 32767) fail(g.line, "group " + std::to_string(g.code) + " value " + std::to_string(v) + " is out of the 16-bit range");
            x.integer = static_cast<std::int32_t>(v);
        } else if (g.code == 1071) {
            std::int64_t v = g.toInt();
            if (v < INT32_MIN || v > INT32_MAX) fail(g.line, "group 1071 value " + std::to_string(v) + " is out of the 32-bit range");
            x.integer = static_cast<std::int32_t>(v);
        } else if (g.code == 1004) {
            std::string_view v = g.trimmed();
            // Two digits make a byte: "4A" gives 4 * 16 + 10 = 74. With an odd count v[k + 1]
            // would read past the end. The error names g.line + 1 because the value stands on the
            // line after its code.
            if (v.size() % 2 != 0) fail(g.line + 1, "group 1004 needs an even number of hexadecimal digits");
            for (std::size_t k = 0; k < v.size(); k += 2) {
                auto hex = [&](char ch) -> int {
                    if (ch >= '0' && ch <= '9') return ch - '0';
                    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
                    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
                    fail(g.line + 1, "group 1004 needs hexadecimal digits, found '" + std::string(1, ch) + "'");
                };
                x.text += static_cast<char>(hex(v[k]) * 16 + hex(v[k + 1]));
            }
            if (x.text.size() > 32767) fail(g.line, "group 1004 holds more than 32767 bytes");
        } else {
            x.text.assign(g.value);
            if (g.code == 1002) {
                x.text = std::string(g.trimmed());
                if (x.text != "{" && x.text != "}") fail(g.line + 1, "group 1002 must be { or }, found '" + std::string(g.value.substr(0, 20)) + "'");
                // Braces may nest: { adds one and } takes one. Going below zero is refused at
                // once, or a } followed by a { would pass by adding up to zero.
                depth += x.text == "{" ? 1 : -1;
                if (depth < 0) fail(g.line, "extended data of " + app->name + " closes a brace (group 1002) that was never opened");
            }
        }
        app->items.push_back(std::move(x));
        // Done at the last item of each application, so that a brace cannot stay open into the
        // data of the next. i already stands on the last coordinate taken above, so i + 1 is the
        // true next tag.
        if (i + 1 == tags.size() || tags[i + 1].code == 1001) {
            if (depth != 0) fail(g.line, "extended data of " + app->name + " leaves a brace (group 1002) open");
        }
    }
}

// base is the code of the x coordinate, with y and z 10 and 20 higher: code 21 with base 11 gives
// axis 1, code 230 with base 210 gives axis 2.
void setPoint(Vec3& p, const Tag& g, int base) {
    int axis = (g.code - base) / 10;
    double v = g.toDouble();
    if (axis == 0) p.x = v;
    else if (axis == 1) p.y = v;
    else p.z = v;
}

template <class T>
const T* ptr(const Geometry& g) { return std::get_if<T>(&g); }

// The result is 0 to INT32_MAX: a negative count fails and a larger one is cut to the limit, so
// the cast cannot overflow. Callers keep -1 for a count that was not given.
int checkedCount(const Tag& g, const char* what) {
    std::int64_t n = g.toInt();
    if (n < 0) fail(g.line, std::string(what) + " count " + std::to_string(n) + " is negative");
    return static_cast<int>(std::min<std::int64_t>(n, INT32_MAX));
}

// A negative declared means the file gave no count, and then any number found is accepted. The
// error points at the line of the count rather than that of the entity.
void countMatches(const char* type, const char* what, int code, int declared, int declaredLine, std::size_t found) {
    if (declared >= 0 && static_cast<std::size_t>(declared) != found)
        fail(declaredLine, std::string(type) + " declares " + std::to_string(declared) + " " + what + " (group " + std::to_string(code) + ") but has " + std::to_string(found));
}

// Extrusion directions are kept as unit vectors; a zero one has no direction at all.
void unitNormal(Vec3& n, int line) {
    // A direction of (0, 0, 2) has length 2 and becomes (0, 0, 1). The test below is written with
    // a not so that a NaN length, for which the comparison is false, fails too. A length of
    // exactly 1 leaves the vector untouched and spares it rounding.
    double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len > 1e-12)) fail(line, "extrusion direction (group 210) is a zero vector");
    if (len != 1) n = {n.x / len, n.y / len, n.z / len};
}

// The visit reaches whatever type the geometry holds, and the requires test passes over those
// without a normal, so a new type with a normal member is covered without a change here.
void checkEntity(Entity& e) {
    const int line = e.common.line;
    if (e.common.color < 0 || e.common.color > 256) fail(line, "colour (group 62) must be 0 to 256, found " + std::to_string(e.common.color));
    std::visit([&](auto& g) {
        if constexpr (requires { g.normal; }) unitNormal(g.normal, line);
    }, e.geometry);
}

// The paper space mark is reset first because the keepAll path does not set it, and the value of
// an earlier entity would remain. entityBody may itself fall back to keepEntity; such an entity is
// Unmodelled and is not checked.
void Parser::entity(Body& body, Entity& out, bool keepAll) {
    mLastPaperSpace = false;
    if (keepAll) return keepEntity(body, out);
    entityBody(body, out);
    if (!std::holds_alternative<Unmodelled>(out.geometry)) checkEntity(out);
}

void Parser::keepEntity(const Body& body, Entity& out) {
    Common& c = out.common;
    // entityBody may have filled part of this before it fell back to keeping the entity, so the
    // shared groups are read afresh.
    c = Common{};
    c.line = body.head.line;
    for (std::size_t i = 0; i < body.tags.size(); ++i) {
        const Tag& g = body.tags[i];
        // Extended data is not decoded for a kept entity; it stays within the raw tags.
        if (g.code == 1001) break;
        if (g.code != 330 && g.code != 67) common(g, c, i, body.tags);
    }
    noteHandle(c.handle, c.line);
    auto parts = std::make_shared<std::vector<RawObject>>();
    // The entity itself is the first part, and its followers come after it in file order. The copy
    // has to be made before followers() runs, which reads them into the same mBody.
    parts->push_back(raw(body));
    const Tag opener = body.head;  // the body is reused by what follows
    if (opener.trimmed() == "POLYLINE") followers(*parts, "VERTEX", opener);
    else if (opener.trimmed() == "INSERT") followers(*parts, "ATTRIB", opener);
    out.geometry = Unmodelled{std::move(parts)};
}

// Reads up to and including the SEQEND. type says which records may come before that: VERTEX for a
// POLYLINE, ATTRIB for an INSERT.
void Parser::followers(std::vector<RawObject>& parts, std::string_view type, const Tag& opener) {
    const bool polyline = type == "VERTEX";
    Tag t;
    // A POLYLINE has to have its SEQEND, but an INSERT may stand alone. The tag ahead decides, and
    // as it is only peeked at, entityList still finds it when it is no ATTRIB.
    if (!polyline && (!mReader.peek(t) || !t.is(0, "ATTRIB"))) return;
    for (;;) {
        if (!mReader.next(t)) {
            if (polyline) fail(mReader.lineCount(), "file ends inside the POLYLINE begun at line " + std::to_string(opener.line) + " (truncated?)");
            fail(mReader.lineCount(), "file ends inside the attributes of an INSERT (truncated?)");
        }
        if (t.code != 0) fail(t.line, "expected group 0 in a POLYLINE, found group " + std::to_string(t.code));
        const bool last = t.is(0, "SEQEND");
        if (!last && !t.is(0, type)) {
            if (polyline) fail(t.line, "POLYLINE begun at line " + std::to_string(opener.line) + " has no SEQEND before " + std::string(t.trimmed()));
            fail(t.line, "INSERT attributes end without SEQEND");
        }
        readBody(t, mBody);
        parts.push_back(raw(mBody));
        noteHandle(parts.back().handle(), t.line);
        if (last) return;
    }
}

// Makes two passes over the tags. The first takes the shared groups, the space and the start of
// the extended data; the second, through each, takes the geometry of the type. Unknown types and
// everything in paper space end in keepEntity. POLYLINE and INSERT read further records and return
// on their own, while the other types share the tail of the function.
void Parser::entityBody(Body& body, Entity& out) {
    std::string_view type = body.head.trimmed();
    const std::vector<Tag>& tags = body.tags;
    Common& c = out.common;
    c.line = body.head.line;
    bool paperSpace = false;
    std::uint64_t owner = 0;
    // tags.size() stands for no extended data: readXData then has nothing to read and the geometry
    // scan runs to the end of the body.
    std::size_t xfrom = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& g = tags[i];
        if (g.code == 1001) { xfrom = i; break; }
        if (g.code == 67) paperSpace = g.toInt() != 0;
        else if (g.code == 330) owner = g.toHandle();
        else common(g, c, i, tags);
    }
    // Either sign is enough, group 67 or an owner that is the paper space block record. Zeros are
    // left out, or an entity without an owner would match a drawing whose paper space handle is
    // not known.
    const bool inPaper = paperSpace || (owner != 0 && mDrawing.paperSpaceHandle != 0 && owner == mDrawing.paperSpaceHandle);
    mLastPaperSpace = inPaper;
    auto geometryEnd = xfrom;
    // Body scan over the geometry groups, skipping application groups.
    auto each = [&](auto&& fn) {
        for (std::size_t i = 0; i < geometryEnd; ++i) {
            const Tag& g = tags[i];
            if (g.code == 102 && !g.trimmed().empty() && g.trimmed()[0] == '{') {
                // An unclosed group needs no error here, since common() has already refused it in
                // the first pass.
                while (++i < geometryEnd && !(tags[i].code == 102 && tags[i].trimmed() == "}")) {}
                continue;
            }
            fn(g);
        }
    };

    if (type == "LINE") {
        Line l;
        each([&](const Tag& g) {
            if (g.code == 10 || g.code == 20 || g.code == 30) setPoint(l.start, g, 10);
            else if (g.code == 11 || g.code == 21 || g.code == 31) setPoint(l.end, g, 11);
            else if (g.code == 210 || g.code == 220 || g.code == 230) setPoint(l.normal, g, 210);
            else if (g.code == 39) l.thickness = g.toDouble();
        });
        out.geometry = l;
    } else if (type == "CIRCLE" || type == "ARC") {
        Arc a;
        each([&](const Tag& g) {
            if (g.code == 10 || g.code == 20 || g.code == 30) setPoint(a.center, g, 10);
            else if (g.code == 40) a.radius = g.toDouble();
            else if (g.code == 50) a.startAngle = g.toDouble() * kDegToRad;
            else if (g.code == 51) a.endAngle = g.toDouble() * kDegToRad;
            else if (g.code == 210 || g.code == 220 || g.code == 230) setPoint(a.normal, g, 210);
            else if (g.code == 39) a.thickness = g.toDouble();
        });
        // Both types share the scan, and a circle leaves the angles behind. The braces fill Circle
        // by position, so their order must follow its fields.
        if (type == "CIRCLE") out.geometry = Circle{a.center, a.radius, a.normal, a.thickness};
        else out.geometry = a;
    } else if (type == "POINT") {
        PointEnt p;
        each([&](const Tag& g) {
            if (g.code == 10 || g.code == 20 || g.code == 30) setPoint(p.position, g, 10);
            else if (g.code == 210 || g.code == 220 || g.code == 230) setPoint(p.normal, g, 210);
            else if (g.code == 39) p.thickness = g.toDouble();
        });
        out.geometry = p;
    } else if (type == "LWPOLYLINE") {
        LwPolyline p;
        int declared = -1, declaredLine = c.line;
        each([&](const Tag& g) {
            switch (g.code) {
            case 90:
                // A false count cannot claim memory: with 2000000000 declared and 40 tags in the
                // body, room is made for 40 vertices.
                declared = checkedCount(g, "vertex");
                declaredLine = g.line;
                // Room for what is declared, as far as the tags can hold it.
                p.vertices.reserve(std::min<std::size_t>(static_cast<std::size_t>(declared), geometryEnd));
                break;
            case 70: {
                int f = static_cast<int>(g.toInt());
                p.closed = f & 1;
                p.plinegen = f & 128;
                break;
            }
            case 38: p.elevation = g.toDouble(); break;
            case 43: p.constantWidth = g.toDouble(); break;
            case 39: p.thickness = g.toDouble(); break;
            // Group 10 starts a vertex, and the 20, 40, 41 and 42 after it fill in that last one
            // until another 10 comes.
            case 10: p.vertices.push_back({}); p.vertices.back().x = g.toDouble(); break;
            case 20: case 40: case 41: case 42: {
                if (p.vertices.empty()) fail(g.line, "LWPOLYLINE group " + std::to_string(g.code) + " before the first vertex (group 10)");
                LwVertex& v = p.vertices.back();
                double d = g.toDouble();
                if (g.code == 20) v.y = d;
                else if (g.code == 40) v.startWidth = d;
                else if (g.code == 41) v.endWidth = d;
                else v.bulge = d;
                break;
            }
            case 210: case 220: case 230: setPoint(p.normal, g, 210); break;
            default: break;
            }
        });
        countMatches("LWPOLYLINE", "vertices", 90, declared, declaredLine, p.vertices.size());
        // The constant width only fills vertices with no width of their own: one with a start
        // width of 2 and an end width of 0 keeps both.
        if (p.constantWidth != 0)
            for (LwVertex& v : p.vertices)
                if (v.startWidth == 0 && v.endWidth == 0) v.startWidth = v.endWidth = p.constantWidth;
        out.geometry = std::move(p);
    } else if (type == "POLYLINE") {
        Polyline p;
        each([&](const Tag& g) {
            switch (g.code) {
            case 70: p.flags = static_cast<int>(g.toInt()); break;
            case 30: p.elevation = g.toDouble(); break;
            case 40: p.startWidth = g.toDouble(); break;
            case 41: p.endWidth = g.toDouble(); break;
            case 75: p.curveType = static_cast<int>(g.toInt()); break;
            case 210: case 220: case 230: setPoint(p.normal, g, 210); break;
            default: break;
            }
        });
        // Polygon and polyface meshes are no polylines of the host's.
        if (inPaper || (p.flags & (16 | 64))) return keepEntity(body, out);
        // The body is still in mBody; keep what the vertices need before it is reused.
        Tag opener = body.head;
        std::vector<XApp> xdata;
        readXData(tags, xfrom, xdata);
        polylineVertices(p, opener);
        c.xdata = std::move(xdata);
        // Must stay behind the keepEntity exit above, which notes the handle itself; a second note
        // of the same handle would fail.
        noteHandle(c.handle, c.line);
        // Flags 2 and 4 and a curve type mark curve or spline fitting, which LwPolyline has no
        // field for, so such polylines stay as they are.
        bool plain2d = !p.is3d() && (p.flags & (2 | 4)) == 0 && p.curveType == 0;
        if (mOptions.convertOldPolylines && mOldFile && plain2d) {
            LwPolyline lw;
            lw.closed = p.closed();
            lw.plinegen = (p.flags & 128) != 0;
            lw.elevation = p.elevation;
            lw.normal = p.normal;
            // Filled by position: x, y, start width, end width, bulge. The z of a vertex is left
            // behind, as the height comes from the elevation of the whole.
            for (const PolyVertex& v : p.vertices) lw.vertices.push_back({v.position.x, v.position.y, v.startWidth, v.endWidth, v.bulge});
            out.geometry = std::move(lw);
        } else {
            out.geometry = std::move(p);
        }
        // tags now holds the groups of the SEQEND, so the tail of the function, which reads
        // extended data from tags, must not run.
        return;
    } else if (type == "ELLIPSE") {
        // Groups 41 and 42 go in without kDegToRad, unlike the angles of an arc, because DXF gives
        // ellipse parameters in radians.
        Ellipse e;
        each([&](const Tag& g) {
            if (g.code == 10 || g.code == 20 || g.code == 30) setPoint(e.center, g, 10);
            else if (g.code == 11 || g.code == 21 || g.code == 31) setPoint(e.majorAxis, g, 11);
            else if (g.code == 210 || g.code == 220 || g.code == 230) setPoint(e.normal, g, 210);
            else if (g.code == 40) e.ratio = g.toDouble();
            else if (g.code == 41) e.startParam = g.toDouble();
            else if (g.code == 42) e.endParam = g.toDouble();
        });
        // The small excess over 1 leaves room for rounding in the written ratio: 1.0000005 passes,
        // 1.00001 fails.
        if (e.ratio <= 0 || e.ratio > 1.000001) fail(c.line, "ELLIPSE axis ratio (group 40) must be in (0, 1], found " + std::to_string(e.ratio));
        out.geometry = e;
    } else if (type == "SPLINE") {
        Spline s;
        int nKnots = -1, nControl = -1, nFit = -1;
        int lKnots = c.line, lControl = c.line, lFit = c.line;
        // Remembers which of the groups 10 to 13 came last, so that a y or z can only complete the
        // point just begun.
        enum { None, Control, Fit, StartT, EndT } current = None;
        Vec3 startT, endT;
        each([&](const Tag& g) {
            switch (g.code) {
            case 70: s.flags = static_cast<int>(g.toInt()); break;
            case 71: s.degree = static_cast<int>(g.toInt()); break;
            case 72: nKnots = checkedCount(g, "knot"); lKnots = g.line; break;
            case 73: nControl = checkedCount(g, "control point"); lControl = g.line; break;
            case 74: nFit = checkedCount(g, "fit point"); lFit = g.line; break;
            case 40: s.knots.push_back(g.toDouble()); break;
            case 41: s.weights.push_back(g.toDouble()); break;
            case 42: s.knotTolerance = g.toDouble(); break;
            case 43: s.controlTolerance = g.toDouble(); break;
            case 44: s.fitTolerance = g.toDouble(); break;
            case 10: s.controlPoints.push_back({}); s.controlPoints.back().x = g.toDouble(); current = Control; break;
            case 11: s.fitPoints.push_back({}); s.fitPoints.back().x = g.toDouble(); current = Fit; break;
            // Assigning the tangent makes the optional hold a value; y and z are then written
            // straight into it, which is why the dereferences below are valid once current says
            // so.
            case 12: startT.x = g.toDouble(); s.startTangent = startT; current = StartT; break;
            case 13: endT.x = g.toDouble(); s.endTangent = endT; current = EndT; break;
            case 20: case 30: case 21: case 31: case 22: case 32: case 23: case 33: {
                // The last digit picks the point and the tens pick the axis: 31 gives slot 1 and
                // is no y, so it sets the z of the last fit point. If that was not the point last
                // begun, p stays null and the file is refused.
                int slot = g.code % 10;
                bool isY = g.code < 30;
                Vec3* p = nullptr;
                if (slot == 0 && current == Control) p = &s.controlPoints.back();
                else if (slot == 1 && current == Fit) p = &s.fitPoints.back();
                else if (slot == 2 && current == StartT) p = &*s.startTangent;
                else if (slot == 3 && current == EndT) p = &*s.endTangent;
                if (!p) fail(g.line, "SPLINE group " + std::to_string(g.code) + " without its group " + std::to_string(10 + slot));
                (isY ? p->y : p->z) = g.toDouble();
                break;
            }
            case 210: case 220: case 230: setPoint(s.normal, g, 210); break;
            default: break;
            }
        });
        countMatches("SPLINE", "knots", 72, nKnots, lKnots, s.knots.size());
        countMatches("SPLINE", "control points", 73, nControl, lControl, s.controlPoints.size());
        countMatches("SPLINE", "fit points", 74, nFit, lFit, s.fitPoints.size());
        // Checked before the sums below, which cast the degree to an unsigned type, where a
        // negative one would wrap round.
        if (s.degree < 1 || s.degree > 25) fail(c.line, "SPLINE degree (group 71) must be 1 to 25, found " + std::to_string(s.degree));
        if (!s.weights.empty() && s.weights.size() != s.controlPoints.size())
            fail(c.line, "SPLINE has " + std::to_string(s.weights.size()) + " weights (group 41) for " + std::to_string(s.controlPoints.size()) + " control points");
        // A B-spline has as many knots as control points + degree + 1: 4 points of degree 3 need
        // 8. A spline given by fit points alone is not held to this.
        if (!s.controlPoints.empty() && s.knots.size() != s.controlPoints.size() + static_cast<std::size_t>(s.degree) + 1)
            fail(lKnots, "SPLINE of degree " + std::to_string(s.degree) + " with " + std::to_string(s.controlPoints.size()) + " control points needs " +
                             std::to_string(s.controlPoints.size() + static_cast<std::size_t>(s.degree) + 1) + " knots, has " + std::to_string(s.knots.size()));
        if (!s.controlPoints.empty() && s.controlPoints.size() < static_cast<std::size_t>(s.degree) + 1)
            fail(lControl, "SPLINE of degree " + std::to_string(s.degree) + " needs at least " + std::to_string(s.degree + 1) + " control points, has " +
                               std::to_string(s.controlPoints.size()));
        // Without control points two fit points are the least accepted, so a single one is refused
        // as well.
        if (s.controlPoints.empty() && s.fitPoints.size() < 2) fail(c.line, "SPLINE has neither control points nor fit points");
        out.geometry = std::move(s);
    } else if (type == "TEXT") {
        Text t;
        each([&](const Tag& g) {
            switch (g.code) {
            case 10: case 20: case 30: setPoint(t.position, g, 10); break;
            // A flag is needed because the value cannot tell whether the point was given: one at
            // the origin is as good as any other.
            case 11: case 21: case 31: setPoint(t.alignPoint, g, 11); t.hasAlignPoint = true; break;
            case 40: t.height = g.toDouble(); break;
            case 1: t.value = std::string(g.value); break;
            case 50: t.rotation = g.toDouble() * kDegToRad; break;
            case 41: t.widthFactor = g.toDouble(); break;
            case 51: t.oblique = g.toDouble() * kDegToRad; break;
            case 7: t.style = std::string(g.value); break;
            case 71: t.generation = static_cast<int>(g.toInt()); break;
            case 72: t.hAlign = static_cast<int>(g.toInt()); break;
            case 73: t.vAlign = static_cast<int>(g.toInt()); break;
            case 39: t.thickness = g.toDouble(); break;
            case 210: case 220: case 230: setPoint(t.normal, g, 210); break;
            default: break;
            }
        });
        out.geometry = std::move(t);
    } else if (type == "MTEXT") {
        MText m;
        // Long text comes in pieces: the 3 groups in order, then the 1 group. They are collected
        // apart and joined at the end, so "ab" and "cd" in group 3 and "e" in group 1 give "abcde"
        // wherever the 1 stands.
        std::string chunks, last;
        each([&](const Tag& g) {
            switch (g.code) {
            case 10: case 20: case 30: setPoint(m.position, g, 10); break;
            case 11: case 21: case 31: setPoint(m.direction, g, 11); m.hasDirection = true; break;
            case 40: m.height = g.toDouble(); break;
            case 41: m.width = g.toDouble(); break;
            case 44: m.lineSpacing = g.toDouble(); break;
            case 71: m.attachment = static_cast<int>(g.toInt()); break;
            case 72: m.drawingDirection = static_cast<int>(g.toInt()); break;
            case 3: chunks += g.value; break;
            case 1: last = std::string(g.value); break;
            case 7: m.style = std::string(g.value); break;
            case 50: m.rotation = g.toDouble() * kDegToRad; break;
            case 210: case 220: case 230: setPoint(m.normal, g, 210); break;
            default: break;
            }
        });
        m.value = chunks + last;
        out.geometry = std::move(m);
    } else if (type == "INSERT") {
        Insert n;
        bool attribs = false;
        each([&](const Tag& g) {
            switch (g.code) {
            case 2: n.block = std::string(g.value); break;
            case 10: case 20: case 30: setPoint(n.position, g, 10); break;
            case 41: n.scale.x = g.toDouble(); break;
            case 42: n.scale.y = g.toDouble(); break;
            case 43: n.scale.z = g.toDouble(); break;
            case 50: n.rotation = g.toDouble() * kDegToRad; break;
            case 66: attribs = g.toInt() != 0; break;
            case 210: case 220: case 230: setPoint(n.normal, g, 210); break;
            default: break;
            }
        });
        if (n.block.empty()) fail(c.line, "INSERT without a block name (group 2)");
        // Must come before noteHandle and followers() below, since keepEntity does the work of
        // both itself.
        if (inPaper) return keepEntity(body, out);
        std::vector<XApp> xdata;
        // Has to be done before followers(), which reads the ATTRIBs into the body that tags
        // refers to.
        readXData(tags, xfrom, xdata);
        c.xdata = std::move(xdata);
        (void)attribs;
        noteHandle(c.handle, c.line);
        const Tag opener = body.head;
        auto attributes = std::make_shared<std::vector<RawObject>>();
        followers(*attributes, "ATTRIB", opener);
        if (!attributes->empty()) n.attributes = std::move(attributes);
        out.geometry = std::move(n);
        return;
    } else {
        return keepEntity(body, out);
    }
    // The geometry read for a paper space entity is dropped in favour of its raw tags, but the
    // checks made in its branch have run, so a spline with a wrong knot count is refused there
    // too.
    if (inPaper) return keepEntity(body, out);
    readXData(tags, xfrom, c.xdata);
    noteHandle(c.handle, c.line);
}

// The modelled counterpart of followers(): vertices become PolyVertex records instead of raw tags.
// mBody is overwritten for each of them, so opener must be a copy of the POLYLINE tag and not
// refer to the body.
void Parser::polylineVertices(Polyline& pl, const Tag& opener) {
    Tag t;
    for (;;) {
        if (!mReader.next(t)) fail(mReader.lineCount(), "file ends inside the POLYLINE begun at line " + std::to_string(opener.line) + " (truncated?)");
        if (t.code != 0) fail(t.line, "expected group 0 in a POLYLINE, found group " + std::to_string(t.code));
        std::string_view type = t.trimmed();
        if (type == "SEQEND") {
            readBody(t, mBody);
            for (const Tag& g : mBody.tags)
                if (g.code == 5) pl.seqendHandle = g.toHandle();
            noteHandle(pl.seqendHandle, t.line);
            return;
        }
        if (type != "VERTEX") fail(t.line, "POLYLINE begun at line " + std::to_string(opener.line) + " has no SEQEND before " + std::string(type));
        readBody(t, mBody);
        PolyVertex v;
        int vertexLine = t.line;
        for (const Tag& g : mBody.tags) {
            switch (g.code) {
            case 10: case 20: case 30: setPoint(v.position, g, 10); break;
            case 40: v.startWidth = g.toDouble(); break;
            case 41: v.endWidth = g.toDouble(); break;
            case 42: v.bulge = g.toDouble(); break;
            case 70: v.flags = static_cast<int>(g.toInt()); break;
            case 5: v.handle = g.toHandle(); break;
            default: break;
            }
            if (g.code == 1001) break;
        }
        // A vertex without widths takes those of the polyline: with 2 and 1 given in the POLYLINE
        // it gets 2 and 1. If either of its own is set, both stay as read. 3D polylines are passed
        // over.
        if (!pl.is3d() && v.startWidth == 0 && v.endWidth == 0) {
            v.startWidth = pl.startWidth;
            v.endWidth = pl.endWidth;
        }
        noteHandle(v.handle, vertexLine);
        pl.vertices.push_back(v);
    }
}

}  // namespace

// Turns away what is not ASCII DXF, brings the text to UTF-8 where needed and runs a new Parser
// over it. A refusal is thrown as a ParseFailure with a line and a message, so no partly read
// drawing is returned.
Drawing parseDrawing(std::string_view data, const ParseOptions& options) {
    // Formats that are not ASCII DXF are refused before any tag is read.
    if (data.substr(0, 18) == "AutoCAD Binary DXF")
        throw ParseFailure{1, "binary DXF is not supported; save the drawing as ASCII DXF"};
    // A DXF file begins with a group code, which is a number, so a start such as AC1015 is the
    // version mark of a DWG. The size test comes first and keeps data[2] in range.
    if (data.size() >= 6 && data.substr(0, 2) == "AC" && std::isdigit(static_cast<unsigned char>(data[2])))
        throw ParseFailure{1, "this is a DWG file, not DXF; only ASCII DXF can be opened"};
    std::size_t firstNonBlank = data.find_first_not_of(" \t\r\n");
    if (firstNonBlank == std::string_view::npos) throw ParseFailure{1, "file is empty"};
    // On false from textToUtf8 the caller's data is parsed as it stands. Otherwise this string is
    // what the reader works on, so it has to live until run() is done.
    std::string utf8;
    if (!textToUtf8(data, utf8)) return Parser(data, options).run();
    // The converted copy is parsed instead: positions in it are not the caller's.
    ParseOptions own = options;
    own.consumed = nullptr;
    return Parser(utf8, own).run();
}

}  // namespace cadhost::dxf

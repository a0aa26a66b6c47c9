// The host command -LAYER: options answered in turn until an empty answer, the layers it makes,
// sets current, turns off, freezes, locks and colours, and what it refuses.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// One layer's state as a plain value. The member initialisers let an expected list spell out just
// what differs: {"CUT", 7, false, true} is CUT in colour 7, on, frozen and not locked. Rows are
// filled by position, so the order of these fields is part of the table below.
struct Layer {
    std::string name;
    int color = 7;
    bool off = false, frozen = false, locked = false;
    // The defaulted comparison takes in a newly added field by itself, and comparing two vectors
    // of layers rests on it.
    bool operator==(const Layer&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch as text; without it a
// layer would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const Layer& l) {
    return os << l.name << " colour " << l.color << (l.off ? " off" : "") << (l.frozen ? " frozen" : "")
              << (l.locked ? " locked" : "");
}

struct Case {
    const char* what;
    std::vector<const char*> answers;
    // What cadhost::runCommand must return. RTERROR does not mean an untouched drawing: options
    // answered before the refused one keep their effect.
    int status;
    const char* current;
    std::vector<Layer> layers;   // every layer of the drawing afterwards, in table order
    const char* printed = "";    // a line the command must print
};

// A case starts from a drawing with the layers 0, CUT and HOLES. The order of the two addLayer
// calls is the table order that the expected lists count on.
class LayerCommand : public EditorTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        addLayer("CUT");
        addLayer("HOLES");
        setShort("CMDECHO", 0);
    }

    // Builds the answers as a chain of string buffers and runs the command on it. The tail pointer
    // points at the link to fill next, so the first buffer needs no special case and the order of
    // the answers is kept.
    int run(const char* command, const std::vector<const char*>& answers) {
        resbuf* head = nullptr;
        resbuf** tail = &head;
        for (const char* a : answers) {
            resbuf* rb = acutNewRb(RTSTR);
            // acutNewString makes a copy that belongs to the buffer. Storing the caller's pointer
            // instead would have acutRelRb free a string literal.
            acutNewString(a, rb->resval.rstring);
            *tail = rb;
            tail = &rb->rbnext;
        }
        // The status is kept in a variable because the chain has to live through the command and
        // be released before returning.
        const int status = cadhost::runCommand(command, head);
        acutRelRb(head);
        return status;
    }

    // Reads the layer table back through the database, so the test compares the drawing itself and
    // not what the command printed.
    std::vector<Layer> layers() {
        std::vector<Layer> out;
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableIterator* it = nullptr;
        table->newIterator(it);
        for (it->start(); !it->done(); it->step()) {
            AcDbLayerTableRecord* rec = nullptr;
            // The loop's step still runs after this continue, so a record that cannot be opened is
            // left out and shows up as a missing layer.
            if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
            // The three flags are all bool, so swapping two of them would compile without
            // complaint. The name is copied into the Layer before the record is closed.
            out.push_back({rec->name(), rec->color().colorIndex(), rec->isOff(), rec->isFrozen(), rec->isLocked()});
            rec->close();
        }
        delete it;
        table->close();
        return out;
    }
};

// Runs the command first, then looks at its effects. The checks are EXPECTs, so one run of a
// failing case reports the status, current layer, table and message together.
TEST_P(LayerCommand, AnswersInTurn) {
    const Case& c = GetParam();
    EXPECT_EQ(run("-LAYER", c.answers), c.status) << c.what;
    EXPECT_EQ(cadhost::currentLayerName(), c.current) << c.what;
    EXPECT_EQ(layers(), c.layers) << c.what;
    EXPECT_NE(cadhost::takePrinted().find(c.printed), std::string::npos) << c.what;
}

// The three starting layers in their untouched state, for use in the expected lists.
const Layer L0{"0"}, Cut{"CUT"}, Holes{"HOLES"};

// Refusals differ in what they leave behind. "M", "WIRE", "Q" ends in RTERROR, yet WIRE exists and
// is current, while "N", "A,B|C" makes neither layer, not even the valid A. Test names come from
// the row index, so inserting a row renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Options, LayerCommand,
    ::testing::Values(
        Case{"make a new layer current", {"M", "WIRE", ""}, RTNORM, "WIRE", {L0, Cut, Holes, {"WIRE"}}},
        Case{"make an existing one, any case, in full", {"_make", "holes"}, RTNORM, "HOLES", {L0, Cut, Holes}},
        Case{"make with no name keeps the current layer", {"M", "", ""}, RTNORM, "0", {L0, Cut, Holes}},
        Case{"make refuses a name no layer may have", {"M", "A<B", ""}, RTERROR, "0", {L0, Cut, Holes},
             "invalid layer name \"A<B\""},
        Case{"set", {"S", "CUT", ""}, RTNORM, "CUT", {L0, Cut, Holes}},
        Case{"set refuses an unknown layer", {"S", "NOPE", ""}, RTERROR, "0", {L0, Cut, Holes},
             "cannot find layer \"NOPE\""},
        Case{"new layers, comma-separated", {"N", "A, B,C,cut", ""}, RTNORM, "0", {L0, Cut, Holes, {"A"}, {"B"}, {"C"}}},
        Case{"new refuses the whole list for one bad name", {"N", "A,B|C", ""}, RTERROR, "0", {L0, Cut, Holes}},
        Case{"off and on again", {"OFF", "CUT,HOLES", "ON", "holes", ""}, RTNORM, "0",
             {L0, {"CUT", 7, true}, Holes}},
        Case{"the current layer goes off only when confirmed", {"OFF", "0", "", "OFF", "HOLES"}, RTNORM, "0",
             {L0, Cut, {"HOLES", 7, true}}},
        Case{"the current layer off, confirmed", {"OFF", "0", "Y", ""}, RTNORM, "0", {{"0", 7, true}, Cut, Holes}},
        Case{"freeze by pattern passes the current layer by", {"F", "*", ""}, RTNORM, "0",
             {L0, {"CUT", 7, false, true}, {"HOLES", 7, false, true}}, "Cannot freeze layer \"0\""},
        Case{"freeze and thaw", {"F", "CUT,HOLES", "T", "CUT", ""}, RTNORM, "0", {L0, Cut, {"HOLES", 7, false, true}}},
        Case{"lock and unlock", {"LO", "CUT,HOLES", "U", "HOLES", ""}, RTNORM, "0",
             {L0, {"CUT", 7, false, false, true}, Holes}},
        Case{"colour by number and by name; no names is the current layer", {"C", "1", "CUT", "C", "blue", "", ""},
             RTNORM, "0", {{"0", 5}, {"CUT", 1}, Holes}},
        Case{"colour out of range", {"C", "256", "CUT"}, RTERROR, "0", {L0, Cut, Holes}, "invalid colour \"256\""},
        Case{"a layer frozen is not made current", {"F", "CUT", "S", "CUT", ""}, RTERROR, "0",
             {L0, {"CUT", 7, false, true}, Holes}, "cannot make frozen layer \"CUT\" current"},
        Case{"no matching layer is not an error", {"ON", "NOSUCH", ""}, RTNORM, "0", {L0, Cut, Holes},
             "No matching layer(s) found."},
        Case{"an unknown option", {"M", "WIRE", "Q", ""}, RTERROR, "WIRE", {L0, Cut, Holes, {"WIRE"}},
             "invalid option \"Q\""},
        Case{"options chained", {"M", "WIRE", "C", "3", "", "F", "CUT", ""}, RTNORM, "WIRE",
             {L0, {"CUT", 7, false, true}, Holes, {"WIRE", 3}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Feeds one list to acedCmd in which REDRAW follows the end of the layer prompts. The redraw count
// must rise by exactly one, which fails if LAYER takes REDRAW for another option.
TEST_F(EditorTest, LayerRunsTheSamePromptsAndLeavesTheRestAsCommands) {
    setShort("CMDECHO", 0);
    resbuf* items = acutBuildList(RTSTR, "LAYER", RTSTR, "M", RTSTR, "WIRE", RTSTR, "", RTSTR, "REDRAW", 0);
    // Sampled before the call, since the test needs the difference and not the total.
    const long redraws = cadhost::redrawCount();
    EXPECT_EQ(acedCmd(items), RTNORM);
    acutRelRb(items);
    EXPECT_EQ(cadhost::currentLayerName(), "WIRE");
    EXPECT_EQ(cadhost::redrawCount(), redraws + 1);
}

}  // namespace

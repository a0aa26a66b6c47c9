// The layer tools: the switches by the product's layer names (groups with their companions,
// prefixes, the mark and layout layers, the layers every isolation thaws), the current layer,
// the layer checks and the three queries, on one drawing of such layers; injected failures of
// the layer table; UTF-8 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/layertools.h"
#include "utilities/layertools_internal.h"

namespace {

using Names = std::set<std::string>;

// Every layer the tools tell apart: plain ones, the groups -A, -A1 (a group whose name is a
// companion of -A), -B and -CUT with their companions, the mark and layout layers, the fixed
// list, an off and a locked layer, and a UTF-8 name.
const std::vector<const char*> kLayers = {
    "A",    "B",     "X",      "mark",   "-A",   "-A1",   "-ADIM", "-ADASH", "-A11", "-A1DIM", "-A1DASH",
    "-B",   "-B1",   "-BDIM",  "-BDASH", "-CUT", "-CUT1", "-CUTDIM", "-CUTDASH", "LOUT1", "lout2", "LOU",
    "MM",   "GG",    "MHAT",   "M2",     "WIR",  "BORD",  "OFFL",  "LOCKL",  "ébauche"};

// A group is its name plus the same name followed by 1, DIM and DASH.
const Names kGroupA = {"-A", "-A1", "-ADIM", "-ADASH"};
// -A1 is a companion of -A and also a group of its own, so it stands in both sets. Rows that name
// -A must leave -A11, -A1DIM and -A1DASH alone.
const Names kGroupA1 = {"-A1", "-A11", "-A1DIM", "-A1DASH"};
const Names kGroupB = {"-B", "-B1", "-BDIM", "-BDASH"};
const Names kGroupCut = {"-CUT", "-CUT1", "-CUTDIM", "-CUTDASH"};
// The same six names as gAlwaysThawLayers, written out again so that a change to the product's
// list fails a test.
const Names kFixed = {"MM", "GG", "MHAT", "M2", "WIR", "BORD"};

// A union: a name found in several parts is kept once.
Names Join(std::initializer_list<Names> parts)
{
    Names out;
    for (const Names& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// Takes the first set by value, so the shared constants stay as they are. Names in less that are
// not in all are ignored.
Names Minus(Names all, const Names& less)
{
    for (const std::string& n : less) all.erase(n);
    return all;
}

// Holds 15 names and not 16, since -A1 belongs to two groups. It is built from the sets above,
// which must stay declared before it: constants in one file are initialized in order.
const Names kDashLayers = Join({kGroupA, kGroupA1, kGroupB, kGroupCut});
// The layers that LOUT* matches, in either case; LOU is too short for that prefix and serves as
// the counterexample.
const Names kLout = {"LOUT1", "lout2"};
// "0" is added by hand because the drawing has it without AddLayer. Subtracting this set from
// All() leaves just the layers that a call made.
const Names kEverything = Join({Names(kLayers.begin(), kLayers.end()), {"0"}});

// String arguments; a null entry is the integer 7 in its place.
resbuf* ArgsOf(const std::vector<const char*>& args)
{
    resbuf* head = nullptr;
    // Points at the link to fill next, first head and then each node's rbnext, which keeps the
    // arguments in order. With no arguments head stays null, and that is how a call without
    // arguments is passed.
    resbuf** at = &head;
    for (const char* a : args) {
        *at = a ? acutBuildList(RTSTR, a, 0) : acutBuildList(RTSHORT, 7, 0);
        at = &(*at)->rbnext;
    }
    return head;
}

// Builds the same drawing for each test: the layers of kLayers with OFFL off and LOCKL locked, "0"
// current and nothing frozen. Change and Freeze prepare the state through the host's own records,
// and Layers, Frozen, All and Current read it back the same way, so neither side relies on the
// tools under test.
class LayerToolsTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        for (const char* name : kLayers) AddLayer(name);
        Change("OFFL", [](AcDbLayerTableRecord* l) { l->setIsOff(true); });
        Change("LOCKL", [](AcDbLayerTableRecord* l) { l->setIsLocked(true); });
    }

    void TearDown() override
    {
        // Checked after every test, so an implementation that leaves the document locked on some
        // early return fails here.
        EXPECT_EQ(cadhost::lockDepth(), 0);
        kvtest::DrawingTest::TearDown();
    }

    // The ASSERT macros only leave this helper, not the test that called it; the failure is still
    // recorded.
    void Change(const char* name, const std::function<void(AcDbLayerTableRecord*)>& change)
    {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* layer = nullptr;
        const Acad::ErrorStatus es = table->getAt(name, layer, AcDb::kForWrite);
        // Closed before the result is checked, so a missing layer does not leave the table open
        // for the rest of the test.
        table->close();
        ASSERT_EQ(es, Acad::eOk) << name;
        change(layer);
        layer->close();
    }

    // The names must not include the current layer: the host refuses to freeze it, and the
    // expectation inside would fail.
    void Freeze(const Names& names)
    {
        for (const std::string& n : names)
            Change(n.c_str(), [](AcDbLayerTableRecord* l) { EXPECT_EQ(l->setIsFrozen(true), Acad::eOk); });
    }

    // Names of the layers that pass the test, in the record's own spelling.
    Names Layers(const std::function<bool(AcDbLayerTableRecord*)>& test)
    {
        Names out;
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableIterator* it = nullptr;
        table->newIterator(it);
        // The iterator is used after its table is closed. It belongs to the caller, hence the
        // delete below.
        table->close();
        for (; !it->done(); it->step()) {
            AcDbLayerTableRecord* layer = nullptr;
            if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk) continue;
            if (test(layer)) out.insert(layer->name());
            layer->close();
        }
        delete it;
        return out;
    }
    Names Frozen() { return Layers([](AcDbLayerTableRecord* l) { return l->isFrozen(); }); }
    Names All() { return Layers([](AcDbLayerTableRecord*) { return true; }); }

    std::string Current()
    {
        AcDbLayerTableRecord* layer = nullptr;
        EXPECT_EQ(acdbOpenObject(layer, db->clayer(), AcDb::kForRead), Acad::eOk);
        std::string name = layer ? layer->name() : "";
        if (layer) layer->close();
        return name;
    }

    // The argument list stays the caller's: the implementation sees it as const and it is released
    // here. An empty argument list is a null pointer, so the release is guarded.
    void Call(void (*implementation)(const resbuf*), const std::vector<const char*>& args)
    {
        resbuf* list = ArgsOf(args);
        implementation(list);
        if (list) acutRelRb(list);
        EXPECT_EQ(cadhost::takePrinted(), "") << "the layer tools print nothing";
    }

    std::string Query(void (*implementation)(const resbuf*, CString&), const std::vector<const char*>& args)
    {
        resbuf* list = ArgsOf(args);
        // Starts with text so that an implementation that returns early without setting its answer
        // is caught; the rows that expect "" depend on this.
        CString text("stale");
        implementation(list, text);
        if (list) acutRelRb(list);
        EXPECT_EQ(cadhost::takePrinted(), "");
        return text.str();
    }
};

// ---------------------------------------------------------------------------------------------
// Switching

using Impl = void (*)(const resbuf*);

struct SwitchCase {
    const char* name;
    Impl call;
    std::vector<const char*> args;
    Names frozenBefore;
    // The complete set of frozen layers, so a layer switched by mistake fails as well. Example:
    // LispLayOnly with "11" and "-A,-B" thaws the fixed layers and both groups, and leaves seven
    // frozen: the four of -CUT, and -A11, -A1DIM and -A1DASH, which are companions of -A1 only.
    Names frozenAfter;
    std::string current = "0";
};

class LayerSwitches : public LayerToolsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LayerSwitches, FreezeAndThawByTheProductsNames)
{
    const SwitchCase& c = GetParam();
    Freeze(c.frozenBefore);
    // Taken after the preparation and before the call, so the last check compares the call's own
    // effect.
    const Names before = All();
    Call(c.call, c.args);
    EXPECT_EQ(Frozen(), c.frozenAfter);
    EXPECT_EQ(Current(), c.current);
    EXPECT_EQ(All(), before) << "switching makes no layer";
}

// The LispLayOn flags are read by position: the first for the mark layer, the second for the
// listed groups, the third for LOUT*. 1 thaws, 0 freezes, and another character or a missing third
// one leaves that part alone. "10" with "A,-B" thaws A and mark, freezes the four layers of -B and
// keeps LOUT* frozen. In LispLayOnly the second flag concerns the lead's DIM layer: "001" with
// "-A,-B" freezes -ADIM but not -BDIM.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerSwitches,
    ::testing::Values(
        // tzk_layon: plain items thawed, the mark layer, the groups and LOUT* by the flags.
        SwitchCase{"layon_10_thaws_mark_and_freezes_the_group", LispLayOn, {"10", "A,-B"},
                   Join({{"A", "mark"}, kLout}), Join({kGroupB, kLout})},
        SwitchCase{"layon_011_freezes_mark_thaws_group_and_layouts", LispLayOn, {"011", "A,-B"},
                   Join({{"A"}, kGroupB, kLout}), {"mark"}},
        SwitchCase{"layon_other_flags_thaw_plain_items_only", LispLayOn, {"2x9", "a,-B"},
                   Join({{"A", "mark"}, kGroupB}), Join({{"mark"}, kGroupB})},
        SwitchCase{"layon_group_of_a_companion_expands_once", LispLayOn, {"00", "-A1"}, {}, Join({{"mark"}, kGroupA1})},
        SwitchCase{"layon_both_lists_reach_a_layer_it_ends_frozen", LispLayOn, {"00", "mark,-B"}, {}, Join({{"mark"}, kGroupB})},
        SwitchCase{"layon_one_flag_does_nothing", LispLayOn, {"1", "A"}, {"A", "mark"}, {"A", "mark"}},
        SwitchCase{"layon_empty_list_does_nothing", LispLayOn, {"11", ""}, {"A"}, {"A"}},
        SwitchCase{"layon_list_not_a_string_does_nothing", LispLayOn, {"11", nullptr}, {"A"}, {"A"}},
        SwitchCase{"layon_one_argument_does_nothing", LispLayOn, {"11"}, {"A"}, {"A"}},
        // tzk_layoff: groups and prefixes expanded, empty items match nothing.
        SwitchCase{"layoff_prefix", LispLayOff, {"LOUT*"}, {}, kLout},
        SwitchCase{"layoff_prefix_with_stars_and_a_group", LispLayOff, {"-CUT,lou**"}, {}, Join({kGroupCut, kLout, {"LOU"}})},
        SwitchCase{"layoff_star_freezes_all_but_the_current", LispLayOff, {"*"}, {}, Minus(kEverything, {"0"})},
        SwitchCase{"layoff_group_covers_its_companions_not_theirs", LispLayOff, {"-A"}, {}, kGroupA},
        SwitchCase{"layoff_empty_items_and_case", LispLayOff, {"a,,-b,"}, {}, Join({{"A"}, kGroupB})},
        SwitchCase{"layoff_the_current_layer_stays", LispLayOff, {"0,X"}, {}, {"X"}},
        SwitchCase{"layoff_utf8_name_folds_ascii_only", LispLayOff, {"éBAUCHE,ÉBAUCHE"}, {}, {"ébauche"}},
        // tzk_layset: an existing layer that is not frozen becomes current.
        SwitchCase{"layset_existing", LispLaySet, {"wir"}, {}, {}, "WIR"},
        SwitchCase{"layset_missing_makes_none", LispLaySet, {"NOSUCH"}, {}, {}, "0"},
        SwitchCase{"layset_frozen_is_refused", LispLaySet, {"X"}, {"X"}, {"X"}, "0"},
        SwitchCase{"layset_not_a_string", LispLaySet, {nullptr}, {}, {}, "0"},
        // tzk_layonly / tzk_layonlyon: the list isolated among the "-" layers, its lead current.
        SwitchCase{"layonly_11_isolates_both_groups", LispLayOnly, {"11", "-A,-B"}, kFixed,
                   Minus(kDashLayers, Join({kGroupA, kGroupB})), "-A"},
        SwitchCase{"layonly_001_freezes_mark_and_the_leads_dim", LispLayOnly, {"001", "-A,-B"},
                   Join({kFixed, kLout, kGroupB}), Join({Minus(kDashLayers, Join({kGroupA, kGroupB})), {"mark", "-ADIM"}}), "-A"},
        SwitchCase{"layonly_plain_lead_freezes_other_groups", LispLayOnly, {"22", "A,-CUT"}, {"A", "mark"},
                   Join({Minus(kDashLayers, kGroupCut), {"mark"}}), "A"},
        SwitchCase{"layonly_frozen_lead_is_thawed_first", LispLayOnly, {"22", "-B"}, kGroupB,
                   Minus(kDashLayers, kGroupB), "-B"},
        SwitchCase{"layonly_short_flags_do_nothing", LispLayOnly, {"1", "-A"}, kFixed, kFixed},
        // tzk_layonlyoff: the list frozen, every other "-" layer thawed, the rest left alone.
        SwitchCase{"layonlyoff", LispLayOnlyOff, {"-CUT"}, Join({kGroupA, {"A", "LOUT1"}}),
                   Join({kGroupCut, {"A", "LOUT1"}})},
        SwitchCase{"layonlyoff_no_prefixes", LispLayOnlyOff, {"-A*"}, kGroupB, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerToolsTest, LayOnlyOnIsLayOnly)
{
    // Both rows share one implementation; the second name differs only in the dispatch table.
    Freeze(kFixed);
    Call(LispLayOnly, {"11", "-CUT"});
    EXPECT_EQ(Current(), "-CUT");
    // The fixed layers were frozen above and are absent here, so the isolation thaws them although
    // the list does not name them.
    EXPECT_EQ(Frozen(), Minus(kDashLayers, kGroupCut));
}

// ---------------------------------------------------------------------------------------------
// Layer checks and queries

TEST_F(LayerToolsTest, ChkLayerMakesMissingLayersAndSwitchesTheListedOnesOn)
{
    Freeze({"A"});
    Change("A", [](AcDbLayerTableRecord* l) {
        l->setIsOff(true);
        l->setIsLocked(true);
    });
    // "a" finds the existing A, so only NEW1 and C are made. A starts frozen, off and locked and
    // needs all three switched back, while LOCKL and OFFL need one each.
    Call(LispChkLayer, {"a,LOCKL,OFFL,NEW1", "C"});
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(Minus(All(), kEverything), (Names{"C", "NEW1"}));
    EXPECT_EQ(Frozen(), Names{});
    EXPECT_EQ(Layers([](AcDbLayerTableRecord* l) { return l->isOff() || l->isLocked(); }), Names{});

    // Without a current name none is made current or created.
    Call(LispChkLayer, {"NEW2"});
    // The null entry puts an integer where the current name belongs. NEW3 is still made, so a bad
    // second argument does not cancel the list.
    Call(LispChkLayer, {"NEW3", nullptr});
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(Minus(All(), kEverything), (Names{"C", "NEW1", "NEW2", "NEW3"}));
}

struct ChkCase {
    const char* name;
    std::vector<const char*> args;
    Names frozenBefore;
    // Only the layers that the call added, without those of the fixture.
    Names created;
    std::string current;
};

class ChkLayerCases : public LayerToolsTest, public ::testing::WithParamInterface<ChkCase> {};

TEST_P(ChkLayerCases, Table)
{
    const ChkCase& c = GetParam();
    Freeze(c.frozenBefore);
    Call(LispChkLayer, c.args);
    EXPECT_EQ(Minus(All(), kEverything), c.created);
    EXPECT_EQ(Current(), c.current);
}

// The list is worked through before the current layer is set: X frozen and listed as "x" is thawed
// in time to become current, while X frozen and not listed is refused and "0" stays. An invalid
// name costs only its own item, so "A<B,OK" still makes OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChkLayerCases,
    ::testing::Values(
        // The record made for the current name is closed, so the same listed name is switched too.
        ChkCase{"current_name_also_listed", {"NEWC", "NEWC"}, {}, {"NEWC"}, "NEWC"},
        ChkCase{"frozen_current_thawed_by_the_list", {"X", "x"}, {"X"}, {}, "X"},
        ChkCase{"frozen_current_not_listed_is_refused", {"A", "X"}, {"X"}, {}, "0"},
        ChkCase{"empty_items_make_no_layer", {",A,,NEW,", ""}, {}, {"NEW"}, "0"},
        ChkCase{"invalid_names_are_skipped", {"A<B,OK", "C|D"}, {}, {"OK"}, "0"},
        ChkCase{"list_not_a_string", {nullptr, "C"}, {}, {}, "0"},
        ChkCase{"no_arguments", {}, {}, {}, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

using QueryImpl = void (*)(const resbuf*, CString&);

struct QueryCase {
    const char* name;
    QueryImpl call;
    std::vector<const char*> args;
    Names frozenBefore;
    std::string answer;
    // The queries add layers too: a listed name that does not exist is made, but it is not part of
    // the answer.
    Names created;
};

class LayerQueries : public LayerToolsTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(LayerQueries, AnswerTheListedNamesInTheListsCase)
{
    const QueryCase& c = GetParam();
    Freeze(c.frozenBefore);
    EXPECT_EQ(Query(c.call, c.args), c.answer);
    EXPECT_EQ(Minus(All(), kEverything), c.created);
}

// In the row "onlay", OFFL is off and drops out, NEW is made but not reported and the empty item
// is skipped. lockl and X stay, since neither a lock nor a freeze counts as off, which gives
// "A,lockl,X". Case folds for ASCII only, so "ÉBAUCHE" does not find "ébauche" and becomes a new
// layer.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerQueries,
    ::testing::Values(
        QueryCase{"freeze_missing_made_not_reported", LispFreeze, {"X,Y"}, {"X"}, "X", {"Y"}},
        QueryCase{"freeze_only_missing", LispFreeze, {"N1,N2"}, {}, "", {"N1", "N2"}},
        QueryCase{"freeze_keeps_the_lists_case", LispFreeze, {"a,Mark,b"}, {"A", "mark"}, "a,Mark", {}},
        QueryCase{"freeze_no_groups_no_prefixes", LispFreeze, {"-A,LOUT*"}, Join({kGroupA, kLout}), "-A", {}},
        QueryCase{"freeze_empty_items_skipped", LispFreeze, {",A,,B,"}, {"A", "B"}, "A,B", {}},
        QueryCase{"freeze_utf8", LispFreeze, {"éBAUCHE,ÉBAUCHE"}, {"ébauche"}, "éBAUCHE", {"ÉBAUCHE"}},
        QueryCase{"freeze_invalid_name_not_made", LispFreeze, {"A<B,X"}, {"X"}, "X", {}},
        QueryCase{"freeze_empty_list", LispFreeze, {""}, {}, "", {}},
        QueryCase{"freeze_not_a_string", LispFreeze, {nullptr}, {}, "", {}},
        QueryCase{"freeze_no_argument", LispFreeze, {}, {}, "", {}},
        QueryCase{"offlay", LispOffLay, {"offl,A,NEW"}, {}, "offl", {"NEW"}},
        QueryCase{"offlay_frozen_is_not_off", LispOffLay, {"X"}, {"X"}, "", {}},
        QueryCase{"onlay", LispOnLay, {"OFFL,A,lockl,NEW,,X"}, {"X"}, "A,lockl,X", {"NEW"}},
        QueryCase{"onlay_twice_listed", LispOnLay, {"A,a"}, {}, "A,a", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The parts

TEST(LayerSplit, KeepsEmptyItemsInOrder)
{
    struct Case {
        const char* source;
        const char* separator;
        std::vector<std::string> items;
    };
    // Items number one more than the separators, so "," gives two empty ones; the empty source is
    // the exception and gives none. A separator of several characters matches only as a whole,
    // which is why "B:C" is not split at its single colon.
    const std::vector<Case> cases = {
        {"", ",", {}},
        {"A", ",", {"A"}},
        {"A,,B,", ",", {"A", "", "B", ""}},
        {",", ",", {"", ""}},
        {"A::B:C", "::", {"A", "B:C"}},
        {"éa,b", ",", {"éa", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The old entry must be gone afterwards: the function replaces the vector's contents and
        // does not append.
        std::vector<CString> items = {"stale"};
        EXPECT_EQ(SplitString(c.source, c.separator, items), static_cast<int>(c.items.size()));
        std::vector<std::string> got;
        for (const CString& s : items) got.push_back(s.str());
        EXPECT_EQ(got, c.items);
    }
}

TEST_F(LayerToolsTest, TheFixedListsAndTheCounts)
{
    EXPECT_STREQ(gMarkLayers, "MARK");
    EXPECT_STREQ(gAlwaysThawLayers, "MM,GG,MHAT,M2,WIR,BORD");
    EXPECT_STREQ(gLayoutLayers, "LOUT*");
    EXPECT_EQ(FreezeLayersByList("", true), 0);
    // "0" is current: the host refuses it, so it is not counted.
    EXPECT_EQ(FreezeLayersByList("*", true), static_cast<int>(kLayers.size()));
    // The group is listed twice, yet each of its four layers is counted once.
    EXPECT_EQ(FreezeLayersByList("-B,-B", false), 4);
    // Only the other "-" layers count.
    EXPECT_EQ(FreezeLayersInvertOthers("-B,A", true), static_cast<int>(kDashLayers.size() - kGroupB.size()));
    // An empty list gives 0 and does not count all the "-" layers as others.
    EXPECT_EQ(FreezeLayersInvertOthers("", true), 0);
    // Depends on the calls above. The "*" froze all but "0"; the inverting call then froze -B
    // again and thawed the other "-" layers, so -A can become current and -B cannot.
    EXPECT_TRUE(SetCurrentLayer("-a"));
    EXPECT_FALSE(SetCurrentLayer("-B"));  // frozen
    EXPECT_FALSE(SetCurrentLayer("NOSUCH"));
    EXPECT_EQ(Current(), "-A");
}

TEST_F(LayerToolsTest, AFailedTableOrIteratorChangesNothing)
{
    Freeze({"X"});
    cadhost::failNextLayerTableOpen();
    // -1 reports a failure of the host, as distinct from the 0 of a list that matches nothing.
    EXPECT_EQ(FreezeLayersByList("A", true), -1);
    // The second point of failure, reached once the table is already open.
    cadhost::failNextLayerIterator();
    EXPECT_EQ(FreezeLayersByList("A", true), -1);
    cadhost::failNextLayerTableOpen();
    EXPECT_EQ(FreezeLayersInvertOthers("-A", true), -1);
    cadhost::failNextLayerIterator();
    EXPECT_EQ(FreezeLayersInvertOthers("-A", true), -1);
    cadhost::failNextLayerTableOpen();
    EXPECT_FALSE(SetCurrentLayer("A"));
    // Reading the layers opens the table as well, so this also shows that the call before it used
    // up the injected failure.
    EXPECT_EQ(Frozen(), Names{"X"});

    cadhost::failNextLayerTableOpen();
    Call(LispChkLayer, {"NEW,X", "NEW"});
    for (QueryImpl q : {LispFreeze, LispOffLay, LispOnLay}) {
        cadhost::failNextLayerTableOpen();
        // X is listed and frozen, but a query that cannot read the table answers with empty text,
        // and it makes no NEW either.
        EXPECT_EQ(Query(q, {"X,NEW"}), "");
    }
    EXPECT_EQ(All(), kEverything);
    EXPECT_EQ(Frozen(), Names{"X"});
    EXPECT_EQ(Current(), "0");
    // Switches both injections off, so that one left unused cannot reach a later test.
    cadhost::failNextLayerTableOpen(false);
    cadhost::failNextLayerIterator(false);
}

}  // namespace

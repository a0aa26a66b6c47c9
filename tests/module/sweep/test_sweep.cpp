// Every AutoLISP function of the module's table, called a few hundred times with generated
// arguments against drawing.dxf: no call may crash, hang, throw or leave anything behind for the
// strict host, and the drawing it leaves must still audit clean. The regression table runs first.
//
// KV_SWEEP_SEED=N runs that seed only, KV_SWEEP_CALLS=N calls per seed (100), KV_SWEEP_TIMEOUT=S
// the bound of one call in seconds (20), KV_SWEEP_TRACE=1 prints each call before it runs and
// KV_SWEEP_RUN_SKIPPED=1 runs the known faults too.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/printer.h"
#include "shell/lispfunctions.h"
#include "sweep.h"

// Runs generated AutoLISP calls against a test drawing and checks the harness that judges them.
// For one function of the table, the sweep replays its regression cases on separate drawings, then
// lets each seed's calls pile up on one shared drawing, where every call must print and parse back
// to the same text. Each finished drawing is saved, closed and later audited by an external
// script. The remaining tests pin down what the sweep relies on: the table format, repeatable
// generation, the placeholders, and a deliberately faulty application showing that leaks, locks,
// exceptions, crashes and hangs are reported.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace fs = std::filesystem;
using namespace cadhost::lisp;

namespace {

// Used when KV_SWEEP_SEED is unset or empty; each seed gets a fresh drawing and its own saved
// file, so another entry lengthens every function's test.
const std::uint64_t kSeeds[] = {1, 2, 3};

std::string DataFile(const char* name) { return std::string(KV_TEST_DATA) + "/module/sweep/" + name; }

// An unset and an empty variable both give the fallback. Text that is not a number goes through
// atoi and yields 0, so KV_SWEEP_CALLS=abc means no calls, not 100.
int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// Goes through a number: "1" switches the flag on, while "0", "yes" and an unset variable leave it
// off.
bool EnvFlag(const char* name) { return EnvInt(name, 0) != 0; }

std::vector<std::uint64_t> Seeds()
{
    // One given seed replaces the whole default list, so a repeat run makes only that seed's
    // calls. The result holds at least one seed on either path.
    if (const char* one = std::getenv("KV_SWEEP_SEED"); one != nullptr && *one != '\0')
        return {std::strtoull(one, nullptr, 10)};
    return {std::begin(kSeeds), std::end(kSeeds)};
}

std::vector<std::string> ModuleFunctions()
{
    std::vector<std::string> names;
    for (const LispFunctionEntry& entry : LispFunctionTable) names.push_back(entry.name);
    return names;
}

// Throws std::runtime_error with path and line number when a line does not parse, which includes a
// line naming a function the module does not have.
std::vector<sweep::TableEntry> Table(const char* name)
{
    return sweep::ReadTable(DataFile(name), ModuleFunctions());
}

// A scratch folder that goes away with the object, also when a failed ASSERT returns early from a
// test. Whatever needs the files must finish within its scope.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        // Two random numbers make the name, so test processes running side by side do not write
        // into each other's folder.
        mPath = fs::temp_directory_path() / ("kv-sweep-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(mPath);
    }
    ~TempDir() { fs::remove_all(mPath); }
    std::string file(const std::string& name) const { return (mPath / name).string(); }

private:
    fs::path mPath;
};

// The audit script's exit status; what it printed goes into `output`.
int AuditDrawings(const std::vector<std::string>& paths, std::string& output)
{
    std::string cmd = std::string(KV_PYTHON3) + " " + DataFile("audit_drawings.py");
    // The quotes keep a path with spaces together as one shell argument.
    for (const std::string& p : paths) cmd += " '" + p + "'";
    // popen hands over standard output only; joining the error stream to it puts a Python
    // traceback into the failure message too.
    cmd += " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    // -1 is no exit status a script can have, so a caller comparing with 0 sees a failed start as
    // a failed audit.
    if (pipe == nullptr) return -1;
    char buf[4096];
    output.clear();
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
    // Called after reading to the end, so the script cannot block on a full pipe. The result is a
    // wait status, not an exit code: a script killed by a signal gives -1.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RepeatHint(std::uint64_t seed, const std::string& function)
{
    return "repeat: KV_SWEEP_SEED=" + std::to_string(seed) + " test_module_sweep --gtest_filter='*/" + function + "'";
}

// ---------------------------------------------------------------------------------------------

class Sweep : public ::testing::TestWithParam<std::size_t> {
protected:
    // The parameter of the suite is an index into LispFunctionTable. The crash reporting is
    // installed once before the first of these tests, not per function.
    static void SetUpTestSuite() { sweep::InstallCrashReporting(EnvInt("KV_SWEEP_TIMEOUT", 20)); }
};

TEST_P(Sweep, CallsLeaveTheHostCleanAndTheDrawingValid)
{
    const std::string function = LispFunctionTable[GetParam()].name;
    const bool runSkipped = EnvFlag("KV_SWEEP_RUN_SKIPPED");
    const bool trace = EnvFlag("KV_SWEEP_TRACE");
    const int calls = EnvInt("KV_SWEEP_CALLS", 100);
    const std::vector<std::string> functions = ModuleFunctions();

    // Calls known to be acceptable for this function, handed to the generator as its starting
    // material. The list stays empty if calls.lsp has no line for the function.
    std::vector<sweep::Call> valid;
    for (const sweep::TableEntry& e : Table("calls.lsp"))
        if (e.call.function == function) valid.push_back(e.call);

    // Has to outlive the audit at the end of the test, because its destructor deletes the saved
    // drawings.
    TempDir dir;
    // The machine's files (plots, dialog pictures) land in the folder too, not in the build tree.
    cadhost::setMachineRoot(dir.file("."));
    std::vector<std::string> saved;   // every drawing left behind, audited at the end

    // The regression cases first, each on a drawing of its own.
    std::set<std::string> knownFaults;
    for (const sweep::TableEntry& e : Table("regressions.lsp")) {
        if (e.call.function != function) continue;
        const std::string text = e.call.text();
        if (!e.skipReason.empty() && !runSkipped) {
            // Remembered by its printed text, so the seeds below also pass over the same call when
            // they happen to generate it. With KV_SWEEP_RUN_SKIPPED=1 the set stays empty and
            // nothing is passed over.
            knownFaults.insert(text);
            std::cout << "regressions.lsp:" << e.line << " skipped (" << e.skipReason << "): " << text << "\n";
            continue;
        }
        sweep::Drawing drawing;
        std::string error;
        ASSERT_TRUE(drawing.open(DataFile("drawing.dxf"), error)) << error;
        const std::string problem = drawing.run(e.call, "regressions.lsp:" + std::to_string(e.line) + ": " + text);
        EXPECT_EQ(problem, "") << "regressions.lsp:" << e.line << ": " << text;
        // A broken host ends the test for this function at once: no save, no seeds and no audit.
        // After other failures the drawing is still saved and audited.
        if (drawing.hostBroken()) return;
        const std::string path = dir.file(function + "-line" + std::to_string(e.line) + ".dxf");
        EXPECT_TRUE(drawing.save(path, error)) << error;
        saved.push_back(path);
        std::string faults;
        drawing.close(faults);
        EXPECT_EQ(faults, "") << "unloading after regressions.lsp:" << e.line;
    }

    for (const std::uint64_t seed : Seeds()) {
        // Built anew from the seed and the function name, so the sequence does not depend on which
        // tests ran before. That is what lets the repeat hint reproduce a failure with a filter
        // for one function.
        sweep::Generator generator(sweep::FunctionSeed(seed, function), function, valid);
        sweep::Drawing drawing;
        std::string error;
        ASSERT_TRUE(drawing.open(DataFile("drawing.dxf"), error)) << error;
        // All calls of a seed work on the same drawing, so call 40 meets what calls 0 to 39 left
        // there. A failure may therefore need its predecessors and not show up when the call runs
        // alone.
        for (int k = 0; k < calls; ++k) {
            const sweep::Call call = generator.next();
            const std::string text = call.text();
            // What a failure prints must go into the regression table as it is.
            std::string again;
            // A parse error is turned into the text to compare, so the assertion below prints the
            // parser's reason beside the call.
            try {
                again = sweep::ParseCall(text, functions).text();
            } catch (const std::exception& e) {
                again = e.what();
            }
            ASSERT_EQ(again, text) << "a generated call does not read back";
            // Comes after generator.next(), so a skipped call still uses up its number k and the
            // calls after it stay the same.
            if (knownFaults.count(text) != 0) continue;

            const std::string context = "seed " + std::to_string(seed) + " call " + std::to_string(k) + ": " + text;
            // Written to the unbuffered error stream before the run, so the last line shown names
            // the call even if the process dies in it.
            if (trace) std::cerr << context << "\n";
            std::string value;
            // The context goes along because the crash reporting prints it when the call aborts or
            // runs out of time and no return value comes back.
            const std::string problem = drawing.run(call, context, &value);
            if (trace) std::cerr << "  -> " << value << "\n";
            if (!problem.empty()) {
                // The drawing may be left in any state now: this seed stops here.
                ADD_FAILURE() << "seed " << seed << ", call " << k << " of " << function << " failed:\n"
                              << problem << "for regressions.lsp: " << text << "\n"
                              << RepeatHint(seed, function);
                if (drawing.hostBroken()) return;
                // Leaves only the loop over the calls. The drawing is still saved, closed, read
                // back and audited, and the next seed opens a fresh one.
                break;
            }
        }
        const std::string path = dir.file(function + "-" + std::to_string(seed) + ".dxf");
        EXPECT_TRUE(drawing.save(path, error)) << error;
        saved.push_back(path);
        std::string faults;
        drawing.close(faults);
        EXPECT_EQ(faults, "") << "unloading after seed " << seed;

        // The host itself reads back what it wrote.
        AcDbDatabase db(false);
        cadhost::DxfError err;
        // A check separate from the audit: this one uses the host's own reader, right after each
        // seed, while the script looks at all files together later.
        EXPECT_TRUE(cadhost::loadDxf(path, db, err)) << "seed " << seed << ": " << err.text();
    }

    // One script run covers every saved drawing. The list cannot be empty here, since each seed
    // that gets this far has added its file.
    std::string output;
    EXPECT_EQ(AuditDrawings(saved, output), 0) << output;
}

// The range excludes its end, so the indexes run from 0 to kLispFunctionCount - 1.
INSTANTIATE_TEST_SUITE_P(Module, Sweep, ::testing::Range<std::size_t>(0, kLispFunctionCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each one once, so the table's names have to keep to
                             // that.
                             return std::string(LispFunctionTable[info.param].name);
                         });

// ---------------------------------------------------------------------------------------------
// The tables and the drawing the sweep stands on.

TEST(SweepTables, ReadAndNameOnlyTheModulesFunctions)
{
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its own
    // and the entries are needed afterwards.
    std::vector<sweep::TableEntry> valid;
    ASSERT_NO_THROW(valid = Table("calls.lsp"));
    EXPECT_FALSE(valid.empty());
    // The sweep takes calls from this table without looking at skipReason, so a SKIP line here
    // would feed a known fault to the generator.
    for (const auto& e : valid) EXPECT_EQ(e.skipReason, "") << "calls.lsp:" << e.line << " holds no known faults";
    EXPECT_NO_THROW(Table("regressions.lsp"));
}

TEST(SweepTables, KnownFaultsKeepTheirReasonAndLine)
{
    TempDir dir;
    const std::string path = dir.file("table.lsp");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // ReadTable opens it. The text covers a comment, a blank line, leading spaces and a CRLF
    // ending.
    std::ofstream(path) << "; a comment\n"
                           "\n"
                           "   tzk_redraw\r\n"
                           "SKIP \"leaves the slot open\" tzk_wpath (55 10) (55 10) 0 0 ANSWERS: \"Y\"\n";
    const std::vector<sweep::TableEntry> entries = sweep::ReadTable(path, ModuleFunctions());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].skipReason, "");
    EXPECT_EQ(entries[0].call.text(), "tzk_redraw");
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[1].skipReason, "leaves the slot open");
    EXPECT_EQ(entries[1].call.text(), "tzk_wpath (55 10) (55 10) 0 0 ANSWERS: \"Y\"");

    // A SKIP without a reason, with an empty reason, and with a reason but no call.
    for (const char* bad : {"SKIP tzk_redraw\n", "SKIP \"\" tzk_redraw\n", "SKIP \"why\"\n"}) {
        std::ofstream(path) << "tzk_redraw\n" << bad;
        try {
            sweep::ReadTable(path, ModuleFunctions());
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path + ":2: "), std::string::npos) << e.what();
        }
    }
}

TEST(SweepTables, LinesReadBackAsTheyArePrinted)
{
    const std::vector<std::string> functions = ModuleFunctions();
    // Most lines are already in printed form and must come back unchanged. The second is
    // normalised: the function name becomes lower case and the quote before the list is dropped.
    const struct {
        const char* line;
        const char* printed;   // nullptr: as written
    } cases[] = {
        {"tzk_wpath (60 10) (60 10) 0 0 \"I\" \"N\" \"N\" \"WIRE\" \"N\" 3.0", nullptr},
        {"TZK_CHKPIO '(10 10.5 0) ENT:SQUARE", "tzk_chkpio (10 10.5 0) ENT:SQUARE"},
        {"tzk_ssfree SS:ALL nil T ((1 . 2) (\"a\" (ENT:LINE))) ANSWERS: \"Y\" \"\"", nullptr},
        {"tzk_sortstr (\"tab\\there\" \"\\\\\" \"\\\"\") 1.0e+308 -2147483648 32768", nullptr},
        {"tzk_wpath (NUM:INF 0) (0 NUM:NAN) NUM:-INF", nullptr},
        {"tzk_redraw", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sweep::ParseCall(c.line, functions).text(), c.printed != nullptr ? c.printed : c.line);
    }
}

TEST(SweepTables, BadLinesAreRefusedWithTheReason)
{
    const std::vector<std::string> functions = ModuleFunctions();
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"tzk_nosuch 1", "no function tzk_nosuch"},
        {"(tzk_redraw)", "starts with the function's name"},
        {"tzk_chkpio (10 10) ENT:NOSUCH", "unknown placeholder ENT:NOSUCH"},
        {"tzk_chkpio (10 10) (FOO)", "unknown placeholder FOO"},
        {"tzk_redraw ANSWERS: 1", "answers after ANSWERS: are strings"},
        {"tzk_redraw \"open", "malformed string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            sweep::ParseCall(c.line, functions);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // Only part of the message is compared, so its wording around the reason may change.
            // An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(SweepTables, SameSeedSameCallsOtherSeedOtherCalls)
{
    // Parses the call and builds the generator afresh each time, so two runs share no state and
    // equal lists can come only from equal seeds.
    auto texts = [](std::uint64_t seed) {
        std::vector<sweep::Call> valid = {sweep::ParseCall("tzk_chkpio (10 10) ENT:SQUARE", ModuleFunctions())};
        sweep::Generator generator(sweep::FunctionSeed(seed, "tzk_chkpio"), "tzk_chkpio", valid);
        std::vector<std::string> out;
        for (int i = 0; i < 50; ++i) out.push_back(generator.next().text());
        return out;
    };
    EXPECT_EQ(texts(7), texts(7));
    EXPECT_NE(texts(7), texts(8));
}

TEST(SweepDrawing, EveryPlaceholderNamesWhatItSays)
{
    sweep::Drawing drawing;
    std::string error;
    ASSERT_TRUE(drawing.open(DataFile("drawing.dxf"), error)) << error;
    // DXF type and layer of each placeholder's entity. ENT:ERASED has no row, as the loop handles
    // it before the lookup.
    const std::map<std::string, std::pair<const char*, const char*>> expected = {
        {"ENT:SQUARE", {"LWPOLYLINE", "CONTOUR"}}, {"ENT:SLOT", {"LWPOLYLINE", "CONTOUR"}},
        {"ENT:CWPOLY", {"LWPOLYLINE", "CONTOUR"}}, {"ENT:DISC", {"LWPOLYLINE", "CONTOUR"}},
        {"ENT:CIRCLE", {"CIRCLE", "HOLES"}},       {"ENT:TINYCIRCLE", {"CIRCLE", "HOLES"}},
        {"ENT:LINE", {"LINE", "CHAIN"}},           {"ENT:LINE2", {"LINE", "CHAIN"}},
        {"ENT:ARC", {"ARC", "CHAIN"}},             {"ENT:OPENPOLY", {"LWPOLYLINE", "CONTOUR"}},
        {"ENT:TEXT", {"TEXT", "NOTES"}},           {"ENT:STRAYLINE", {"LINE", "0"}},
        {"ENT:PARKED", {"CIRCLE", "PARKED"}},      {"ENT:COLD", {"LINE", "COLD"}},
        {"ENT:PATH", {"LWPOLYLINE", "WIRE"}},      {"ENT:BOWTIE", {"LWPOLYLINE", "CONTOUR"}},
        {"ENT:DUPVERTEX", {"LWPOLYLINE", "CONTOUR"}}, {"ENT:FLIPPED", {"LWPOLYLINE", "CONTOUR"}},
        {"ENT:LAST", {"LWPOLYLINE", "CONTOUR"}},
    };
    // Baseline for the comparison after the loop: each list that acdbEntGet returns belongs to the
    // caller and must be released.
    const long buffers = cadhost::liveResbufCount();
    for (const std::string& placeholder : sweep::EntityPlaceholders()) {
        SCOPED_TRACE(placeholder);
        sweep::Drawing::Sets sets;
        const ValuePtr v = drawing.resolve(makeSymbol(placeholder), sets);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->type, Type::Ename);
        EXPECT_TRUE(sets.empty());
        resbuf* groups = acdbEntGet(v->name);
        if (placeholder == "ENT:ERASED") {
            // An erased entity still resolves to a name, but the host has no data to return for
            // it.
            EXPECT_EQ(groups, nullptr);
            continue;
        }
        ASSERT_NE(groups, nullptr);
        std::string type, layer;
        for (const resbuf* rb = groups; rb != nullptr; rb = rb->rbnext) {
            // The type may come under restype 0 or RTDXF0, so both are accepted. The strings are
            // copied because acutRelRb frees them with the list.
            if (rb->restype == 0 || rb->restype == RTDXF0) type = rb->resval.rstring;
            if (rb->restype == 8) layer = rb->resval.rstring;
        }
        acutRelRb(groups);
        // A new placeholder without a row fails here with its name in the trace, instead of at()
        // throwing below.
        ASSERT_EQ(expected.count(placeholder), 1u);
        EXPECT_EQ(type, expected.at(placeholder).first);
        EXPECT_EQ(layer, expected.at(placeholder).second);
    }
    EXPECT_EQ(cadhost::liveResbufCount(), buffers);

    const struct {
        const char* placeholder;
        double value;
    } reals[] = {{"NUM:INF", HUGE_VAL}, {"NUM:-INF", -HUGE_VAL}, {"NUM:NAN", std::nan("")}};
    for (const auto& r : reals) {
        sweep::Drawing::Sets sets;
        const ValuePtr v = drawing.resolve(makeSymbol(r.placeholder), sets);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->type, Type::Real) << r.placeholder;
        // Compared as printed text, because NaN is unequal even to itself and a numeric comparison
        // would fail for NUM:NAN.
        EXPECT_EQ(formatReal(v->real), formatReal(r.value)) << r.placeholder;
    }

    // Sets: their sizes, and the freed one is a stale name.
    const std::map<std::string, int> sizes = {{"SS:EMPTY", 0}, {"SS:ONE", 1}, {"SS:ALL", 19}, {"SS:FREED", -1}};
    for (const std::string& placeholder : sweep::SetPlaceholders()) {
        SCOPED_TRACE(placeholder);
        sweep::Drawing::Sets sets;
        const ValuePtr v = drawing.resolve(makeSymbol(placeholder), sets);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->type, Type::Picks);
        Adesk::Int32 length = -1;
        if (acedSSLength(v->name, &length) != RTNORM) length = -1;
        EXPECT_EQ(length, sizes.at(placeholder));
        // Releases the sets that resolve recorded, before the next placeholder is resolved.
        sweep::Drawing::freeSets(sets);
    }
    std::string faults;
    drawing.close(faults);
    EXPECT_EQ(faults, "");
}

// ---------------------------------------------------------------------------------------------
// The checks see every kind of fault: functions of a test application that each commit one.

struct FaultyEntry {
    // The values must follow the order of the names in Entry, which registers names[i] under code
    // i + 1: "kv_leave_open" is names[1] and gets 2, the value of LeaveOpen. A new fault needs an
    // enumerator, a name and a higher loop bound.
    enum Code { Clean = 1, LeaveOpen, LeakList, LeakSet, HoldLock, StaleSet, Throw, Crash, Overflow, Hang };
    // Keeps the entity opened by kv_leave_open within the test's reach. It returns a reference so
    // that the test can close the entity and also clear the pointer.
    static AcDbEntity*& LeftOpen()
    {
        static AcDbEntity* entity = nullptr;
        return entity;
    }
    static int Entry(int msg, void*)
    {
        if (msg == AcRx::kLoadDwgMsg) {
            const char* names[] = {"kv_clean",     "kv_leave_open", "kv_leak_list", "kv_leak_set", "kv_hold_lock",
                                   "kv_stale_set", "kv_throw",      "kv_crash",     "kv_overflow", "kv_hang"};
            for (int i = 0; i < 10; ++i) acedDefun(names[i], i + 1);
        } else if (msg == AcRx::kInvkSubrMsg) {
            // acedGetFunCode gives back the number registered with acedDefun, which Run reads as a
            // Code.
            Run(acedGetFunCode());
        }
        return 0;
    }
    static void Run(int code)
    {
        ads_name ss = {0, 0};
        switch (code) {
        case LeaveOpen: {
            ads_name first;
            AcDbObjectId id;
            // A null name asks for the first entity of the drawing. It is opened for read and
            // stays open until the test closes it through LeftOpen().
            if (acdbEntNext(nullptr, first) == RTNORM && acdbGetObjectId(id, first) == Acad::eOk)
                acdbOpenAcDbEntity(LeftOpen(), id, AcDb::kForRead);
            break;
        }
        case LeakList: acutBuildList(RTSHORT, 1, 0); break;
        // Null for both names creates a new empty set, which is never freed here.
        case LeakSet: acedSSAdd(nullptr, nullptr, ss); break;
        // No unlockDocument follows, so the lock outlasts the call.
        case HoldLock: acDocManager->lockDocument(acDocManager->curDocument()); break;
        case StaleSet:
            acedSSAdd(nullptr, nullptr, ss);
            acedSSFree(ss);
            // The variable still holds the name after the set is freed, and that dead name becomes
            // the function's result.
            acedRetName(ss, RTPICKS);
            break;
        case Throw: throw std::runtime_error("thrown by the handler");
        case Crash: std::abort();
        case Overflow: {
            // Valid indexes are 0 to 3, so 4 is one byte past the end. Being volatile, it keeps
            // the compiler from working out the access in advance and dropping or rejecting it.
            volatile int past = 4;
            char* bytes = new char[4];
            bytes[past] = 1;
            delete[] bytes;
            break;
        }
        case Hang:
            // Never returns, so only the time bound can end the call; sleeping keeps the wait from
            // loading a processor.
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Clean lands here: it returns nil and leaves nothing behind.
        default: acedRetNil(); break;
        }
    }
};

class SweepChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        sweep::InstallCrashReporting(20);
        std::string error;
        ASSERT_TRUE(drawing.open(DataFile("drawing.dxf"), error)) << error;
        app = cadhost::attachApplication(FaultyEntry::Entry, nullptr, nullptr);
        ASSERT_NE(app, nullptr);
        // Entry defines the kv_ functions only on this message; without it they would all be
        // reported as not defined.
        cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
    }
    void TearDown() override
    {
        // The application goes first, while the drawing it worked on is still open. What close
        // reports is not judged here, since these tests cause faults on purpose.
        cadhost::unloadApplication(app);
        std::string faults;
        drawing.close(faults);
    }
    std::string Run(const char* function)
    {
        sweep::Call call;
        call.function = function;
        // The arguments make the harness resolve a set and an entity for each call. The clean
        // function must still report nothing, which shows that the harness's own set is not
        // mistaken for a leak.
        call.args = {makeSymbol("SS:ALL"), makeSymbol("ENT:SQUARE")};
        return drawing.run(call, std::string("check ") + function);
    }

    sweep::Drawing drawing;
    cadhost::Application* app = nullptr;
};

TEST_F(SweepChecks, EachKindOfFaultIsReported)
{
    // The control case: without a clean result here, the reports below would prove nothing about
    // the faults.
    EXPECT_EQ(Run("kv_clean"), "");
    const struct {
        const char* function;
        const char* report;
    } cases[] = {
        {"kv_leave_open", "left open"},
        {"kv_leak_list", "result-buffer list left allocated"},
        {"kv_leak_set", "selection set left allocated"},
        {"kv_hold_lock", "still locked"},
        {"kv_stale_set", "selection set that is not live"},
        {"kv_nosuch", "not defined"},
        {"kv_throw", "exception escaped the plug-in: thrown by the handler"},
    };
    for (const auto& c : cases) {
        const std::string problem = Run(c.function);
        EXPECT_NE(problem.find(c.report), std::string::npos) << c.function << ": " << problem;
        // Only kv_leave_open fills this pointer. The entity has to be closed before the clean run
        // below, or that run would meet it still open.
        if (AcDbEntity*& open = FaultyEntry::LeftOpen()) {
            open->close();
            open = nullptr;
        }
        cadhost::resetStrictFaults();
        // Each case is judged on its own: the next one starts clean.
        EXPECT_EQ(Run("kv_clean"), "") << "after " << c.function;
    }
}

using SweepChecksDeathTest = SweepChecks;

// The weak symbol has a null address when no sanitizer runtime is linked in, so it can be tested
// without being called.
bool SanitizersLinked() { return __sanitizer_set_death_callback != nullptr; }

// Each in a child process: the call ends the process.
TEST_F(SweepChecksDeathTest, ACallThatKillsOrHangsIsNamed)
{
    // This style starts the test program again for each death statement and replays the test up to
    // it, instead of only forking, so threads in the parent cannot disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Run("kv_crash"), "sweep: abort during check kv_crash");
    // Without a sanitizer nothing is bound to notice a write one byte past the block, so the child
    // might survive and the expectation would fail.
    if (SanitizersLinked()) {
        EXPECT_DEATH(Run("kv_overflow"), "sweep: sanitizer report during check kv_overflow");
    }
    // The shorter bound is set inside the statement and so applies to the child only: the hang
    // ends after about a second, and the parent keeps its 20.
    EXPECT_DEATH(
        {
            sweep::SetCallTimeout(1);
            Run("kv_hang");
        },
        "sweep: no answer within the call's time bound during check kv_hang");
}

}  // namespace

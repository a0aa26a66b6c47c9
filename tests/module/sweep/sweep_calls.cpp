// Calls in table form, the tables, and the generator of calls.
#include "sweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "lisp/printer.h"
#include "lisp/reader.h"

using namespace cadhost::lisp;

namespace sweep {

namespace {

// Turns written lines into calls and calls back into text, and makes up new calls at random.
// ReadTable and ParseCall share one path: ReadLine lets the Lisp reader split the line into items,
// then CallOf checks the function name, the symbols and the answers. The Generator starts from
// such calls, or from nothing, and draws its choices from its own Rng. Entities, selection sets
// and non-finite reals stay placeholder symbols all the way through, so a generated call can be
// printed by text() and parsed again; Drawing::resolve swaps in real values when the call is run.
const char* const kAnswersMarker = "ANSWERS:";

std::string Lower(std::string s)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsPlaceholder(const std::string& upper)
{
    // The match is exact and the lists are in upper case, so the caller must pass upper-case text.
    for (const auto* names : {&EntityPlaceholders(), &SetPlaceholders(), &NumberPlaceholders()}) {
        if (std::find(names->begin(), names->end(), upper) != names->end()) return true;
    }
    return false;
}

// Symbols other than T can only be placeholders; anything else would be refused by the
// conversion and so could never reach the module.
void CheckSymbols(const ValuePtr& v)
{
    // Nil is a null pointer here, which is also what ends the walk down a list.
    if (v == nullptr) return;
    // Both halves are walked, so a placeholder in the tail of a dotted pair is checked like one in
    // a proper list.
    if (v->type == Type::Cons) {
        CheckSymbols(v->car);
        CheckSymbols(v->cdr);
    } else if (v->type == Type::Symbol && v->text != "T" && !IsPlaceholder(v->text)) {
        throw std::runtime_error("unknown placeholder " + v->text);
    }
}
}  // namespace

const std::vector<std::string>& EntityPlaceholders()
{
    // Names are picked by index, so adding or moving one changes what a given seed generates. Each
    // name except ENT:LAST also needs a row in kFixtureEntities; without one, Drawing::resolve
    // hands the bare symbol on.
    static const std::vector<std::string> names = {
        "ENT:SQUARE",   "ENT:SLOT",      "ENT:CWPOLY", "ENT:DISC",     "ENT:BOWTIE",
        "ENT:DUPVERTEX", "ENT:FLIPPED",  "ENT:OPENPOLY", "ENT:PATH",   "ENT:CIRCLE",
        "ENT:TINYCIRCLE", "ENT:LINE",    "ENT:LINE2",  "ENT:ARC",      "ENT:TEXT",
        "ENT:STRAYLINE", "ENT:PARKED",   "ENT:COLD",   "ENT:ERASED",   "ENT:LAST",
    };
    return names;
}

const std::vector<std::string>& SetPlaceholders()
{
    // Drawing::resolve goes by the SS: prefix, so a new name that gets no branch of its own there
    // would give an empty set.
    static const std::vector<std::string> names = {"SS:EMPTY", "SS:ONE", "SS:ALL", "SS:FREED"};
    return names;
}

const std::vector<std::string>& NumberPlaceholders()
{
    static const std::vector<std::string> names = {"NUM:INF", "NUM:-INF", "NUM:NAN"};
    return names;
}

std::string Call::text() const
{
    std::string s = function;
    for (const ValuePtr& a : args) s += " " + prin1Form(a);
    // The marker is left out when there are no answers, which reads back as the same call: no
    // answers and no marker both mean that every prompt is cancelled.
    if (!answers.empty()) {
        s += " ";
        s += kAnswersMarker;
        for (const std::string& a : answers) s += " " + quoteString(a);
    }
    return s;
}

namespace {
std::vector<ValuePtr> ReadLine(const std::string& line)
{
    // The reader's own error type is turned into std::runtime_error, the one type ParseCall
    // promises its callers.
    try {
        return readAll(line);
    } catch (const ReadError& e) {
        throw std::runtime_error(e.what());
    }
}

Call CallOf(const std::vector<ValuePtr>& items, std::size_t first, const std::vector<std::string>& functions)
{
    // The index is tested before the item is touched, so an empty line given to ParseCall, or a
    // SKIP "reason" with no call behind it, ends in this message and not in a read past the end.
    if (first >= items.size() || items[first] == nullptr || items[first]->type != Type::Symbol)
        throw std::runtime_error("a call starts with the function's name");
    Call call;
    // The name is lowered and then looked up exactly, so `functions` must hold lower-case names.
    call.function = Lower(items[first]->text);
    if (std::find(functions.begin(), functions.end(), call.function) == functions.end())
        throw std::runtime_error("the module has no function " + call.function);
    std::size_t i = first + 1;
    for (; i < items.size() && !isSymbol(items[i], kAnswersMarker); ++i) {
        // A call pasted from AutoLISP quotes its lists: '(60 10) stands for (60 10).
        const ValuePtr& item = items[i];
        // Only a form of exactly (QUOTE x) around a whole argument is unwrapped. A quote deeper
        // inside a list stays, and CheckSymbols then refuses its QUOTE symbol.
        const bool quoted = isCons(item) && isSymbol(item->car, "QUOTE") && isCons(item->cdr) && item->cdr->cdr == nullptr;
        call.args.push_back(quoted ? item->cdr->car : item);
        // Checked after the unwrapping, or the outer QUOTE itself would be refused as an unknown
        // placeholder.
        CheckSymbols(call.args.back());
    }
    // The increment steps over the marker. Without a marker i already equals the size, say 3, and
    // becomes 4, so the loop does not run.
    for (++i; i < items.size(); ++i) {
        if (items[i] == nullptr || items[i]->type != Type::String)
            throw std::runtime_error(std::string("answers after ") + kAnswersMarker + " are strings");
        call.answers.push_back(items[i]->text);
    }
    return call;
}
}  // namespace

Call ParseCall(const std::string& line, const std::vector<std::string>& functions)
{
    // Reading starts at item 0, so a SKIP prefix is not understood here: SKIP would be looked up
    // as a function name.
    return CallOf(ReadLine(line), 0, functions);
}

std::vector<TableEntry> ReadTable(const std::string& path, const std::vector<std::string>& functions)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<TableEntry> entries;
    std::string line;
    // The count rises in the loop header, which `continue` still passes through, so blank and
    // comment lines are counted and the number matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // The carriage return is in the set so that an empty line of a file with Windows line ends
        // counts as blank.
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == ';') continue;
        TableEntry entry;
        entry.line = number;
        try {
            const std::vector<ValuePtr> items = ReadLine(line);
            std::size_t first = 0;
            if (!items.empty() && isSymbol(items[0], "SKIP")) {
                // An empty reason is refused because an empty skipReason marks an entry that is to
                // be run.
                if (items.size() < 2 || items[1] == nullptr || items[1]->type != Type::String || items[1]->text.empty())
                    throw std::runtime_error("SKIP takes a reason in double quotes");
                entry.skipReason = items[1]->text;
                first = 2;
            }
            entry.call = CallOf(items, first, functions);
        } catch (const std::exception& e) {
            // Errors from the reader, the SKIP check and CallOf all pass through here and gain the
            // path and line number.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// ---- random numbers --------------------------------------------------------------------------

namespace {
std::uint64_t SplitMix(std::uint64_t& x)
{
    // The caller's x moves on by an odd constant at each call, and the steps below map different
    // inputs to different outputs. Four calls in a row therefore give four different words.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must lie in 1..63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Rng::Rng(std::uint64_t seed)
{
    // The generator would stay at zero for good if all four words were zero. SplitMix rules that
    // out, even for seed 0, because the four words differ from each other.
    for (std::uint64_t& s : mState) s = SplitMix(seed);
}

std::uint64_t Rng::next()
{
    // The result comes from the state before it is stepped, and t must be taken before mState[1]
    // changes. The lines after that use words already updated, so their order is part of the
    // algorithm; swapping two of them changes the sequence for every seed.
    const std::uint64_t result = Rotl(mState[1] * 5, 7) * 9;
    const std::uint64_t t = mState[1] << 17;
    mState[2] ^= mState[0];
    mState[3] ^= mState[1];
    mState[1] ^= mState[2];
    mState[0] ^= mState[3];
    mState[2] ^= t;
    mState[3] = Rotl(mState[3], 45);
    return result;
}

// For n of 0 or 1 the answer is 0 and no random number is used up. An empty list would thus still
// be indexed at 0, so pick() needs at least one item.
int Rng::below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
bool Rng::chance(int percent) { return below(100) < percent; }
// The shift keeps 53 bits, as many as a double holds exactly, and the factor 2^-53 scales them to
// 0 up to just under 1. A raw value of 2^63 becomes 2^52 and then 0.5, so between(-200, 200) gives
// 0.
double Rng::between(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1.0p-53); }

std::uint64_t FunctionSeed(std::uint64_t baseSeed, const std::string& function)
{
    std::uint64_t h = 0xCBF29CE484222325ull;   // FNV-1a
    for (unsigned char c : function) h = (h ^ c) * 0x100000001B3ull;
    // Multiplying by an odd number loses nothing modulo 2^64, so two different base seeds never
    // give one function the same seed. A base seed of 0 leaves the plain hash of the name.
    return h ^ (baseSeed * 0x9E3779B97F4A7C15ull);
}

// ---- the generator -------------------------------------------------------------------------

namespace {

// A real as the table can write it: infinities and NaN by their placeholders.
ValuePtr Real(double v)
{
    if (std::isnan(v)) return makeSymbol("NUM:NAN");
    if (std::isinf(v)) return makeSymbol(v > 0 ? "NUM:INF" : "NUM:-INF");
    return makeReal(v);
}

// Integers at the 16- and 32-bit limits (they cross from RTSHORT to RTLONG), reals where
// integers are expected, and reals at the ends of the double range.
const std::vector<ValuePtr>& Numbers()
{
    // The lowest integer is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int. These values are handed out again and again, so code that changes an argument must
    // put a new value in its place and not edit this one.
    static const std::vector<ValuePtr> values = {
        makeInt(0), makeInt(1), makeInt(-1), makeInt(2), makeInt(3), makeInt(4), makeInt(5), makeInt(8),
        makeInt(32767), makeInt(32768), makeInt(-32768), makeInt(-32769), makeInt(65535), makeInt(100000),
        makeInt(2147483647), makeInt(-2147483647 - 1),
        makeReal(0.0), makeReal(-0.0), makeReal(0.5), makeReal(1.5), makeReal(2.0), makeReal(3.0), makeReal(-3.0),
        makeReal(0.25), makeReal(32767.5), makeReal(2147483648.0), makeReal(-2147483649.0),
        makeReal(3.141592653589793), makeReal(6.283185307179586),
        makeReal(1e12), makeReal(1.0000001e12), makeReal(-1e12), makeReal(1e13),
        makeReal(1e308), makeReal(-1e308), makeReal(1.7976931348623157e308),
        makeReal(1e-10), makeReal(1e-11), makeReal(1e-308), makeReal(4.9406564584124654e-324),
        makeSymbol("NUM:INF"), makeSymbol("NUM:-INF"), makeSymbol("NUM:NAN"),
    };
    return values;
}

// On the drawing's outlines (vertices, middles of lines and arcs), inside them and elsewhere.
const std::vector<std::pair<double, double>>& DrawingPoints()
{
    static const std::vector<std::pair<double, double>> points = {
        {10, 0},  {20, 10}, {0, 0},   {20, 20}, {10, 10}, {40, 5},  {55, 10}, {40, 15}, {25, 10},
        {40, 10}, {60, 10}, {70, 20}, {70, 0},  {85, 10}, {80, 20}, {70, 10}, {93, 7},  {93, 13},
        {93, 10}, {10, 40}, {14, 40}, {10, 44}, {40, 30}, {50, 35}, {40, 50}, {30, 40}, {40, 40},
        {60, 30}, {70, 35}, {80, 30}, {60, 50}, {92, 40}, {95, 50}, {50, 55}, {10, 55}, {92.5, 2.5},
        {105, 3}, {105, 0}, {110, 5}, {105, 5}, {5, 65},  {10, 65}, {0, 65},  {35, 60}, {40, 65}, {40, 60},
        {65, 60}, {60, 65}, {65, 65}, {72.5, 65},
    };
    return points;
}

const std::vector<std::string>& Strings()
{
    // Keywords in several spellings stand beside wildcards, format specifiers, quotes and control
    // bytes. The last two, 300 and 1000 characters long, would not fit a 256-byte buffer.
    static const std::vector<std::string> values = {
        "", "I", "O", "Y", "N", "WIRE", "i", "o", "y", "n", "wire", "YES", "NO", "yes", "0", "CONTOUR",
        "HOLES", "CHAIN", "PARKED", "COLD", "LOCKED", "NOSUCHLAYER", "*", "W*", "~*", "C*,H*", "1", "-1",
        "3.0", "1e99", "inf", "nan", "2147483648", " ", "a b", "%s%s%s%n", "\\", "\"", "\n", "\x1b",
        "\xE5\x88\x87\xE5\x89\xB2" /* a layer name in UTF-8 */, "*.dxf", "/", "..", "PUNCH 1", "ALL", "L", "P",
        std::string(300, 'x'), std::string(1000, 'W'),
    };
    return values;
}

const std::vector<std::string>& AnswerTexts()
{
    // The empty answer is listed twice so that it is picked twice as often as any other. 100, 104,
    // 10B and 110 are also handles in kFixtureEntities.
    static const std::vector<std::string> values = {
        "", "", "Y", "N", "y", "Yes", "No", "I", "O", "WIRE", "OK", "Cancel", "Retry", "Abort", "0", "1",
        "-1", "2.5", "1e308", "10,0", "55,10", "14,40", "40,30", "1e308,1e308", "100", "104", "10B", "110", "ALL",
        "L", "P", "x", "\\", std::string(200, 'A'),
    };
    return values;
}

}  // namespace

Generator::Generator(std::uint64_t seed, std::string function, std::vector<Call> validCalls)
    : mRng(seed), mFunction(std::move(function)), mValid(std::move(validCalls))
{
}

ValuePtr Generator::number()
{
    // One number in four is an integer from -5 to 15 and one in four an ordinary real; cases 2 and
    // 3 share the default, so half come from the edge values.
    switch (mRng.below(4)) {
    case 0: return makeInt(mRng.below(21) - 5);
    case 1: return makeReal(mRng.between(-200.0, 200.0));
    default: return mRng.pick(Numbers());
    }
}

ValuePtr Generator::point()
{
    const bool threeD = mRng.chance(25);
    std::vector<ValuePtr> coords;
    switch (mRng.below(6)) {
    case 0: {   // huge or extreme coordinates, mixed with ordinary ones
        // This case returns at once, so it adds its own third coordinate and skips the one
        // appended at the end.
        for (int i = 0; i < (threeD ? 3 : 2); ++i) coords.push_back(mRng.chance(50) ? mRng.pick(Numbers()) : number());
        return makeList(coords);
    }
    case 1:
        coords = {makeReal(mRng.between(-10.0, 110.0)), makeReal(mRng.between(-10.0, 70.0))};
        break;
    default: {
        const auto& p = mRng.pick(DrawingPoints());
        // Integers and reals mixed, as a user types them.
        coords = {mRng.chance(50) ? makeInt(static_cast<int>(p.first)) : makeReal(p.first), makeReal(p.second)};
        // The cast above cuts off the fraction: 92.5 could have become the integer 92, a point no
        // longer on the outline. This puts the real back.
        if (p.first != static_cast<int>(p.first)) coords[0] = makeReal(p.first);
        break;
    }
    }
    if (threeD) coords.push_back(mRng.chance(70) ? makeInt(0) : mRng.pick(Numbers()));
    return makeList(coords);
}

ValuePtr Generator::string() { return makeString(mRng.pick(Strings())); }

ValuePtr Generator::list(int depth)
{
    switch (mRng.below(8)) {
    case 0: {   // a list far deeper than any argument
        ValuePtr v = makeInt(1);
        // Each pass wraps the value once more, giving 40 nested lists. The loop ignores `depth`,
        // which limits only the recursion through anyValue.
        for (int i = 0; i < 40; ++i) v = makeList({v});
        return v;
    }
    case 1: return cons(anyValue(depth + 1), anyValue(depth + 1));   // a dotted pair (or a list)
    case 2: return makeList({point(), point(), point()});
    // The shape of a selection filter: group 0 is the entity type and group 8 the layer, here any
    // of the test strings.
    case 3: return makeList({cons(makeInt(0), makeString("LINE")), cons(makeInt(8), string())});
    default: {
        std::vector<ValuePtr> items;
        const int n = mRng.below(5) + 1;
        for (int i = 0; i < n; ++i) items.push_back(anyValue(depth + 1));
        return makeList(items);
    }
    }
}

ValuePtr Generator::anyValue(int depth)
{
    // One draw is compared with rising limits, so each share is the gap to the limit before: 25%
    // numbers, 20% points, 20% strings, 12% entities, 8% sets, 4% nil and 3% T.
    const int r = mRng.below(100);
    if (r < 25) return number();
    if (r < 45) return point();
    if (r < 65) return string();
    if (r < 77) return makeSymbol(mRng.pick(EntityPlaceholders()));
    if (r < 85) return makeSymbol(mRng.pick(SetPlaceholders()));
    if (r < 89) return nullptr;
    if (r < 92) return symbolT();
    // Lists call back with depth + 1, and at depth 3 a number takes their place, which ends the
    // recursion.
    return depth < 3 ? list(depth) : number();
}

// A value of the same kind, at one of its edges.
ValuePtr Generator::near(const ValuePtr& v)
{
    if (v == nullptr) return symbolT();
    switch (v->type) {
    case Type::Int:
        switch (mRng.below(4)) {
        case 0: return makeReal(v->integer);                       // a real where an integer is expected
        case 1: return makeReal(v->integer + 0.5);
        // The lowest integer has no positive counterpart in 32 bits, so its negation is given as a
        // real. Zero becomes -1, since negating it would change nothing.
        case 2: return v->integer == INT32_MIN ? makeReal(2147483648.0) : makeInt(v->integer == 0 ? -1 : -v->integer);
        default: return mRng.pick(Numbers());
        }
    case Type::Real:
        switch (mRng.below(3)) {
        case 0: return Real(-v->real);
        // The product can overflow: 1e308 times 1e6 is infinite, and Real then writes it as
        // NUM:INF.
        case 1: return Real(v->real * 1e6);
        default: return mRng.pick(Numbers());
        }
    case Type::String: {
        if (mRng.chance(30)) {
            std::string s = v->text;
            for (char& c : s) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
            return makeString(s);
        }
        return string();
    }
    case Type::Symbol:
        if (v->text.rfind("ENT:", 0) == 0) return makeSymbol(mRng.pick(EntityPlaceholders()));
        if (v->text.rfind("SS:", 0) == 0) return makeSymbol(mRng.pick(SetPlaceholders()));
        if (v->text.rfind("NUM:", 0) == 0) return mRng.pick(Numbers());
        // What remains is T, which turns into nil just as nil turns into T above.
        return nullptr;
    case Type::Cons: {
        std::vector<ValuePtr> items = listItems(v);
        // A dotted pair has no plain list of items to rebuild from, so it falls through and is
        // replaced by an arbitrary value.
        if (!items.empty() && isProperList(v)) {
            const int i = mRng.below(static_cast<int>(items.size()));
            if (isNumber(items[i]) && std::isfinite(numberValue(items[i])) && mRng.chance(40)) {
                // A hair beside an outline, a corner or an arc's end.
                static const double kNudges[] = {1e-12, 1e-10, 1e-9, 1e-5, 1e-4, 0.01, 0.1};
                const double nudge = kNudges[mRng.below(7)] * (mRng.chance(50) ? 1 : -1);
                // With (10 0), the first item and a nudge of 0.01, the result is (10.01 0). An
                // integer coordinate becomes a real here.
                items[i] = Real(numberValue(items[i]) + nudge);
                return makeList(items);
            }
            // An item that is itself a list is changed one level further down, so the recursion
            // ends at the innermost items.
            items[i] = mRng.chance(50) ? near(items[i]) : mRng.pick(Numbers());
            if (mRng.chance(20)) items.push_back(mRng.pick(Numbers()));   // a 2-D point becomes 3-D
            return makeList(items);
        }
        return anyValue();
    }
    default: return anyValue();
    }
}

void Generator::mutate(std::vector<ValuePtr>& args)
{
    const int n = static_cast<int>(args.size());
    const int i = mRng.below(std::max(n, 1));
    // With no arguments only case 0 can be drawn. The others index, erase or take a remainder by n
    // and need at least one item.
    switch (mRng.below(n == 0 ? 1 : 8)) {
    case 0: {   // surplus items
        const int more = mRng.below(3) + 1;
        for (int k = 0; k < more; ++k) args.push_back(anyValue());
        break;
    }
    case 1: args[i] = anyValue(); break;
    case 2:
    case 3: args[i] = near(args[i]); break;
    case 4: args.erase(args.begin() + i); break;                     // one item dropped
    // The later arguments move up by one, so they also arrive in the wrong places.
    case 5: args.resize(mRng.below(n)); break;                       // missing items at the end
    // The new size is 0..n-1, so at least one argument goes and possibly all of them.
    case 6: std::swap(args[i], args[mRng.below(n)]); break;
    default: args[i] = makeList({args[i]}); break;                   // an item wrapped in a list
    }
}

std::vector<std::string> Generator::answers()
{
    std::vector<std::string> out;
    if (mRng.chance(35)) return out;   // every prompt cancelled
    const int n = mRng.below(5) + 1;
    for (int i = 0; i < n; ++i) out.push_back(mRng.pick(AnswerTexts()));
    return out;
}

Call Generator::next()
{
    Call call;
    call.function = mFunction;
    const int r = mRng.below(100);
    // With table calls at hand, 15% are repeated as they stand, 45% are mutated and 40% are built
    // from nothing. Without any, every call is free-form.
    if (!mValid.empty() && r < 15) {
        // Only the arguments are taken over; the table's answers are dropped and new ones are
        // drawn below.
        call.args = mRng.pick(mValid).args;
    } else if (!mValid.empty() && r < 60) {
        call.args = mRng.pick(mValid).args;
        mutate(call.args);
        // The first mutation may have emptied the list, which mutate() copes with by adding items.
        if (mRng.chance(30)) mutate(call.args);
    } else {
        // 15% get no arguments. Of the rest, four in five get 1 to 5 and the others 1 to 14.
        const int n = mRng.chance(15) ? 0 : mRng.below(mRng.chance(80) ? 5 : 14) + 1;
        for (int k = 0; k < n; ++k) call.args.push_back(anyValue());
    }
    call.answers = answers();
    return call;
}

}  // namespace sweep

/*
 * Turns evaluator values into result-buffer chains and reads such chains back into values. On the
 * way out, a builder owns the growing chain until it is finished, so a value that cannot be
 * converted throws LispError without leaking what was already built. On the way back, a cursor
 * walks a borrowed chain, and the list reader and the single-item reader call each other for
 * nested lists. Group codes are handled apart from plain values in both directions, because the
 * kind of the group and not the value itself decides which field of the buffer is used.
 */
#include "lisp/convert.h"

#include <cstring>
#include <limits>

#include "host/runtime.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// Builds a chain item by item; releases what it holds when an error leaves it unfinished.
class ChainBuilder {
public:
    // Frees only a chain that an exception left behind, since release() clears mHead.
    ~ChainBuilder() {
        if (mHead != nullptr) acutRelRb(mHead);
    }
    // Links the new buffer before the caller fills in its value, so the destructor finds it even
    // if a later item throws.
    resbuf* add(int type) {
        resbuf* rb = acutNewRb(type);
        if (rb == nullptr) throw LispError("out of result buffers");
        rb->restype = static_cast<short>(type);
        rb->rbnext = nullptr;
        if (mTail == nullptr) mHead = rb;
        else mTail->rbnext = rb;
        mTail = rb;
        return rb;
    }
    // The text is copied with acutNewString because the chain outlives the call and acutRelRb
    // frees its strings.
    void addString(int type, const std::string& text) {
        resbuf* rb = add(type);
        char* copy = nullptr;
        acutNewString(text.c_str(), copy);
        rb->resval.rstring = copy;
    }
    // Hands the chain to the caller, who must free it from then on; null when nothing was added.
    resbuf* release() {
        resbuf* head = mHead;
        mHead = mTail = nullptr;
        return head;
    }

private:
    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr;
};

[[noreturn]] void badType(const char* what, const ValuePtr& v) {
    throw LispError(std::string("bad argument type: ") + what + ": " + prin1Form(v));
}

// Use coords only when the answer is true: a list such as (1 2 3 4) fills it and is then refused
// for its length.
bool isPointList(const ValuePtr& v, std::vector<ValuePtr>& coords) {
    if (!isCons(v) || !isProperList(v)) return false;
    coords = listItems(v);
    if (coords.size() != 2 && coords.size() != 3) return false;
    for (const auto& c : coords)
        if (!isNumber(c)) return false;
    return true;
}

// Adds one value, which may take several buffers: ((1 2) 3) becomes RTLB, RTPOINT, RTSHORT, RTLE
// through the recursion on list items.
void addValue(ChainBuilder& out, const ValuePtr& v) {
    if (v == nullptr) {
        out.add(RTNIL);
        return;
    }
    switch (v->type) {
    case Type::Int:
        // 32767 still goes out as RTSHORT, 32768 as RTLONG.
        if (v->integer >= std::numeric_limits<short>::min() && v->integer <= std::numeric_limits<short>::max())
            out.add(RTSHORT)->resval.rint = static_cast<short>(v->integer);
        else
            out.add(RTLONG)->resval.rlong = v->integer;
        return;
    case Type::Real: out.add(RTREAL)->resval.rreal = v->real; return;
    case Type::String: out.addString(RTSTR, v->text); return;
    case Type::Ename:
    case Type::Picks: {
        resbuf* rb = out.add(v->type == Type::Ename ? RTENAME : RTPICKS);
        rb->resval.rlname[0] = v->name[0];
        rb->resval.rlname[1] = v->name[1];
        return;
    }
    case Type::Symbol:
        if (v->text == "T") out.add(RTT);
        else if (v->text.empty()) out.add(RTVOID);
        else badType("symbol", v);
        return;
    case Type::Cons: {
        std::vector<ValuePtr> coords;
        // The point test comes before the general list case, so (1 2) leaves as one RTPOINT and
        // would read back as (1.0 2.0), not as integers.
        if (isPointList(v, coords)) {
            resbuf* rb = out.add(coords.size() == 2 ? RTPOINT : RT3DPOINT);
            // Fills all three coordinates even for a 2D point, so the third is 0.0 and not left
            // unset.
            for (int i = 0; i < 3; ++i)
                rb->resval.rpoint[i] = i < static_cast<int>(coords.size()) ? numberValue(coords[i]) : 0.0;
            return;
        }
        ValuePtr tail;
        std::vector<ValuePtr> items = listItems(v, &tail);
        out.add(RTLB);
        for (const auto& item : items) addValue(out, item);
        // Example: ("a" . 5) gives RTLB, RTSTR, RTDOTE, RTSHORT, RTLE.
        if (tail != nullptr) {
            out.add(RTDOTE);
            addValue(out, tail);
        }
        out.add(RTLE);
        return;
    }
    }
}

// Converts one (code . value) pair to exactly one buffer. The checks come before add(), so a value
// of the wrong type raises its error without adding a buffer.
void addDxfItem(ChainBuilder& out, const ValuePtr& pair) {
    if (!isCons(pair) || pair->car == nullptr || pair->car->type != Type::Int) badType("DXF group", pair);
    const int code = pair->car->integer;
    const ValuePtr& value = pair->cdr;
    // Only the stored type changes for group 0; the kind below is still looked up with the
    // original code.
    const int type = code == 0 ? RTDXF0 : code;
    switch (valueKind(code)) {
    case ValueKind::String:
        if (value == nullptr || value->type != Type::String) badType("stringp", value);
        out.addString(type, value->text);
        return;
    case ValueKind::Real:
        // Integers are accepted here and widened: (40 . 2) is stored as 2.0.
        if (!isNumber(value)) badType("numberp", value);
        out.add(type)->resval.rreal = numberValue(value);
        return;
    case ValueKind::Short:
        if (value == nullptr || value->type != Type::Int) badType("fixnump", value);
        out.add(type)->resval.rint = static_cast<short>(value->integer);
        return;
    case ValueKind::Long:
        if (value == nullptr || value->type != Type::Int) badType("fixnump", value);
        out.add(type)->resval.rlong = value->integer;
        return;
    case ValueKind::Int64:
        if (value == nullptr || value->type != Type::Int) badType("fixnump", value);
        out.add(type)->resval.mnInt64 = value->integer;
        return;
    case ValueKind::Point: {
        std::vector<ValuePtr> coords;
        // The value is the rest of the list after the code, so (10 1 2) passes (1 2) to the point
        // test and is stored as 1.0, 2.0, 0.0.
        if (!isPointList(value, coords)) badType("point", value);
        resbuf* rb = out.add(type);
        for (int i = 0; i < 3; ++i)
            rb->resval.rpoint[i] = i < static_cast<int>(coords.size()) ? numberValue(coords[i]) : 0.0;
        return;
    }
    case ValueKind::Name: {
        if (value == nullptr || (value->type != Type::Ename && value->type != Type::Picks)) badType("lentityp", value);
        resbuf* rb = out.add(type);
        rb->resval.rlname[0] = value->name[0];
        rb->resval.rlname[1] = value->name[1];
        return;
    }
    // Kinds without a case above are refused, binary data among them, although the reader can show
    // it as hex text.
    default:
        badType("DXF group", pair);
    }
}

// Two upper-case digits per byte: 0x1F becomes "1F". The cast to unsigned char keeps bytes above
// 0x7F from giving a negative index.
std::string hexOf(const ads_binary& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < b.clen; ++i) {
        auto c = static_cast<unsigned char>(b.buf[i]);
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s;
}

// Reads items from `rb` up to an RTLE or the end of the chain.
class ChainReader {
public:
    // The chain is only read, never freed; it stays the caller's and must live as long as the
    // reader.
    explicit ChainReader(const resbuf* rb) : mRb(rb) {}

    // Collects values until the list closes or the chain ends; a nested list that lacks its RTLE
    // simply ends with the chain. The value after an RTDOTE goes to tail, or is dropped when the
    // caller passes none.
    std::vector<ValuePtr> readItems(ValuePtr* tail, bool nested) {
        std::vector<ValuePtr> items;
        while (mRb != nullptr) {
            const short t = mRb->restype;
            if (t == RTLE) {
                mRb = mRb->rbnext;
                if (nested) return items;
                continue;  // an unmatched list end at the top closes nothing
            }
            if (t == RTDOTE) {
                mRb = mRb->rbnext;
                ValuePtr last;
                if (readOne(last) && tail != nullptr) *tail = last;
                continue;
            }
            // Handled here and not in readOne because this group takes in the buffers that follow
            // it, not just its own.
            if (t == -3) {
                mRb = mRb->rbnext;
                items.push_back(readExtendedData());
                continue;
            }
            ValuePtr v;
            if (readOne(v)) items.push_back(v);
        }
        return items;
    }

private:
    // One item (a list for RTLB); false for items that carry no value (RTNONE).
    bool readOne(ValuePtr& out) {
        const resbuf* rb = mRb;
        if (rb == nullptr) return false;
        // The cursor moves on before the switch, so for an RTLB the recursive readItems starts at
        // the first item inside the list.
        mRb = rb->rbnext;
        const short t = rb->restype;
        switch (t) {
        case RTLB: {
            ValuePtr tail;
            std::vector<ValuePtr> items = readItems(&tail, true);
            out = makeList(items, tail);
            return true;
        }
        // Answering false adds nothing to the list, unlike RTNIL, which answers true and adds a
        // nil item.
        case RTNONE: return false;
        case RTVOID: out = nullSymbol(); return true;
        case RTNIL: out = nullptr; return true;
        case RTT: out = symbolT(); return true;
        case RTREAL:
        case RTANG:
        case RTORINT: out = makeReal(rb->resval.rreal); return true;
        case RTSHORT: out = makeInt(rb->resval.rint); return true;
        case RTLONG: out = makeInt(rb->resval.rlong); return true;
        case RTSTR: out = makeString(rb->resval.rstring != nullptr ? rb->resval.rstring : ""); return true;
        case RTENAME: out = makeEname(rb->resval.rlname); return true;
        case RTPICKS: out = makePicks(rb->resval.rlname); return true;
        case RTPOINT:
            out = makeList({makeReal(rb->resval.rpoint[0]), makeReal(rb->resval.rpoint[1])});
            return true;
        case RT3DPOINT:
            out = makeList({makeReal(rb->resval.rpoint[0]), makeReal(rb->resval.rpoint[1]),
                            makeReal(rb->resval.rpoint[2])});
            return true;
        default: break;
        }
        // Any type not matched above is taken as a group code.
        out = groupItem(rb);
        return true;
    }

    ValuePtr groupItem(const resbuf* rb) {
        const int code = rb->restype == RTDXF0 ? 0 : rb->restype;
        ValuePtr key = makeInt(code);
        const ads_u_val& v = rb->resval;
        switch (valueKind(code)) {
        case ValueKind::String: {
            std::string text = v.rstring != nullptr ? v.rstring : "";
            // Remembered for the group 10 items that follow, whose length depends on the entity
            // type; the next group 0 replaces it.
            if (code == 0) mEntityType = text;
            return cons(key, makeString(std::move(text)));
        }
        case ValueKind::Binary: return cons(key, makeString(hexOf(v.rbinary)));
        case ValueKind::Real: return cons(key, makeReal(v.rreal));
        case ValueKind::Short: return cons(key, makeInt(v.rint));
        case ValueKind::Long: return cons(key, makeInt(v.rlong));
        case ValueKind::Int64:
            // Integers are 32-bit here, so larger values become reals: 2147483648 reads as
            // 2147483648.0.
            if (v.mnInt64 >= std::numeric_limits<std::int32_t>::min() &&
                v.mnInt64 <= std::numeric_limits<std::int32_t>::max())
                return cons(key, makeInt(static_cast<std::int32_t>(v.mnInt64)));
            return cons(key, makeReal(static_cast<double>(v.mnInt64)));
        case ValueKind::Name: return cons(key, makeEname(v.rlname));
        case ValueKind::Point:
            if (code == 10 && mEntityType == "LWPOLYLINE")
                return makeList({key, makeReal(v.rpoint[0]), makeReal(v.rpoint[1])});
            return makeList({key, makeReal(v.rpoint[0]), makeReal(v.rpoint[1]), makeReal(v.rpoint[2])});
        // An unknown kind keeps its code with nil as the value, so the item still shows up in the
        // list.
        default: return cons(key, nullptr);
        }
    }

    // (-3 ("APP" items...) ...): each 1001 item starts an application's sublist.
    ValuePtr readExtendedData() {
        // Entered with the cursor just past the -3 buffer. For 1001 "APP", 1000 "text" it answers
        // (-3 ("APP" (1000 . "text"))).
        std::vector<ValuePtr> apps;
        std::vector<ValuePtr> current;
        bool open = false;
        // The RTLE is left unread so that the calling readItems sees it and closes its own list.
        while (mRb != nullptr && mRb->restype != RTLE) {
            if (mRb->restype == 1001) {
                if (open) apps.push_back(makeList(current));
                current.clear();
                // The application name goes in as a bare string, not as a (1001 . name) pair.
                current.push_back(makeString(mRb->resval.rstring != nullptr ? mRb->resval.rstring : ""));
                open = true;
                mRb = mRb->rbnext;
                continue;
            }
            ValuePtr v;
            // readOne must come first in the test: it moves the cursor even for items before the
            // first 1001, which are dropped.
            if (readOne(v) && open) current.push_back(v);
        }
        // The last application has no further 1001 to close it, so it is added here.
        if (open) apps.push_back(makeList(current));
        return cons(makeInt(-3), makeList(apps));
    }

    const resbuf* mRb;
    std::string mEntityType;
};

}  // namespace

// The values follow each other with no enclosing RTLB and RTLE, which is the form an argument list
// takes.
resbuf* toResbufList(const std::vector<ValuePtr>& values) {
    ChainBuilder out;
    for (const auto& v : values) addValue(out, v);
    return out.release();
}

resbuf* toDxfList(const ValuePtr& alist) {
    ChainBuilder out;
    ValuePtr tail;
    for (const auto& pair : listItems(alist, &tail)) addDxfItem(out, pair);
    // A dotted list is refused only after its pairs were converted; the builder frees them as the
    // error passes.
    if (tail != nullptr) badType("listp", alist);
    return out.release();
}

std::vector<ValuePtr> fromResbufList(const resbuf* chain) {
    ChainReader reader(chain);
    return reader.readItems(nullptr, false);
}

// An empty chain and a chain holding a single RTNIL both answer nil.
ValuePtr resultValue(const resbuf* chain) {
    std::vector<ValuePtr> items = fromResbufList(chain);
    if (items.empty()) return nullptr;
    if (items.size() == 1) return items.front();
    return makeList(items);
}

}  // namespace cadhost::lisp

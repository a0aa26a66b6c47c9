// Result buffers: allocation, release, list building and copying, with the bookkeeping the strict
// host needs (which buffers are alive, which belong to the host, which were made during a call).
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "runtime/runtime_internal.h"

namespace cadhost {

// Tells which member of resval a type code uses. Allocation, copying, list building and freeing
// all go by this answer, so a code moved to another kind changes who owns its memory. The named
// result types are settled first, then the DXF group codes by range; a code in neither, such as
// 85, is Invalid and allocate() refuses it.
ValueKind valueKind(int code) {
    switch (code) {
    case RTREAL: case RTANG: case RTORINT: return ValueKind::Real;
    case RTPOINT: case RT3DPOINT: return ValueKind::Point;
    case RTSHORT: return ValueKind::Short;
    case RTLONG: return ValueKind::Long;
    case RTSTR: case RTDXF0: return ValueKind::String;
    case RTENAME: case RTPICKS: return ValueKind::Name;
    case RTVOID: case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: return ValueKind::None;
    default: break;
    }
    auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
    if (code == -1 || code == -2) return ValueKind::Name;
    if (code == -3) return ValueKind::None;
    if (code == -4) return ValueKind::String;
    if (in(0, 9) || in(100, 109) || in(300, 309) || in(320, 329) || in(410, 419) || in(430, 439) ||
        in(470, 479) || code == 999 || in(1000, 1003) || in(1005, 1009))
        return ValueKind::String;
    // 1004 is left out of the string ranges above because its value is a counted chunk of bytes,
    // not a terminated string.
    if (in(310, 319) || code == 1004) return ValueKind::Binary;
    // A point travels as one item under its X code; 38 (elevation) and 39 (thickness) are reals.
    if (in(10, 19) || in(110, 119) || in(210, 219) || in(1010, 1019)) return ValueKind::Point;
    if (in(20, 59) || in(120, 149) || in(220, 239) || in(460, 469) || in(1020, 1059)) return ValueKind::Real;
    if (in(60, 79) || in(170, 179) || in(270, 299) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return ValueKind::Short;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return ValueKind::Long;
    if (in(160, 169)) return ValueKind::Int64;
    if (in(330, 369) || in(390, 399) || in(480, 481)) return ValueKind::Name;
    return ValueKind::Invalid;
}

namespace {

struct Tag {
    std::uint64_t call;   // serial of the outermost call that made it; 0 outside calls or reported
    bool host;
    std::uint64_t walk = 0;  // the last release that met it: a list met twice loops
};

// State shared by the functions below and guarded by the mutex. `live` holds the buffers not yet
// released, `counted` is how many of them are not the host's, and `callSerial` goes up when an
// outermost call begins, with `depth` telling how many calls are nested.
struct Books {
    std::mutex mutex;
    std::unordered_map<const resbuf*, Tag> live;
    std::uint64_t walks = 0;
    long counted = 0;
    std::uint64_t callSerial = 0;
    int depth = 0;
};

Books& books() {
    static Books* b = new Books;   // outlives every static destructor that may release lists
    return *b;
}

// Null becomes an empty string, so a copied string value is not null. The memory comes from malloc
// because freeNode() and the acut string functions release it with free().
char* dupString(const char* s) {
    if (s == nullptr) s = "";
    const std::size_t n = std::strlen(s) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    std::memcpy(out, s, n);
    return out;
}

resbuf* allocate(int type, bool host) {
    if (valueKind(type) == ValueKind::Invalid) return nullptr;
    // The zeroed memory matters: rbnext starts as null, and a node whose value has not been filled
    // in yet can still go through freeNode(), since free() ignores null.
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    rb->restype = static_cast<short>(type);
    Books& b = books();
    std::lock_guard lock(b.mutex);
    b.live.emplace(rb, Tag{b.depth > 0 ? b.callSerial : 0, host});
    if (!host) ++b.counted;
    return rb;
}

// Goes by the node's present restype, so changing the type of a filled node changes what is freed
// with it. The caller takes the node out of the books.
void freeNode(resbuf* rb) {
    const ValueKind kind = valueKind(rb->restype);
    if (kind == ValueKind::String) std::free(rb->resval.rstring);
    if (kind == ValueKind::Binary) std::free(rb->resval.rbinary.buf);
    std::free(rb);
}

void copyValue(resbuf* to, const resbuf* from) {
    switch (valueKind(from->restype)) {
    case ValueKind::String: to->resval.rstring = dupString(from->resval.rstring); break;
    case ValueKind::Binary: {
        // A negative length counts as 0, and an empty chunk still gets one byte, so that its
        // buffer is a pointer of its own.
        const short n = from->resval.rbinary.clen > 0 ? from->resval.rbinary.clen : 0;
        to->resval.rbinary.clen = n;
        to->resval.rbinary.buf = static_cast<char*>(std::malloc(n > 0 ? n : 1));
        if (n > 0 && from->resval.rbinary.buf) std::memcpy(to->resval.rbinary.buf, from->resval.rbinary.buf, n);
        break;
    }
    default: to->resval = from->resval; break;
    }
}

resbuf* copyListImpl(const resbuf* list, bool host) {
    resbuf* head = nullptr;
    // tail points at the link to fill next, first head and then the last node's rbnext, so the
    // first node needs no special case.
    resbuf** tail = &head;
    for (const resbuf* p = list; p != nullptr; p = p->rbnext) {
        resbuf* node = allocate(p->restype, host);
        if (node == nullptr) {   // a foreign code: keep the value bits, no owned members
            // RTNIL merely gets the node past allocate(). The real code is put back at once, and
            // freeNode() then finds it Invalid and frees the node alone; a pointer in the value
            // stays the source's.
            node = allocate(RTNIL, host);
            node->restype = p->restype;
            node->resval = p->resval;
            if (valueKind(p->restype) != ValueKind::Invalid) copyValue(node, p);
        } else {
            copyValue(node, p);
        }
        *tail = node;
        tail = &node->rbnext;
    }
    return head;
}

// Checks every node before anything is freed, so a bad list is left as it is.
int release(resbuf* list, bool host) {
    if (list == nullptr) return RTNORM;
    Books& b = books();
    // One lock spans the check and the freeing, so another thread cannot release a node in
    // between. It is a unique_lock because it has to be dropped early to report a fault.
    std::unique_lock lock(b.mutex);
    // A fresh number for each walk means that marks left by an earlier, refused release do not
    // look like a loop. If walk 5 stops halfway, walk 6 meets marks of 5 and goes on.
    const std::uint64_t walk = ++b.walks;
    for (const resbuf* p = list; p != nullptr; p = p->rbnext) {
        auto it = b.live.find(p);
        std::string fault;
        if (it != b.live.end() && it->second.walk == walk)
            fault = "acutRelRb of a list that loops back on itself";
        else if (it == b.live.end())
            fault = "acutRelRb of a result buffer the host did not hand out, or released twice";
        else if (it->second.host != host)
            fault = host ? "the host's release met a buffer of the plug-in"
                         : "acutRelRb of the host's own list (an argument list is freed by the host)";
        if (!fault.empty()) {
            // The fault is reported with the books unlocked, so the reporting code does not run
            // under this mutex.
            lock.unlock();
            addStrictFault(fault);
            return RTERROR;
        }
        it->second.walk = walk;
    }
    for (resbuf* p = list; p != nullptr;) {
        // The link is read before the node is freed. The lookup below cannot fail, as the first
        // pass found these same nodes under the same lock.
        resbuf* next = p->rbnext;
        auto it = b.live.find(p);
        if (!it->second.host) --b.counted;
        b.live.erase(it);
        freeNode(p);
        p = next;
    }
    return RTNORM;
}

}  // namespace

resbuf* copyList(const resbuf* list) { return copyListImpl(list, false); }

long liveResbufCount() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    return b.counted;
}

namespace internal {
resbuf* copyHostList(const resbuf* list) { return copyListImpl(list, true); }
void releaseHostList(resbuf* list) { release(list, true); }

// Nodes that are unknown or already the host's are passed over, so the count drops once for a node
// however often its list is adopted. Afterwards acutRelRb refuses the list and releaseHostList()
// must free it.
void adoptAsHostList(resbuf* list) {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    for (resbuf* p = list; p != nullptr; p = p->rbnext) {
        auto it = b.live.find(p);
        if (it != b.live.end() && !it->second.host) {
            it->second.host = true;
            --b.counted;
        }
    }
}

// A nested call raises the depth but keeps the serial: begin, begin, end, end runs the depth
// through 1, 2, 1, 0 under one serial, and endCall() answers true at the last step.
void beginCall() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    if (b.depth++ == 0) ++b.callSerial;
}

bool endCall() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    if (b.depth > 0) --b.depth;
    return b.depth == 0;
}

int callDepth() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    return b.depth;
}

std::uint64_t allocationSerial() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    return b.depth > 0 ? b.callSerial : 0;
}

std::uint64_t lastCallSerial() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    return b.callSerial;
}

// Meant for when the outermost call has ended: it looks at the latest serial, not at the depth. If
// A, B and C are leaked and linked A to B to C, three nodes are found, two are pointed to, and the
// answer is 1.
long takeLeakedResbufs() {
    Books& b = books();
    std::lock_guard lock(b.mutex);
    // Buffers made outside calls carry serial 0, so before the first call they would all match.
    if (b.callSerial == 0) return 0;
    // Count list heads: a leaked node that another leaked node points to is part of its list.
    std::unordered_set<const resbuf*> leaked, pointedTo;
    for (auto& [rb, tag] : b.live)
        if (!tag.host && tag.call == b.callSerial) leaked.insert(rb);
    for (const resbuf* rb : leaked)
        if (rb->rbnext && leaked.count(rb->rbnext)) pointedTo.insert(rb->rbnext);
    // Marks the nodes as reported, so a second query does not count them again; they stay alive
    // and can still be released.
    for (auto& [rb, tag] : b.live)
        if (leaked.count(rb)) tag.call = 0;
    return static_cast<long>(leaked.size() - pointedTo.size());
}
}  // namespace internal
}  // namespace cadhost

using cadhost::ValueKind;

resbuf* acutNewRb(int type) { return cadhost::allocate(type, false); }

int acutRelRb(resbuf* rb) { return cadhost::release(rb, false); }

// Reads pairs of a type code and its value until a 0 code, so group 0 itself cannot be given as 0.
// On failure the nodes made so far are freed and null is returned; an empty list also gives null.
// Codes of kind None take no value.
resbuf* acutBuildList(int rtype, ...) {
    va_list ap;
    va_start(ap, rtype);
    resbuf* head = nullptr;
    resbuf** tail = &head;
    int depth = 0;
    bool ok = true;
    for (int type = rtype; type != 0; type = va_arg(ap, int)) {
        resbuf* rb = acutNewRb(type);
        // The size of an unknown code's argument is not known either, so reading cannot go on past
        // it.
        if (rb == nullptr) { ok = false; break; }
        *tail = rb;
        tail = &rb->rbnext;
        switch (cadhost::valueKind(type)) {
        case ValueKind::String: rb->resval.rstring = cadhost::dupString(va_arg(ap, const char*)); break;
        case ValueKind::Binary: {
            const ads_binary* bin = va_arg(ap, const ads_binary*);
            // A temporary buffer lets copyValue() make the deep copy; a null argument gives an
            // empty chunk.
            resbuf from{};
            from.restype = static_cast<short>(type);
            if (bin) from.resval.rbinary = *bin;
            cadhost::copyValue(rb, &from);
            break;
        }
        case ValueKind::Point: {
            const ads_real* p = va_arg(ap, const ads_real*);
            if (p == nullptr) { ok = false; break; }
            // Three coordinates are read, so the caller's array must hold three even for a flat
            // point.
            for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
            break;
        }
        case ValueKind::Real: rb->resval.rreal = va_arg(ap, double); break;
        // A short is passed as int through an ellipsis, so it has to be read as int and narrowed.
        case ValueKind::Short: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
        case ValueKind::Long: rb->resval.rlong = static_cast<std::int32_t>(va_arg(ap, int)); break;
        case ValueKind::Int64: rb->resval.mnInt64 = va_arg(ap, std::int64_t); break;
        case ValueKind::Name: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            if (n == nullptr) { ok = false; break; }
            rb->resval.rlname[0] = n[0];
            rb->resval.rlname[1] = n[1];
            break;
        }
        case ValueKind::None:
            // RTLB and RTLE must pair up: RTLB, RTLE, RTLE takes the depth through 1, 0, -1 and
            // fails there, and a list left open is caught after the loop.
            if (type == RTLB) ++depth;
            if (type == RTLE && --depth < 0) ok = false;
            break;
        case ValueKind::Invalid: ok = false; break;
        }
        if (!ok) break;
    }
    va_end(ap);
    if (ok && depth != 0) ok = false;
    if (!ok) {
        acutRelRb(head);
        return nullptr;
    }
    return head;
}

int acutNewString(const char* input, char*& output) {
    if (input == nullptr) {
        output = nullptr;
        return RTERROR;
    }
    output = cadhost::dupString(input);
    return RTNORM;
}

// The copy is made before the old string is freed, so input may point into output. A null input
// leaves output as it was.
int acutUpdString(const char* input, char*& output) {
    if (input == nullptr) return RTERROR;
    char* copy = cadhost::dupString(input);
    std::free(output);
    output = copy;
    return RTNORM;
}

// Clearing the caller's pointer makes a second call on it do nothing.
int acutDelString(char*& string) {
    std::free(string);
    string = nullptr;
    return RTNORM;
}

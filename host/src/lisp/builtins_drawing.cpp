// Functions that reach the drawing and the editor: entities, selection sets, system variables
// and host commands.
#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/convert.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// A filter for ssget: a non-empty list whose items are all (code . value) pairs.
bool isFilterList(const ValuePtr& v) {
    if (!isCons(v) || !isProperList(v)) return false;
    // Only the code of each pair is checked here; values are judged later, when toDxfList converts
    // the filter.
    for (const auto& item : listItems(v))
        if (!isCons(item) || item->car == nullptr || item->car->type != Type::Int) return false;
    return true;
}

// A list built piece by piece; what an error leaves unfinished is released.
class Chain {
public:
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() { acutRelRb(mHead); }
    void add(resbuf* items) {
        // A conversion that yields no items leaves the chain as it was; without this test the tail
        // walk below would dereference null.
        if (items == nullptr) return;
        if (mHead == nullptr) mHead = items;
        else mTail->rbnext = items;
        // What is added may itself be a list of several items, so the tail moves on to its last
        // one. Adding A-B and then C gives A-B-C with mTail on C.
        for (mTail = items; mTail->rbnext != nullptr; mTail = mTail->rbnext) {}
    }
    resbuf* release() {
        resbuf* head = mHead;
        // Ownership passes to the caller. Clearing the head keeps the destructor from releasing a
        // list that the caller now holds.
        mHead = mTail = nullptr;
        return head;
    }

private:
    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr;
};

// One (code . value) group as an item; a group the host cannot take is AutoLISP's "bad DXF group".
resbuf* groupItem(Console& c, const ValuePtr& group) {
    try {
        // toDxfList works on a list of groups, so the single group is wrapped in one. Converting
        // group by group lets the error name the exact group that failed instead of the whole
        // entity list.
        return toDxfList(makeList({group}));
    } catch (const LispError&) {
        throw LispError("bad DXF group: " + c.printForm(group));
    }
}

// An entity list for entmake and entmod as group items. Extended data, (-3 ("APP" groups...)
// ...), becomes a -3 item followed by each application's 1001 item and its groups, as entget's
// lists come from the host.
resbuf* entityList(Console& c, const ValuePtr& list) {
    ValuePtr tail;
    std::vector<ValuePtr> groups = listItems(list, &tail);
    // A dotted list such as ((0 . "LINE") . 5) leaves its 5 in tail and is refused before anything
    // is allocated.
    if (tail != nullptr) badType("listp", list);
    Chain out;
    ValuePtr xdata;
    bool hasXData = false;
    for (const auto& group : groups) {
        // The extended data is set aside and added after the loop, so it ends up behind the
        // ordinary groups wherever it stood in the list.
        if (isCons(group) && group->car != nullptr && group->car->type == Type::Int && group->car->integer == -3) {
            xdata = group->cdr;
            hasXData = true;
            continue;
        }
        out.add(groupItem(c, group));
    }
    if (hasXData) {
        out.add(acutNewRb(-3));
        ValuePtr appsTail;
        // For example, (-3 ("APP" (1000 . "x"))) becomes the items -3, 1001 "APP", 1000 "x". Each
        // application must be a proper list that starts with a string.
        for (const auto& app : listItems(xdata, &appsTail)) {
            if (!isCons(app) || app->car == nullptr || app->car->type != Type::String || !isProperList(app))
                throw LispError("bad DXF group: " + c.printForm(app));
            resbuf* name = acutNewRb(1001);
            acutNewString(app->car->text.c_str(), name->resval.rstring);
            // The name joins the chain before its groups are converted, so an error in one of them
            // releases the name too.
            out.add(name);
            for (const auto& group : listItems(app->cdr)) out.add(groupItem(c, group));
        }
        if (appsTail != nullptr) throw LispError("bad DXF group: " + c.printForm(xdata));
    }
    // From here the caller must release the list; ENTMAKE and ENTMOD put it straight into a
    // ListGuard.
    return out.release();
}

}  // namespace

// The functions here check their arguments, call the host and turn its status into a Lisp value. A
// refusal mostly comes back as nil, but SSLENGTH and SETVAR throw instead, and COMMAND throws when
// it is cancelled.
void defineDrawingBuiltins(BuiltinTable& b) {
    b["HANDENT"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        ads_name name;
        // name is an array and is passed by address, so enameOrNil reads it only after the host
        // call has filled it, whichever argument is evaluated first. When the call fails, name is
        // never read.
        return enameOrNil(acdbHandEnt(stringArg(a[0]).c_str(), name), name);
    };
    b["ENTLAST"] = [](Console&, const Args& a) {
        argCount(a, 0, 0);
        ads_name name;
        return enameOrNil(acdbEntLast(name), name);
    };
    b["ENTNEXT"] = [](Console&, const Args& a) {
        argCount(a, 0, 1);
        ads_name name;
        // With no entity to start from, the host answers the first one in the drawing.
        if (a.empty() || a[0] == nullptr) return enameOrNil(acdbEntNext(nullptr, name), name);
        const Value& from = nameArg(a[0], Type::Ename);
        return enameOrNil(acdbEntNext(from.name, name), name);
    };
    b["ENTGET"] = [](Console&, const Args& a) {
        argCount(a, 1, 2);
        const Value& ent = nameArg(a[0], Type::Ename);
        resbuf* list = nullptr;
        if (a.size() == 2 && a[1] != nullptr) {
            std::vector<ValuePtr> apps = listItems(listArg(a[1]));
            // The guard lives to the end of this branch, so the application names stay valid
            // during acdbEntGetX and are released right after it.
            ListGuard appList(toResbufList(apps));
            list = acdbEntGetX(ent.name, appList.rb);
        } else {
            list = acdbEntGet(ent.name);
        }
        // Takes ownership before the conversion, so the host's list is released even if building
        // the Lisp list throws. The returned value is complete before the guard runs.
        ListGuard guard(list);
        if (list == nullptr) return ValuePtr();
        return makeList(fromResbufList(list));
    };
    // The list itself when the host took it, nil when it refused it.
    b["ENTMAKE"] = [](Console& c, const Args& a) {
        argCount(a, 0, 1);
        if (a.empty() || a[0] == nullptr) return ValuePtr();
        if (!isCons(a[0])) badType("listp", a[0]);
        ListGuard list(entityList(c, a[0]));
        // The answer is the caller's own list, not one read back from the drawing.
        return acdbEntMake(list.rb) == RTNORM ? a[0] : ValuePtr();
    };
    b["ENTMOD"] = [](Console& c, const Args& a) {
        argCount(a, 1, 1);
        if (a[0] == nullptr) return ValuePtr();
        if (!isCons(a[0])) badType("listp", a[0]);
        ListGuard list(entityList(c, a[0]));
        return acdbEntMod(list.rb) == RTNORM ? a[0] : ValuePtr();
    };
    b["ENTDEL"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return acdbEntDel(nameArg(a[0], Type::Ename).name) == RTNORM ? a[0] : ValuePtr();
    };
    b["ENTUPD"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return acdbEntUpd(nameArg(a[0], Type::Ename).name) == RTNORM ? a[0] : ValuePtr();
    };

    b["SSGET"] = [](Console&, const Args& a) {
        // A working copy, because optional arguments are peeled off both ends: the filter from the
        // back, then the mode from the front. (ssget "W" p1 p2 filter) leaves just p1 and p2,
        // which the checks below can count.
        std::vector<ValuePtr> rest = a;
        ValuePtr filter;
        if (!rest.empty() && isFilterList(rest.back())) {
            filter = rest.back();
            rest.pop_back();
        }
        std::string mode;
        bool hasMode = false;
        if (!rest.empty() && rest[0] != nullptr && rest[0]->type == Type::String) {
            mode = upper(rest[0]->text);
            hasMode = true;
            rest.erase(rest.begin());
        }
        ads_point p1 = {0, 0, 0}, p2 = {0, 0, 0};
        const void* pt1 = nullptr;
        const void* pt2 = nullptr;
        // Declared outside the branches, like p1 and p2, because pt1 and pt2 may point into them
        // until acedSSGet has returned.
        ListGuard polygon(nullptr);
        if (mode == "CP" || mode == "WP" || mode == "F") {
            argCount(rest, 1, 1);
            std::vector<ValuePtr> pts = listItems(listArg(rest[0]));
            // p1 is only scratch space in this loop. Each vertex is checked, but the host gets the
            // whole polygon as one result-buffer list through pt1, and pt2 stays null.
            for (const auto& p : pts)
                if (!toPoint(p, p1)) badType("point", p);
            polygon.rb = toResbufList(pts);
            pt1 = polygon.rb;
        } else {
            argCount(rest, 0, 2);
            if (!rest.empty()) {
                if (!toPoint(rest[0], p1)) badType("point", rest[0]);
                pt1 = p1;
            }
            if (rest.size() == 2) {
                if (!toPoint(rest[1], p2)) badType("point", rest[1]);
                pt2 = p2;
            }
        }
        ListGuard filterList(filter != nullptr ? toDxfList(filter) : nullptr);
        ads_name ss = {0, 0};
        // Whatever was not given goes to the host as a null pointer: mode, points and filter
        // alike.
        const int status = acedSSGet(hasMode ? mode.c_str() : nullptr, pt1, pt2, filterList.rb, ss);
        if (status != RTNORM) return ValuePtr();
        adoptSelectionSet(ss);
        return makePicks(ss);
    };
    b["SSADD"] = [](Console&, const Args& a) {
        argCount(a, 0, 2);
        ads_name result = {0, 0};
        int status;
        // Three forms: without an entity the host makes a new empty set, with an entity alone a
        // new set holding it, and with a set as well the entity joins that set.
        if (a.empty() || a[0] == nullptr) {
            status = acedSSAdd(nullptr, nullptr, result);
        } else {
            const Value& ent = nameArg(a[0], Type::Ename);
            if (a.size() == 2 && a[1] != nullptr)
                status = acedSSAdd(ent.name, nameArg(a[1], Type::Picks).name, result);
            else
                status = acedSSAdd(ent.name, nullptr, result);
        }
        if (status != RTNORM) return ValuePtr();
        adoptSelectionSet(result);
        return makePicks(result);
    };
    b["SSDEL"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const Value& ent = nameArg(a[0], Type::Ename);
        return acedSSDel(ent.name, nameArg(a[1], Type::Picks).name) == RTNORM ? a[1] : ValuePtr();
    };
    b["SSMEMB"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const Value& ent = nameArg(a[0], Type::Ename);
        return acedSSMemb(ent.name, nameArg(a[1], Type::Picks).name) == RTNORM ? a[0] : ValuePtr();
    };
    b["SSNAME"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const Value& ss = nameArg(a[0], Type::Picks);
        ads_name ent;
        // The index counts from 0; one past the end makes the host call fail, which gives nil.
        return enameOrNil(acedSSName(ss.name, intArg(a[1]), ent), ent);
    };
    b["SSLENGTH"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const Value& ss = nameArg(a[0], Type::Picks);
        Adesk::Int32 n = 0;
        // A value can have the right type and still name a set the host rejects. That is reported
        // as a bad argument rather than as length 0.
        if (acedSSLength(ss.name, &n) != RTNORM) badType("lselsetp", a[0]);
        return makeInt(n);
    };

    b["GETVAR"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        resbuf rb{};
        if (acedGetVar(stringArg(a[0]).c_str(), &rb) != RTNORM) return ValuePtr();
        rb.rbnext = nullptr;
        ValuePtr v = resultValue(&rb);
        // The host allocates the string for a text variable and the caller must free it, which has
        // to wait until resultValue has read it.
        if (rb.restype == RTSTR && rb.resval.rstring != nullptr) acutDelString(rb.resval.rstring);
        return v;
    };
    b["SETVAR"] = [](Console& c, const Args& a) {
        argCount(a, 2, 2);
        const std::string& name = stringArg(a[0]);
        ValuePtr value = a[1];
        // An integer also sets a real variable, as AutoLISP allows.
        resbuf current{};
        // The current value is read just to learn the variable's type. (setvar "LTSCALE" 2)
        // therefore sends 2.0 but still answers 2. If the read fails, the value goes on unchanged
        // and acedSetVar decides.
        if (acedGetVar(name.c_str(), &current) == RTNORM) {
            if (current.restype == RTREAL && value != nullptr && value->type == Type::Int)
                value = makeReal(value->integer);
            if (current.restype == RTSTR && current.resval.rstring != nullptr) acutDelString(current.resval.rstring);
        }
        ListGuard item(toResbufList({value}));
        if (acedSetVar(name.c_str(), item.rb) != RTNORM)
            throw LispError("system variable setting rejected: " + quoteString(upper(name)) + " " +
                            c.printForm(a[1]));
        return a[1];
    };
    b["COMMAND"] = [](Console&, const Args& a) {
        std::vector<ValuePtr> items;
        // nil arguments are dropped, and if nothing remains the host is not called at all.
        for (const auto& v : a)
            if (v != nullptr) items.push_back(v);
        if (items.empty()) return ValuePtr();
        ListGuard list(toResbufList(items));
        // Only a cancel becomes an error; with any other status the result is nil.
        if (acedCmd(list.rb) == RTCAN) throw LispError("Function cancelled");
        return ValuePtr();
    };
}

}  // namespace cadhost::lisp

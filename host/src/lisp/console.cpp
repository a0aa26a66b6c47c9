#include "lisp/console.h"

#include <cctype>
#include <cstdint>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/reader.h"

namespace cadhost::lisp {

namespace {

constexpr int kMaxDepth = kMaxReadNesting + 16;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void badType(const char* predicate, const ValuePtr& v) {
    throw LispError(std::string("bad argument type: ") + predicate + ": " + prin1Form(v));
}

void argCount(const std::vector<ValuePtr>& args, std::size_t least, std::size_t most) {
    if (args.size() < least) throw LispError("too few arguments");
    if (args.size() > most) throw LispError("too many arguments");
}

const std::string& stringArg(const ValuePtr& v) {
    if (v == nullptr || v->type != Type::String) badType("stringp", v);
    return v->text;
}

std::int32_t intArg(const ValuePtr& v) {
    if (v == nullptr || v->type != Type::Int) badType("fixnump", v);
    return v->integer;
}

const ValuePtr& listArg(const ValuePtr& v) {
    if (v != nullptr && v->type != Type::Cons) badType("consp", v);
    return v;
}

const Value& nameArg(const ValuePtr& v, Type type) {
    if (v == nullptr || v->type != type) badType(type == Type::Ename ? "lentityp" : "lselsetp", v);
    return *v;
}

ValuePtr truth(bool b) { return b ? symbolT() : nullptr; }

ValuePtr enameOrNil(int status, const ads_name name) {
    return status == RTNORM ? makeEname(name) : nullptr;
}

// The text of an expression for the strict host's messages: one line, not too long.
std::string describe(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    if (out.size() > 60) out = out.substr(0, 57) + "...";
    return out;
}

// Points for acedSSGet: a list of 2 or 3 numbers.
bool toPoint(const ValuePtr& v, ads_point out) {
    if (!isCons(v) || !isProperList(v)) return false;
    auto items = listItems(v);
    if (items.size() != 2 && items.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i < items.size() && !isNumber(items[i])) return false;
        out[i] = i < items.size() ? numberValue(items[i]) : 0.0;
    }
    return true;
}

// A filter for ssget: a non-empty list whose items are all (code . value) pairs.
bool isFilterList(const ValuePtr& v) {
    if (!isCons(v) || !isProperList(v)) return false;
    for (const auto& item : listItems(v))
        if (!isCons(item) || item->car == nullptr || item->car->type != Type::Int) return false;
    return true;
}

struct ListGuard {
    resbuf* rb = nullptr;
    explicit ListGuard(resbuf* r) : rb(r) {}
    ~ListGuard() {
        if (rb != nullptr) acutRelRb(rb);
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
};

}  // namespace

std::string Console::HostNames::selectionSet(const std::int64_t name[2]) const {
    ads_name n = {name[0], name[1]};
    return std::to_string(selectionSetNumber(n));
}

Console::Console() { defineBuiltins(); }

ValuePtr Console::symbolValue(const std::string& upperName) const {
    auto it = mGlobals.find(upperName);
    return it == mGlobals.end() ? nullptr : it->second;
}

void Console::setSymbol(const std::string& upperName, ValuePtr value) {
    if (value == nullptr) mGlobals.erase(upperName);
    else mGlobals[upperName] = std::move(value);
}

std::string Console::takeTranscript() {
    noteOutput();
    return std::move(mTranscript);
}

void Console::noteOutput() {
    // Everything on the command line (ours and the applications') goes through acutPrintf; the
    // last character tells whether a line is still open.
    std::string printed = takePrinted();
    if (!printed.empty()) mAtLineStart = printed.back() == '\n';
    if (mKeepTranscript) mTranscript += printed;
}

void Console::write(const std::string& text) {
    if (text.empty()) return;
    acutPrintf("%s", text.c_str());
    noteOutput();
}

void Console::endLine() {
    noteOutput();
    if (!mAtLineStart) write("\n");
}

void Console::run(std::string_view source, const std::string& origin) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);  // a UTF-8 byte order mark
    Reader reader(source);
    while (true) {
        ValuePtr expr;
        try {
            if (!reader.more()) break;
            expr = reader.read();
        } catch (const ReadError& e) {
            endLine();
            std::string where = origin.empty() ? "" : " (" + origin + " line " + std::to_string(e.line) + ")";
            write(std::string("; error: ") + e.what() + where + "\n");
            if (std::string_view(e.what()) == "extra right paren on input") continue;
            break;
        }
        const std::string what = describe(reader.lastText());
        endLine();  // what an expression prints starts on a line of its own
        try {
            mDepth = 0;
            ValuePtr value = eval(expr);
            endLine();
            if (!isNullSymbol(value)) write(printForm(value) + "\n");
        } catch (const std::exception& e) {
            endLine();
            write(std::string("; error: ") + e.what() + "\n");
        }
        endOfCallChecks(what);
        for (const std::string& text : takeQueuedInput()) runQueued(text);
    }
    endLine();
}

void Console::runQueued(const std::string& text) {
    // Text an application queued for the command line: AutoLISP when it starts with "(", else a
    // command and its answers separated by blanks.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    if (text[first] == '(') {
        run(text, "queued input");
        return;
    }
    std::vector<ValuePtr> words;
    std::string word;
    for (char c : text.substr(first) + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(makeString(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    ListGuard list(toResbufList(words));
    acedCmd(list.rb);
    endOfCallChecks(text);
}

ValuePtr Console::evalText(std::string_view source) {
    ValuePtr last;
    for (const auto& expr : readAll(source)) {
        mDepth = 0;
        last = eval(expr);
    }
    noteOutput();
    return last;
}

ValuePtr Console::eval(const ValuePtr& expr) {
    if (expr == nullptr) return nullptr;
    switch (expr->type) {
    case Type::Symbol:
        if (expr->text == "T" || expr->text.empty()) return expr;
        return symbolValue(expr->text);
    case Type::Cons: {
        if (++mDepth > kMaxDepth) throw LispError("stack overflow");
        ValuePtr v = call(expr);
        --mDepth;
        return v;
    }
    default:
        return expr;
    }
}

ValuePtr Console::call(const ValuePtr& form) {
    const ValuePtr& head = form->car;
    if (head == nullptr || head->type != Type::Symbol) throw LispError("bad function: " + printForm(head));
    ValuePtr tail;
    std::vector<ValuePtr> operands = listItems(form->cdr, &tail);
    if (tail != nullptr) throw LispError("bad list: " + printForm(form));
    const std::string& name = head->text;

    // Special forms take their operands unevaluated.
    if (name == "QUOTE") {
        argCount(operands, 1, 1);
        return operands[0];
    }
    if (name == "SETQ") {
        if (operands.empty() || operands.size() % 2 != 0) throw LispError("too few arguments");
        ValuePtr value;
        for (std::size_t i = 0; i < operands.size(); i += 2) {
            const ValuePtr& sym = operands[i];
            if (sym == nullptr || sym->type != Type::Symbol || sym->text == "T" || sym->text.empty())
                badType("symbolp", sym);
            value = eval(operands[i + 1]);
            setSymbol(sym->text, value);
        }
        return value;
    }
    if (name == "PROGN") {
        ValuePtr value;
        for (const auto& e : operands) value = eval(e);
        return value;
    }
    if (name == "IF") {
        argCount(operands, 2, 3);
        if (eval(operands[0]) != nullptr) return eval(operands[1]);
        return operands.size() == 3 ? eval(operands[2]) : nullptr;
    }

    auto builtin = mBuiltins.find(name);
    const bool application = builtin == mBuiltins.end() && isLispFunctionDefined(name);
    if (builtin == mBuiltins.end() && !application) throw LispError("no function definition: " + name);

    std::vector<ValuePtr> args;
    args.reserve(operands.size());
    for (const auto& e : operands) args.push_back(eval(e));
    if (application) return callApplication(name, args);
    return builtin->second(*this, args);
}

ValuePtr Console::callApplication(const std::string& name, const std::vector<ValuePtr>& args) {
    ListGuard list(toResbufList(args));
    LispResult result;
    const int status = invokeLispFunction(name, list.rb, result);
    ValuePtr value;
    switch (result.kind) {
    case LispResult::Void: value = nullSymbol(); break;
    case LispResult::Nil: value = nullptr; break;
    case LispResult::Value: value = resultValue(result.value); break;
    }
    releaseResult(result);
    if (status == RTERROR) throw LispError("no function definition: " + name);
    if (status == RSERR) throw LispError("ADS request error");
    return value;
}

void Console::defineBuiltins() {
    auto& b = mBuiltins;

    b["LIST"] = [](Console&, const std::vector<ValuePtr>& a) { return makeList(a); };
    b["CONS"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 2, 2);
        return cons(a[0], a[1]);
    };
    b["CAR"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        return l == nullptr ? nullptr : l->car;
    };
    b["CDR"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        return l == nullptr ? nullptr : l->cdr;
    };
    b["CADR"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        if (l == nullptr) return ValuePtr();
        const ValuePtr& rest = listArg(l->cdr);
        return rest == nullptr ? nullptr : rest->car;
    };
    b["NTH"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 2, 2);
        std::int32_t n = intArg(a[0]);
        ValuePtr p = listArg(a[1]);
        if (n < 0) return ValuePtr();
        for (; n > 0 && isCons(p); --n) p = p->cdr;
        return isCons(p) ? p->car : nullptr;
    };
    b["LENGTH"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        const ValuePtr& l = listArg(a[0]);
        if (!isProperList(l)) badType("listp", l);
        return makeInt(static_cast<std::int32_t>(listItems(l).size()));
    };
    b["NOT"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        return truth(a[0] == nullptr);
    };
    b["="] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, SIZE_MAX);
        // Numbers by value, strings by contents, anything else only when it is the same thing.
        auto same = [](const ValuePtr& x, const ValuePtr& y) {
            if (isNumber(x) && isNumber(y)) return numberValue(x) == numberValue(y);
            if (x == y) return true;
            if (x == nullptr || y == nullptr || x->type != y->type) return false;
            switch (x->type) {
            case Type::String:
            case Type::Symbol: return x->text == y->text;
            case Type::Ename:
            case Type::Picks: return x->name[0] == y->name[0] && x->name[1] == y->name[1];
            default: return false;
            }
        };
        for (std::size_t i = 1; i < a.size(); ++i)
            if (!same(a[i - 1], a[i])) return ValuePtr();
        return symbolT();
    };

    b["HANDENT"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        ads_name name;
        return enameOrNil(acdbHandEnt(stringArg(a[0]).c_str(), name), name);
    };
    b["ENTLAST"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 0);
        ads_name name;
        return enameOrNil(acdbEntLast(name), name);
    };
    b["ENTNEXT"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 1);
        ads_name name;
        if (a.empty() || a[0] == nullptr) return enameOrNil(acdbEntNext(nullptr, name), name);
        const Value& from = nameArg(a[0], Type::Ename);
        return enameOrNil(acdbEntNext(from.name, name), name);
    };
    b["ENTGET"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 2);
        const Value& ent = nameArg(a[0], Type::Ename);
        resbuf* list = nullptr;
        if (a.size() == 2 && a[1] != nullptr) {
            std::vector<ValuePtr> apps = listItems(listArg(a[1]));
            ListGuard appList(toResbufList(apps));
            list = acdbEntGetX(ent.name, appList.rb);
        } else {
            list = acdbEntGet(ent.name);
        }
        ListGuard guard(list);
        if (list == nullptr) return ValuePtr();
        return makeList(fromResbufList(list));
    };

    b["SSGET"] = [](Console&, const std::vector<ValuePtr>& a) {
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
        ListGuard polygon(nullptr);
        if (mode == "CP" || mode == "WP" || mode == "F") {
            argCount(rest, 1, 1);
            std::vector<ValuePtr> pts = listItems(listArg(rest[0]));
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
        const int status = acedSSGet(hasMode ? mode.c_str() : nullptr, pt1, pt2, filterList.rb, ss);
        if (status != RTNORM) return ValuePtr();
        adoptSelectionSet(ss);
        return makePicks(ss);
    };
    b["SSADD"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 2);
        ads_name result = {0, 0};
        int status;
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
    b["SSNAME"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 2, 2);
        const Value& ss = nameArg(a[0], Type::Picks);
        ads_name ent;
        return enameOrNil(acedSSName(ss.name, intArg(a[1]), ent), ent);
    };
    b["SSLENGTH"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        const Value& ss = nameArg(a[0], Type::Picks);
        Adesk::Int32 n = 0;
        if (acedSSLength(ss.name, &n) != RTNORM) badType("lselsetp", a[0]);
        return makeInt(n);
    };

    b["GETVAR"] = [](Console&, const std::vector<ValuePtr>& a) {
        argCount(a, 1, 1);
        resbuf rb{};
        if (acedGetVar(stringArg(a[0]).c_str(), &rb) != RTNORM) return ValuePtr();
        rb.rbnext = nullptr;
        ValuePtr v = resultValue(&rb);
        if (rb.restype == RTSTR && rb.resval.rstring != nullptr) acutDelString(rb.resval.rstring);
        return v;
    };
    b["SETVAR"] = [](Console& c, const std::vector<ValuePtr>& a) {
        argCount(a, 2, 2);
        const std::string& name = stringArg(a[0]);
        ValuePtr value = a[1];
        // An integer also sets a real variable, as AutoLISP allows.
        resbuf current{};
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
    b["COMMAND"] = [](Console&, const std::vector<ValuePtr>& a) {
        std::vector<ValuePtr> items;
        for (const auto& v : a)
            if (v != nullptr) items.push_back(v);
        if (items.empty()) return ValuePtr();
        ListGuard list(toResbufList(items));
        if (acedCmd(list.rb) == RTCAN) throw LispError("Function cancelled");
        return ValuePtr();
    };

    b["PRINC"] = [](Console& c, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write(princForm(a[0], &c.mNames));
        return a[0];
    };
    b["PRIN1"] = [](Console& c, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write(c.printForm(a[0]));
        return a[0];
    };
    b["PRINT"] = [](Console& c, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 2);
        if (a.empty()) return nullSymbol();
        c.write("\n" + c.printForm(a[0]) + " ");
        return a[0];
    };
    b["TERPRI"] = [](Console& c, const std::vector<ValuePtr>& a) {
        argCount(a, 0, 0);
        c.write("\n");
        return ValuePtr();
    };
}

}  // namespace cadhost::lisp

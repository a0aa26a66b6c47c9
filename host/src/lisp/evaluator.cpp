// The evaluator: symbols, function calls, special forms and the functions a script defines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "host/session.h"
#include "lisp/console.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "lisp/symbols.h"

namespace cadhost::lisp {

namespace {

// Nested evaluations allowed before "stack overflow": deep enough for any script's recursion,
// shallow enough for the native stack of a sanitizer build.
constexpr int kMaxDepth = 4000;

// Counts one level of nesting for as long as it is in scope, on the console's shared counter, so
// it must stay alive across the nested call it covers.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : mDepth(depth) {
        if (++mDepth > kMaxDepth) {
            // The destructor does not run when the constructor throws, so the count is taken back
            // here.
            --mDepth;
            throw LispError("stack overflow");
        }
    }
    ~DepthGuard() { --mDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& mDepth;
};

// T and the null symbol, whose text is empty, are constants and can be neither assigned nor bound.
bool isSettable(const ValuePtr& v) {
    return v != nullptr && v->type == Type::Symbol && v->text != "T" && !v->text.empty();
}

// Answers a reference into the symbol itself, so the value passed in must outlive its use.
const std::string& symbolArg(const ValuePtr& v) {
    if (!isSettable(v)) badType("symbolp", v);
    return v->text;
}

// Saves the values of the symbols it binds and puts them back when it goes, error or not.
class DynamicBindings {
public:
    explicit DynamicBindings(Console& console) : mConsole(console) {}
    ~DynamicBindings() {
        // Goes backwards so that a name bound twice, as in (a / a), ends with the value it had
        // before the first binding.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) mConsole.setSymbol(it->first, it->second);
    }
    DynamicBindings(const DynamicBindings&) = delete;
    DynamicBindings& operator=(const DynamicBindings&) = delete;

    // Reads the old value before overwriting it; the order of these two steps is what makes
    // restoring possible.
    void bind(const std::string& name, ValuePtr value) {
        mSaved.emplace_back(name, mConsole.symbolValue(name));
        mConsole.setSymbol(name, std::move(value));
    }

private:
    Console& mConsole;
    std::vector<std::pair<std::string, ValuePtr>> mSaved;
};

// The parameters and locals of a defun or lambda list: (a b / c d).
struct Signature {
    std::vector<std::string> parameters;
    std::vector<std::string> locals;
};

// Splits (a b / c d) into parameters A, B and locals C, D. Throws for a dotted list or an item
// that cannot be bound, which is why defun and lambda call it just for the check.
Signature signatureOf(const ValuePtr& list) {
    ValuePtr tail;
    std::vector<ValuePtr> items = listItems(list, &tail);
    if (tail != nullptr) badType("listp", list);
    Signature s;
    bool locals = false;
    for (const ValuePtr& item : items) {
        if (isSymbol(item, "/") && !locals) {
            locals = true;
            continue;
        }
        (locals ? s.locals : s.parameters).push_back(symbolArg(item));
    }
    return s;
}

bool isLambda(const ValuePtr& v) { return isCons(v) && isSymbol(v->car, "LAMBDA"); }

// A list a script made with defun or lambda: its car is the parameter list.
bool isDefinedFunction(const ValuePtr& v) {
    // Checks only the outer shape. A data list such as ((1 2) 3) passes as a function and fails
    // later, when signatureOf finds that 1 is not a symbol.
    if (isLambda(v)) return isCons(v->cdr) && (v->cdr->car == nullptr || isCons(v->cdr->car));
    return isCons(v) && (v->car == nullptr || isCons(v->car)) && isProperList(v);
}

}  // namespace

Console::Console() {
    defineBuiltins();
    defineSpecialForms();
}

std::vector<std::string> Console::functionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, fn] : mBuiltins) names.push_back(name);
    for (const auto& [name, form] : mSpecialForms) names.push_back(name);
    // The special forms come from an unordered map, so the joined names need sorting.
    std::sort(names.begin(), names.end());
    return names;
}

// An unset symbol reads as nil. Since nil and unset look alike, setting PI to nil brings pi back.
ValuePtr Console::symbolValue(const std::string& upperName) const {
    ValuePtr v = documentSymbol(upperName);
    if (v == nullptr && upperName == "PI") return makeReal(std::numbers::pi);
    return v;
}

void Console::setSymbol(const std::string& upperName, ValuePtr value) {
    setDocumentSymbol(upperName, std::move(value));
}

// The count is not renewed for each expression: it runs down over all evaluations until this is
// called again.
void Console::setEvaluationLimit(std::uint64_t evaluations) {
    mLimited = evaluations != 0;
    mEvaluationsLeft = evaluations;
}

ValuePtr Console::evalText(std::string_view source) {
    ValuePtr last;
    // The whole text is read before the first expression is evaluated, so a read error anywhere
    // means none of it runs.
    for (const auto& expr : readAll(source)) last = eval(expr);
    noteOutput();
    return last;
}

ValuePtr Console::eval(const ValuePtr& expr) {
    // Nil returns before the limit is checked and so costs nothing, while every other expression,
    // atoms included, uses up one evaluation.
    if (expr == nullptr) return nullptr;
    if (mLimited) {
        if (mEvaluationsLeft == 0) throw LispError("evaluation limit reached");
        --mEvaluationsLeft;
    }
    switch (expr->type) {
    case Type::Symbol: {
        if (expr->text == "T" || expr->text.empty()) return expr;
        ValuePtr v = symbolValue(expr->text);
        // A function's name stands for the function, so (mapcar car lists) works as 'car does.
        if (v == nullptr && (mBuiltins.count(expr->text) != 0 || isLispFunctionDefined(expr->text))) return expr;
        return v;
    }
    case Type::Cons: {
        // Only lists deepen the nesting; atoms return without recursion.
        DepthGuard depth(mDepth);
        return call(expr);
    }
    default:
        return expr;
    }
}

// Answers the value of the last expression, or nil for an empty body.
ValuePtr Console::evalBody(const ValuePtr& body) {
    ValuePtr value;
    for (ValuePtr p = body; isCons(p); p = p->cdr) value = eval(p->car);
    return value;
}

// Evaluates a list whose car names or computes a function. Special forms are looked up first and
// get their operands unevaluated, so a variable named IF cannot hide the form.
ValuePtr Console::call(const ValuePtr& form) {
    const ValuePtr& head = form->car;
    ValuePtr tail;
    std::vector<ValuePtr> operands = listItems(form->cdr, &tail);
    if (tail != nullptr) throw LispError("bad list: " + printForm(form));

    if (head != nullptr && head->type == Type::Symbol) {
        auto special = mSpecialForms.find(head->text);
        if (special != mSpecialForms.end()) return (this->*special->second)(operands);
        // The binding is taken before the operands are evaluated, so an operand that redefines the
        // function does not change which one this call uses.
        const ValuePtr binding = symbolValue(head->text);
        // Checked early so that the operands of an unknown function are not evaluated for their
        // side effects.
        if (binding == nullptr && mBuiltins.count(head->text) == 0 && !isLispFunctionDefined(head->text))
            throw LispError("no function definition: " + head->text);
        Args args;
        args.reserve(operands.size());
        for (const auto& e : operands) args.push_back(eval(e));
        return callNamed(head->text, binding, args);
    }
    // ((lambda (x) ...) 1) and a function computed in place.
    const ValuePtr function = isLambda(head) ? head : eval(head);
    Args args;
    args.reserve(operands.size());
    for (const auto& e : operands) args.push_back(eval(e));
    return apply(function, args);
}

// Looks for the function in a fixed order: the symbol's own value, then the built-ins, then the
// applications' functions. A script's defun therefore replaces a built-in of the same name.
ValuePtr Console::callNamed(const std::string& name, const ValuePtr& binding, const Args& args) {
    // A symbol bound to itself counts as unbound. After (setq car car) the value of CAR is the
    // symbol CAR, and following it would recurse without end.
    if (binding != nullptr && !isSymbol(binding, name)) {
        // A symbol whose value is another function's name calls that one: (setq f car).
        if (binding->type == Type::Symbol) return apply(binding, args);
        // A variable hides a built-in of the same name even when it holds no function: after (setq
        // list 5), calling (list 1) fails here.
        if (!isDefinedFunction(binding)) throw LispError("bad function: " + printForm(binding));
        return callDefined(binding, args);
    }
    auto builtin = mBuiltins.find(name);
    if (builtin != mBuiltins.end()) return builtin->second(*this, args);
    if (isLispFunctionDefined(name)) return callApplication(name, args);
    throw LispError("no function definition: " + name);
}

// Entry point for arguments that are already evaluated, so they must not be evaluated again on the
// way to the function.
ValuePtr Console::apply(const ValuePtr& function, const Args& args) {
    if (function != nullptr && function->type == Type::Symbol && !function->text.empty() && function->text != "T") {
        const std::string& name = function->text;
        if (mSpecialForms.count(name) != 0) {
            // A special form applied to values sees each of them quoted.
            std::vector<ValuePtr> form{function};
            // Example: AND applied to 1 and nil evaluates (AND (QUOTE 1) (QUOTE nil)), and the
            // quotes keep the values as they are.
            for (const auto& a : args) form.push_back(makeList({makeSymbol("QUOTE"), a}));
            return eval(makeList(form));
        }
        const ValuePtr binding = symbolValue(name);
        // Also stops symbols that name each other: with F set to G and G set to F, callNamed and
        // apply would call each other until the native stack ran out.
        DepthGuard depth(mDepth);
        return callNamed(name, binding, args);
    }
    // Nil, T and the null symbol also arrive here and are refused.
    if (!isDefinedFunction(function)) throw LispError("bad function: " + printForm(function));
    DepthGuard depth(mDepth);
    return callDefined(function, args);
}

ValuePtr Console::callDefined(const ValuePtr& function, const Args& args) {
    // Skipping the LAMBDA symbol gives both forms the same layout, with the parameters in the car
    // and the body in the cdr.
    const ValuePtr& definition = isLambda(function) ? function->cdr : function;
    const Signature s = signatureOf(definition->car);
    // The counts must match exactly; locals after the slash are not counted.
    if (args.size() < s.parameters.size()) throw LispError("too few arguments");
    if (args.size() > s.parameters.size()) throw LispError("too many arguments");
    DynamicBindings bindings(*this);
    for (std::size_t i = 0; i < args.size(); ++i) bindings.bind(s.parameters[i], args[i]);
    // Locals start as nil on each call, whatever value the symbol has outside.
    for (const auto& local : s.locals) bindings.bind(local, nullptr);
    // The body's value is computed before the bindings go out of scope and put the callers' values
    // back.
    return evalBody(definition->cdr);
}

// Converts the arguments to a result-buffer list, calls through the session and converts the
// result back. The two guards release the argument list and the result on every way out, including
// a throw.
ValuePtr Console::callApplication(const std::string& name, const Args& args) {
    ListGuard list(toResbufList(args));
    struct ResultGuard {
        LispResult result;
        ~ResultGuard() { releaseResult(result); }
    } guard;
    const int status = invokeLispFunction(name, list.rb, guard.result);
    if (status == RTERROR) throw LispError("no function definition: " + name);
    if (status == RSERR) throw LispError("ADS request error");
    switch (guard.result.kind) {
    // Void becomes the null symbol, which run() does not print, while nil is printed.
    case LispResult::Void: return nullSymbol();
    case LispResult::Nil: return nullptr;
    // The chain must be converted here, while the guard still holds it.
    case LispResult::Value: return resultValue(guard.result.value);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Special forms: their operands arrive unevaluated.

void Console::defineSpecialForms() {
    // Keys are matched exactly against a symbol's text, so a new form must be entered in upper
    // case.
    auto& f = mSpecialForms;
    f["QUOTE"] = &Console::formQuote;
    f["FUNCTION"] = &Console::formQuote;
    f["SETQ"] = &Console::formSetq;
    f["PROGN"] = &Console::formProgn;
    f["IF"] = &Console::formIf;
    f["COND"] = &Console::formCond;
    f["AND"] = &Console::formAnd;
    f["OR"] = &Console::formOr;
    f["WHILE"] = &Console::formWhile;
    f["REPEAT"] = &Console::formRepeat;
    f["FOREACH"] = &Console::formForeach;
    f["DEFUN"] = &Console::formDefun;
    f["DEFUN-Q"] = &Console::formDefun;
    f["LAMBDA"] = &Console::formLambda;
}

ValuePtr Console::formQuote(const Args& operands) {
    argCount(operands, 1, 1);
    return operands[0];
}

ValuePtr Console::formSetq(const Args& operands) {
    // Covers both no operands at all and a symbol without a value.
    if (operands.empty() || operands.size() % 2 != 0) throw LispError("too few arguments");
    ValuePtr value;
    for (std::size_t i = 0; i < operands.size(); i += 2) {
        // Pairs are handled in turn, so later ones see earlier results: (setq a 1 b a) sets B to
        // 1. If a later pair fails, the assignments before it stay.
        const std::string& name = symbolArg(operands[i]);
        value = eval(operands[i + 1]);
        setSymbol(name, value);
    }
    return value;
}

ValuePtr Console::formProgn(const Args& operands) {
    ValuePtr value;
    for (const auto& e : operands) value = eval(e);
    return value;
}

ValuePtr Console::formIf(const Args& operands) {
    argCount(operands, 2, 3);
    if (eval(operands[0]) != nullptr) return eval(operands[1]);
    return operands.size() == 3 ? eval(operands[2]) : nullptr;
}

// Takes the first clause whose test is not nil and evaluates no test after it.
ValuePtr Console::formCond(const Args& operands) {
    for (const auto& clause : operands) {
        if (!isCons(clause)) badType("consp", clause);
        ValuePtr test = eval(clause->car);
        if (test == nullptr) continue;
        // A clause with only a test answers the test's value, (cond (5)) giving 5, without
        // evaluating it twice.
        return clause->cdr == nullptr ? test : evalBody(clause->cdr);
    }
    return nullptr;
}

// Stops at the first nil. Answers T and not the last value, so (and 1 2) is T, as is (and) with no
// operands.
ValuePtr Console::formAnd(const Args& operands) {
    for (const auto& e : operands)
        if (eval(e) == nullptr) return nullptr;
    return symbolT();
}

// Stops at the first operand that is not nil and answers T in its place; with no operands the
// answer is nil.
ValuePtr Console::formOr(const Args& operands) {
    for (const auto& e : operands)
        if (eval(e) != nullptr) return symbolT();
    return nullptr;
}

// Answers the last body value, or nil if the test fails at once or there is no body.
ValuePtr Console::formWhile(const Args& operands) {
    argCount(operands, 1, SIZE_MAX);
    ValuePtr value;
    while (eval(operands[0]) != nullptr)
        for (std::size_t i = 1; i < operands.size(); ++i) value = eval(operands[i]);
    return value;
}

ValuePtr Console::formRepeat(const Args& operands) {
    argCount(operands, 1, SIZE_MAX);
    // The count is evaluated once, before the loop; zero or a negative count runs nothing and
    // answers nil.
    const std::int32_t count = intArg(eval(operands[0]));
    ValuePtr value;
    if (operands.size() == 1) return value;   // nothing to repeat: no need to count to it
    for (std::int32_t n = 0; n < count; ++n)
        for (std::size_t i = 1; i < operands.size(); ++i) value = eval(operands[i]);
    return value;
}

ValuePtr Console::formForeach(const Args& operands) {
    argCount(operands, 2, SIZE_MAX);
    const std::string& name = symbolArg(operands[0]);
    // Evaluated before the loop variable changes, so the list expression still sees its outer
    // value.
    const ValuePtr list = listArg(eval(operands[1]));
    DynamicBindings binding(*this);
    // Binding the variable to its own value changes nothing yet; it only records the value to put
    // back after the loop or an error.
    binding.bind(name, symbolValue(name));
    ValuePtr value;
    for (ValuePtr p = list; isCons(p); p = p->cdr) {
        setSymbol(name, p->car);
        for (std::size_t i = 2; i < operands.size(); ++i) value = eval(operands[i]);
    }
    return value;
}

// Stores the function as the symbol's value: (defun sq (x) (* x x)) sets SQ to ((X) (* X X)).
// Functions and variables share one table, so this replaces a variable of the same name.
ValuePtr Console::formDefun(const Args& operands) {
    argCount(operands, 2, SIZE_MAX);
    const std::string& name = symbolArg(operands[0]);
    signatureOf(operands[1]);   // refuse a bad parameter list now, not at the first call
    std::vector<ValuePtr> body(operands.begin() + 2, operands.end());
    setSymbol(name, cons(operands[1], makeList(body)));
    return makeSymbol(name);
}

// Builds a plain list and records no surrounding bindings, so free variables in the body get the
// values they have when it is called.
ValuePtr Console::formLambda(const Args& operands) {
    argCount(operands, 1, SIZE_MAX);
    signatureOf(operands[0]);
    std::vector<ValuePtr> body(operands.begin() + 1, operands.end());
    return cons(makeSymbol("LAMBDA"), cons(operands[0], makeList(body)));
}

}  // namespace cadhost::lisp

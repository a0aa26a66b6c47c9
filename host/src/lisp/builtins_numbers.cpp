// Arithmetic. Integers are 32-bit and wrap around as AutoLISP's do; a real anywhere in a chain of
// arguments makes the rest of it real. Everything is computed wide enough first, so no overflow
// is ever left to the compiler.
#include <cmath>
#include <cstdint>

#include "lisp/builtins.h"
#include "lisp/console.h"
#include "lisp/printer.h"

namespace cadhost::lisp {

namespace {

// The cast to unsigned keeps the low 32 bits, so a sum of 2147483648 comes back as -2147483648.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

[[noreturn]] void divideByZero() { throw LispError("divide by zero"); }

// Quotes the argument in its printed form, so the message shows what the script passed.
[[noreturn]] void undefinedFor(const ValuePtr& v) {
    throw LispError("function undefined for argument: " + prin1Form(v));
}

bool isReal(const ValuePtr& v) { return v != nullptr && v->type == Type::Real; }

// + - * / rem: left to right, integer until the first real.
ValuePtr arithmetic(const Args& a, char op) {
    // No arguments give 0 for each operator, * included.
    if (a.empty()) return makeInt(0);
    // Called for its check alone: the result is dropped, and the lines below read the value's
    // fields directly.
    numberArg(a[0]);
    if (a.size() == 1) {
        // One argument comes back as it is, so (/ 5) is 5; only - does something with it.
        if (op != '-') return a[0];
        // Negated in 64 bits because -2147483648 has no positive 32-bit counterpart; wrap turns
        // 2147483648 back into -2147483648.
        return isReal(a[0]) ? makeReal(-a[0]->real) : makeInt(wrap(-std::int64_t{a[0]->integer}));
    }
    bool real = isReal(a[0]);
    // Two running totals: i counts while all arguments so far are integers, r takes over from the
    // first real on.
    std::int64_t i = real ? 0 : a[0]->integer;
    double r = numberValue(a[0]);
    for (std::size_t k = 1; k < a.size(); ++k) {
        const double y = numberArg(a[k]);
        if (!real && !isReal(a[k])) {
            const std::int64_t n = a[k]->integer;
            switch (op) {
            case '+': i += n; break;
            case '-': i -= n; break;
            case '*': i *= n; break;
            case '/':
                if (n == 0) divideByZero();
                // Cuts toward zero, so (/ -7 2) is -3. In 64 bits -2147483648 / -1 is an ordinary
                // 2147483648, which wrap then folds back.
                i /= n;
                break;
            default:
                if (n == 0) divideByZero();
                i %= n;
            }
            // Wrapping after each step keeps i within 32 bits, so the next product of two such
            // values fits in 64.
            i = wrap(i);
            continue;
        }
        // The integer total is carried over as it stands, so order matters: (/ 7 2 2.0) gives 3
        // and then 1.5, while (/ 7 2.0 2) gives 3.5 and then 1.75.
        if (!real) r = static_cast<double>(i);
        real = true;
        switch (op) {
        case '+': r += y; break;
        case '-': r -= y; break;
        case '*': r *= y; break;
        case '/':
            if (y == 0.0) divideByZero();
            r /= y;
            break;
        default:
            if (y == 0.0) divideByZero();
            // fmod takes the sign of the dividend, as % does for integers: (rem -7.5 2) is -1.5.
            r = std::fmod(r, y);
        }
    }
    return real ? makeReal(r) : makeInt(static_cast<std::int32_t>(i));
}

// The first pass checks each argument and looks for a real before anything is compared. One real
// makes the answer real even when an integer wins: (max 3 2.5) is 3.0.
ValuePtr extreme(const Args& a, bool wantMax) {
    if (a.empty()) return makeInt(0);
    bool real = false;
    for (const auto& v : a) {
        numberArg(v);
        real = real || isReal(v);
    }
    if (real) {
        double best = numberValue(a[0]);
        for (const auto& v : a) {
            const double x = numberValue(v);
            if (wantMax ? x > best : x < best) best = x;
        }
        return makeReal(best);
    }
    // With no real among the arguments, the integer fields can be compared directly.
    std::int32_t best = a[0]->integer;
    for (const auto& v : a)
        if (wantMax ? v->integer > best : v->integer < best) best = v->integer;
    return makeInt(best);
}

// A function of one number that always answers a real.
Builtin realFunction(double (*f)(double), bool (*defined)(double)) {
    // Both function pointers are captured by value, so the returned builtin doesn't depend on this
    // call's parameters.
    return [f, defined](Console&, const Args& a) {
        argCount(a, 1, 1);
        const double x = numberArg(a[0]);
        if (!defined(x)) undefinedFor(a[0]);
        return makeReal(f(x));
    };
}

// Both arguments were integers, so the answer stays one: the low 32 bits of the true power.
ValuePtr integerPower(std::int64_t base, std::int32_t exponent) {
    if (exponent < 0) {
        // 1 / base^n cut to an integer: only 1 and -1 survive.
        if (base == 0) divideByZero();
        if (base == 1) return makeInt(1);
        // The remainder of a negative odd number is -1 in C++, so the test is for 0: -3 gives -1,
        // -4 gives 1.
        if (base == -1) return makeInt(exponent % 2 == 0 ? 1 : -1);
        return makeInt(0);
    }
    // Squares b and multiplies it in where the exponent has a bit set: for 3^5 result goes 3, then
    // 243, while b goes 3, 9, 81. Unsigned products may overflow freely, and their low bits are
    // also right for a negative base. Exponent 0 leaves 1.
    std::uint32_t result = 1, b = static_cast<std::uint32_t>(base);
    for (std::uint32_t e = static_cast<std::uint32_t>(exponent); e != 0; e >>= 1) {
        if (e & 1u) result *= b;
        b *= b;
    }
    return makeInt(static_cast<std::int32_t>(result));
}

// logand / logior over any number of integers; none gives 0.
ValuePtr bitwise(const Args& a, bool isAnd) {
    if (a.empty()) return makeInt(0);
    std::int32_t r = intArg(a[0]);
    for (std::size_t k = 1; k < a.size(); ++k) r = isAnd ? (r & intArg(a[k])) : (r | intArg(a[k]));
    return makeInt(r);
}

}  // namespace

void defineNumberBuiltins(BuiltinTable& b) {
    b["+"] = [](Console&, const Args& a) { return arithmetic(a, '+'); };
    b["-"] = [](Console&, const Args& a) { return arithmetic(a, '-'); };
    b["*"] = [](Console&, const Args& a) { return arithmetic(a, '*'); };
    b["/"] = [](Console&, const Args& a) { return arithmetic(a, '/'); };
    b["REM"] = [](Console&, const Args& a) { return arithmetic(a, '%'); };

    b["1+"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const double x = numberArg(a[0]);
        // The 64-bit sum lets 2147483647 step to -2147483648 through wrap.
        return isReal(a[0]) ? makeReal(x + 1) : makeInt(wrap(std::int64_t{a[0]->integer} + 1));
    };
    b["1-"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const double x = numberArg(a[0]);
        return isReal(a[0]) ? makeReal(x - 1) : makeInt(wrap(std::int64_t{a[0]->integer} - 1));
    };
    b["ABS"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const double x = numberArg(a[0]);
        // Widened before the sign is turned; the absolute value of -2147483648 wraps back to
        // itself.
        const std::int64_t i = isReal(a[0]) ? 0 : a[0]->integer;
        return isReal(a[0]) ? makeReal(std::fabs(x)) : makeInt(wrap(i < 0 ? -i : i));
    };
    b["MIN"] = [](Console&, const Args& a) { return extreme(a, false); };
    b["MAX"] = [](Console&, const Args& a) { return extreme(a, true); };

    b["FIX"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        const double x = numberArg(a[0]);
        if (!isReal(a[0])) return a[0];
        // Cuts toward zero, -2.7 to -2. The range test below is written as a negation so that a
        // NaN fails it too and never reaches the integer cast.
        const double t = std::trunc(x);
        // Beyond the integers AutoLISP's fix answers the truncated real.
        if (!(t >= -2147483648.0 && t <= 2147483647.0)) return makeReal(t);
        return makeInt(static_cast<std::int32_t>(t));
    };
    b["FLOAT"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return isReal(a[0]) ? a[0] : makeReal(numberArg(a[0]));
    };

    auto any = [](double) { return true; };
    // Sine and cosine of an infinity have no value, so these arguments are refused up front; exp
    // copes with them and takes any number.
    auto finite = [](double x) { return std::isfinite(x); };
    b["SQRT"] = realFunction([](double x) { return std::sqrt(x); }, [](double x) { return x >= 0.0; });
    b["SIN"] = realFunction([](double x) { return std::sin(x); }, finite);
    b["COS"] = realFunction([](double x) { return std::cos(x); }, finite);
    b["EXP"] = realFunction([](double x) { return std::exp(x); }, any);
    b["LOG"] = realFunction([](double x) { return std::log(x); }, [](double x) { return x > 0.0; });
    b["ATAN"] = [](Console&, const Args& a) {
        argCount(a, 1, 2);
        const double y = numberArg(a[0]);
        // With two arguments the signs of both pick the quadrant, and a zero second one is
        // allowed: (atan 1 0) is half of pi.
        return makeReal(a.size() == 1 ? std::atan(y) : std::atan2(y, numberArg(a[1])));
    };
    b["EXPT"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        const double base = numberArg(a[0]);
        const double power = numberArg(a[1]);
        // Two integers take the exact path; one real sends both through pow.
        if (!isReal(a[0]) && !isReal(a[1])) return integerPower(a[0]->integer, a[1]->integer);
        if (base == 0.0 && power < 0.0) divideByZero();
        const double r = std::pow(base, power);
        // A NaN from inputs that weren't NaN means a negative base with a fractional power, as in
        // (expt -8.0 0.5).
        if (std::isnan(r) && !std::isnan(base) && !std::isnan(power)) undefinedFor(a[0]);
        return makeReal(r);
    };
    b["GCD"] = [](Console&, const Args& a) {
        argCount(a, 2, 2);
        std::int32_t x = intArg(a[0]), y = intArg(a[1]);
        if (x <= 0) badValue("positive", a[0]);
        if (y <= 0) badValue("positive", a[1]);
        // Euclid's remainders: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0, giving 6.
        // Both start positive, so no remainder is negative.
        while (y != 0) {
            const std::int32_t r = x % y;
            x = y;
            y = r;
        }
        return makeInt(x);
    };

    b["~"] = [](Console&, const Args& a) {
        argCount(a, 1, 1);
        return makeInt(~intArg(a[0]));
    };
    b["LOGAND"] = [](Console&, const Args& a) { return bitwise(a, true); };
    b["LOGIOR"] = [](Console&, const Args& a) { return bitwise(a, false); };
    b["LSH"] = [](Console&, const Args& a) {
        // A logical shift: zeros come in from either side, and 32 places or more leave nothing.
        argCount(a, 0, 2);
        if (a.empty()) return makeInt(0);
        const std::uint32_t x = static_cast<std::uint32_t>(intArg(a[0]));
        const std::int32_t n = a.size() == 2 ? intArg(a[1]) : 0;
        // C++ leaves shifts by 32 or more undefined, so those counts keep this 0. The value is
        // unsigned so that zeros enter from the left: (lsh -1 -1) is 2147483647.
        std::uint32_t r = 0;
        if (n >= 0 && n < 32) r = x << n;
        else if (n < 0 && n > -32) r = x >> -n;
        return makeInt(static_cast<std::int32_t>(r));
    };
}

}  // namespace cadhost::lisp

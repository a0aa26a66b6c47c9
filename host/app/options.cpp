/*
 * Turns the command line into an Options record in one pass from left to right. Each argument is
 * either a script path or an option, and an option takes its value from after its '=' or from the
 * next argument. Nothing is opened or run here: script paths are stored as they stand, and run()
 * in main.cpp reads the files later. The first bad argument ends the pass with a message in error.
 * Options may be half filled by then, so a caller must not use it after false.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace cadhost::app {

// A string literal, so the caller frees nothing. The option names and exit numbers are repeated
// here by hand and have to follow parseOptions and the kExit constants in main.cpp.
const char* usage() {
    return "usage: cadhost [options] [SCRIPT.lsp ...]\n"
           "  --open FILE.dxf     drawing to open (default: a new, empty drawing)\n"
           "  --eval EXPR         evaluate one AutoLISP expression (repeatable; runs in order with scripts)\n"
           "  --answers FILE      answers for prompts, message boxes and dialogs, one a line ('-' = stdin)\n"
           "  --set NAME=VALUE    set a system variable before anything runs (repeatable)\n"
           "  --save FILE.dxf     save the drawing when done (R2000; temporary file, then renamed)\n"
           "  --svg FILE.svg      draw the drawing as SVG when done\n"
           "  --root DIR          folder that plays the machine: system directory, registry, profile, plots,\n"
           "                      drives (X: is DIR/drives/X)\n"
           "  --module PATH       the plug-in to load (default: QuorvexKestrovane.so beside cadhost)\n"
           "  --strict            exit 4 when the strict host counted faults (objects left open, lists\n"
           "                      or selection sets left allocated after a call)\n"
           "  --timeout SECONDS   stop a run that takes longer (exit 5, nothing saved)\n"
           "  --help              this text\n"
           "Exit status: 0 the script ran, 2 bad option or unreadable drawing, 3 save failed,\n"
           "4 strict faults with --strict, 5 timed out.\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Whatever lacks the two leading dashes counts as a script, including "-x" and an empty
        // argument. A bare "--" is not an end-of-options mark; it goes on and fails as an unknown
        // option.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            o.inputs.push_back({true, arg, arg});
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--set=CLAYER=A" gives the name "--set" and the value
        // "CLAYER=A".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        if (name == "--help" || name == "--strict") {
            // Tests the '=' and not the text after it, so "--strict=" is refused too.
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            (name == "--help" ? o.help : o.strict) = true;
            continue;
        }
        // A name added here also needs a branch below; without one its value would be accepted and
        // then dropped silently.
        static const char* const valued[] = {"--open", "--eval", "--answers", "--set",
                                              "--save", "--svg",  "--root",    "--module", "--timeout"};
        bool known = false;
        for (const char* v : valued) known = known || name == v;
        if (!known) {
            error = "unknown option " + name;
            return false;
        }
        // The dash check covers only a separate value. A file whose name does start with two
        // dashes can still be given inline, as "--save=--x.dxf", and a single dash passes, which
        // "--answers -" needs.
        if (!inlineValue) {
            // "--open --save x" is a forgotten value, not a file named "--save".
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = name + " needs a value";
                return false;
            }
            // Steps past the value, or the next round would take it for a script.
            value = argv[++i];
        }
        // An empty field stands for "not given yet". That is why an empty value is refused: once
        // stored, it would let a second use of the option through unnoticed.
        auto once = [&](std::string& field) {
            if (!field.empty()) {
                error = name + " given twice";
                return false;
            }
            if (value.empty()) {
                error = name + " needs a value";
                return false;
            }
            field = value;
            return true;
        };
        // Expressions join the same list as scripts, which keeps the order: "a.lsp --eval (b)
        // c.lsp" runs a.lsp, then (b), then c.lsp.
        if (name == "--eval") {
            o.inputs.push_back({false, value, "--eval"});
        } else if (name == "--set") {
            // Again the first '=' splits: "N=a=b" sets N to "a=b". "N=" passes with an empty
            // value, while "=5" has no name and is refused.
            auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs NAME=VALUE, not '" + value + "'";
                return false;
            }
            o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (name == "--answers") {
            if (!once(o.answers)) return false;
            o.hasAnswers = true;
        } else if (name == "--open") {
            if (!once(o.open)) return false;
        } else if (name == "--save") {
            if (!once(o.save)) return false;
        } else if (name == "--svg") {
            if (!once(o.svg)) return false;
        } else if (name == "--root") {
            if (!once(o.root)) return false;
        } else if (name == "--module") {
            if (!once(o.module)) return false;
        } else if (name == "--timeout") {
            // Zero can mean "not given" because the check below lets no zero through.
            if (o.timeout > 0.0) {
                error = name + " given twice";
                return false;
            }
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // strtod stops at the first character it cannot use, so "5s" leaves end on the 's' and
            // is refused. Writing !(seconds > 0.0) also catches NaN, which a plain "<= 0" test
            // would let by; infinity fails the upper limit. 86400 itself is allowed.
            if (value.empty() || *end != '\0' || !(seconds > 0.0) || seconds > 86400.0) {
                error = "--timeout needs a number of seconds from 0 to 86400, not '" + value + "'";
                return false;
            }
            o.timeout = seconds;
        }
    }
    return true;
}

}  // namespace cadhost::app

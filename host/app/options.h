// Command line of cadhost.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cadhost::app {

struct Input {
    bool isScript = false;  // else an --eval expression
    std::string text;       // the expression, or the script's path until it is read
    std::string origin;     // script path, or "--eval"
};

struct Options {
    std::string open;
    std::vector<Input> inputs;                              // in command-line order
    std::string answers;                                    // file, "-" for stdin
    bool hasAnswers = false;
    std::vector<std::pair<std::string, std::string>> sets;  // NAME=VALUE, in order
    std::string save;
    std::string svg;
    std::string root;
    std::string module;
    double timeout = 0.0;   // seconds for the whole run; 0: none
    bool help = false;
    bool strict = false;
};

// false with a message for a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
const char* usage();

}  // namespace cadhost::app

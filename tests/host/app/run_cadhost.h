// Runs the built cadhost in a scratch folder and captures what it printed and how it ended.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

// Runs cadhost through the shell and collects the result. runCadhost builds one quoted command
// that enters the ScratchDir, redirects the three standard streams to hidden files there, and
// reads them back into an Outcome with slurp. Those files are gone again before it returns, so
// listing shows what the run itself left. The status stays -1 when the shell did not exit
// normally.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A missing file and an empty one both give an empty string; use std::filesystem::exists where the
// difference matters.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Binary mode keeps line endings exactly as given, which the CR LF answers rely on.
inline void spit(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Inside single quotes the shell treats nothing as special, so just the quote itself needs care:
// it is closed, escaped and opened again. The text it's becomes 'it'\''s'.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Owns a fresh temporary folder and deletes it with its contents at the end of the scope.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X characters in place, so the template must be a modifiable
        // string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "cadhost-test-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        mPath = made != nullptr ? made : tmpl;
    }
    ~ScratchDir() {
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    // A copy would delete the same folder a second time, while the other object may still be using
    // it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

// KV_BIN_DIR and KV_TEST_DATA come from the build. They must be absolute, because the command
// changes to the scratch folder before it uses these paths.
inline std::string binDir() { return KV_BIN_DIR; }
inline std::string cadhostPath() { return binDir() + "/cadhost"; }
inline std::string testPlugin() { return binDir() + "/kv_test_plugin.so"; }
inline std::string badPlugin() { return binDir() + "/kv_bad_plugin.so"; }
inline std::string examplesDir() { return std::string(KV_TEST_DATA) + "/../examples"; }

// Runs cadhost with the arguments in `dir` (stdin from `input`), the test plug-in unless the
// arguments name a module.
inline Outcome runCadhost(const ScratchDir& dir, std::vector<std::string> args, const std::string& input = "",
                          bool withTestPlugin = true) {
    bool hasModule = false;
    for (const auto& a : args) hasModule = hasModule || a == "--module" || a.rfind("--module=", 0) == 0;
    if (withTestPlugin && !hasModule) {
        // Both inserts go to the front, so they are written in reverse: the result starts with
        // --module and then the path.
        args.insert(args.begin(), testPlugin());
        args.insert(args.begin(), "--module");
    }
    std::string cmd = "cd " + shellQuote(dir.path().string()) + " && " + shellQuote(cadhostPath());
    for (const auto& a : args) cmd += " " + shellQuote(a);
    const auto in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    spit(in, input);
    cmd += " <" + shellQuote(in.string()) + " >" + shellQuote(out.string()) + " 2>" + shellQuote(err.string());
    Outcome o;
    const int raw = std::system(cmd.c_str());
    // system returns a wait status, not an exit code, so it has to be unpacked first.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(out);
    o.err = slurp(err);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

// Names in the folder, hidden scratch files left out.
inline std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind(".std", 0) != 0) names.push_back(n);
    }
    // The order in which a directory is read is unspecified; sorting lets tests compare the whole
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kvtest

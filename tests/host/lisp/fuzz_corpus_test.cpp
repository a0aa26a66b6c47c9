// The console fuzzer's corpus, replayed the way the fuzz target runs each input: every script
// keeps the console's rules; the scripts named bad-* end in an error somewhere, the others in none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/lisp_console_harness.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LispCorpus, EveryScriptKeepsTheConsolesRules) {
    const fs::path corpus = fs::path(KV_TEST_DATA) / "fuzz" / "corpus" / "lisp";
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file()) scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty()) << corpus;

    for (const fs::path& path : scripts) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const kvfuzz::Outcome out = kvfuzz::runScript(slurp(path));
        // A script the fuzzer would pass over tests nothing.
        ASSERT_TRUE(out.ran) << "longer than " << kvfuzz::kMaxScriptBytes << " bytes";
        EXPECT_EQ(out.broken, "");
        const bool failed = out.printed.find("; error: ") != std::string::npos;
        EXPECT_EQ(failed, name.rfind("bad-", 0) == 0) << out.printed;
    }
}

}  // namespace

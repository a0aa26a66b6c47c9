// GetEnvironmentVariableA: the start-up environment with the Windows answers (the length, or the
// size needed), names without regard to case, and the host's own changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/win.h"
#include "host/winreg.h"

namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { cadhost::resetSession(); }
    void TearDown() override { cadhost::resetSession(); }
};

TEST_F(EnvironmentTest, AnswersTheLengthOrTheSizeNeeded) {
    ASSERT_TRUE(SetEnvironmentVariableA("KV_ENV", "abcdef"));
    struct Case {
        DWORD size;
        DWORD answer;
        const char* buffer;   // what the buffer holds afterwards
    };
    const std::vector<Case> cases = {
        {0, 7, "untouched"},   // no room at all: the size with the NUL
        {6, 7, "untouched"},   // room for the text but not its NUL
        {7, 6, "abcdef"},      // exactly enough
        {64, 6, "abcdef"},
    };
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(GetEnvironmentVariableA("KV_ENV", buffer, c.size), c.answer) << c.size;
        EXPECT_STREQ(buffer, c.buffer) << c.size;
    }
    EXPECT_EQ(GetEnvironmentVariableA("KV_ENV", nullptr, 0), 7u);
}

TEST_F(EnvironmentTest, UnsetEmptyAndLongValues) {
    char buffer[255] = "x";
    EXPECT_EQ(GetEnvironmentVariableA("KV_NOT_SET_ANYWHERE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    EXPECT_EQ(GetEnvironmentVariableA(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetEnvironmentVariableA("", buffer, sizeof buffer), 0u);

    ASSERT_TRUE(SetEnvironmentVariableA("KV_EMPTY", ""));
    EXPECT_EQ(GetEnvironmentVariableA("KV_EMPTY", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));   // set, but empty
    EXPECT_STREQ(buffer, "");

    // 254 characters fit a buffer of 255; 255 need 256.
    for (const std::size_t n : {254u, 255u, 300u}) {
        const std::string value(n, 'q');
        ASSERT_TRUE(SetEnvironmentVariableA("KV_LONG", value.c_str()));
        std::memset(buffer, 'x', sizeof buffer);
        const DWORD answer = GetEnvironmentVariableA("KV_LONG", buffer, sizeof buffer);
        if (n < sizeof buffer) {
            EXPECT_EQ(answer, n);
            EXPECT_EQ(std::string(buffer), value);
        } else {
            EXPECT_EQ(answer, n + 1);
            EXPECT_EQ(buffer[0], 'x');
        }
    }
}

TEST_F(EnvironmentTest, NamesIgnoreCaseExactNameFirst) {
    ASSERT_TRUE(SetEnvironmentVariableA("KV_Case", "mixed"));
    char buffer[32];
    ASSERT_EQ(GetEnvironmentVariableA("kv_case", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "mixed");
    ASSERT_TRUE(SetEnvironmentVariableA("kv_case", "changed"));   // the same variable
    ASSERT_EQ(GetEnvironmentVariableA("KV_CASE", buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "changed");
    ASSERT_TRUE(SetEnvironmentVariableA("KV_CASE", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("KV_Case", buffer, sizeof buffer), 0u);
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
    EXPECT_FALSE(SetEnvironmentVariableA("", "x"));
}

// The host reads the process's environment once, when it starts: later changes to the process
// do not reach the plug-in, and a session reset undoes the host's own.
TEST_F(EnvironmentTest, TheStartUpEnvironment) {
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    std::vector<char> buffer(std::strlen(path) + 1);
    EXPECT_EQ(GetEnvironmentVariableA("PATH", buffer.data(), static_cast<DWORD>(buffer.size())),
              std::strlen(path));
    EXPECT_STREQ(buffer.data(), path);

    ::setenv("KV_LATE_VARIABLE", "1", 1);
    char small[8];
    EXPECT_EQ(GetEnvironmentVariableA("KV_LATE_VARIABLE", small, sizeof small), 0u);
    ::unsetenv("KV_LATE_VARIABLE");

    ASSERT_TRUE(SetEnvironmentVariableA("PATH", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("PATH", small, sizeof small), 0u);
    cadhost::resetSession();
    EXPECT_EQ(GetEnvironmentVariableA("PATH", nullptr, 0), std::strlen(path) + 1);
}

}  // namespace

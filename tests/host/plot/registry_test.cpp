// The registry over ROOT/registry.reg and the profile manager's key.
#include <cstring>

#include "host/editor.h"
#include "runtime/runtime_internal.h"
#include "plot_fixture.h"

namespace kvtest {
namespace {

// Exercises a read-only, Windows-style registry whose content is a REGEDIT4 text placed in the
// scratch root before any key is opened. Cases open a key below one of the two roots, read values
// from it and close it, and the fixture's teardown insists that no handle is left. The text mixes
// strings with escapes, a dword, a binary value and a default value, so both supported and
// unsupported types are met. The profile manager is tied in at the end: the path it builds is
// stripped of its root and opened in this same registry.
constexpr const char* kHive =
    "REGEDIT4\r\n"
    "\r\n"
    "; the profile the product reads\r\n"
    "[HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>\\General]\r\n"
    "\"NewStyleSheet\"=\"mono chrome.ctb\"\r\n"
    "\"Quoted\"=\"say \\\"hi\\\" C:\\\\plot\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02\r\n"
    "@=\"the default\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
    "\"Empty\"=\"\"\r\n";

class RegistryTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        // The base set-up must come first, since it creates the scratch root and makes it the
        // machine root this file is looked up in.
        write("registry.reg", kHive);
    }
    void TearDown() override {
        // Counted before the base teardown, so a handle leaked by a test is charged to that test.
        EXPECT_EQ(cadhost::openRegistryKeyCount(), 0);
        PlotTest::TearDown();
    }

    // The string value of a key path under HKEY_CURRENT_USER, through a buffer of `size` bytes.
    LONG query(const char* path, const char* value, std::string& text, DWORD size = 256, DWORD* needed = nullptr) {
        HKEY key = nullptr;
        LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
        if (r != ERROR_SUCCESS) return r;
        // Filled with 'x' so a caller can tell written bytes from untouched ones.
        std::vector<BYTE> buffer(size + 1, 'x');
        // The count goes in as the buffer's capacity and comes back as the size of the value,
        // which is how the size needed is learned after ERROR_MORE_DATA.
        DWORD type = 0, count = size;
        r = RegQueryValueExA(key, value, nullptr, &type, buffer.data(), &count);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        if (needed) *needed = count;
        if (r == ERROR_SUCCESS && type == REG_SZ) text.assign(reinterpret_cast<const char*>(buffer.data()));
        else if (r == ERROR_MORE_DATA) text.assign(reinterpret_cast<const char*>(buffer.data()), size);
        return r;
    }
};

constexpr const char* kGeneral = "Software\\cadhost\\Profiles\\<<Unnamed Profile>>\\General";

TEST_F(RegistryTest, StringsAreReadWithTheirEscapesAndWithoutRegardToCase) {
    struct Case {
        const char* path;
        const char* value;
        LONG answer;
        const char* text;
    };
    const Case cases[] = {
        {kGeneral, "NewStyleSheet", ERROR_SUCCESS, "mono chrome.ctb"},
        {"SOFTWARE\\CADHOST\\profiles\\<<unnamed profile>>\\general", "newstylesheet", ERROR_SUCCESS, "mono chrome.ctb"},
        {kGeneral, "Quoted", ERROR_SUCCESS, "say \"hi\" C:\\plot"},
        {kGeneral, nullptr, ERROR_SUCCESS, "the default"},
        {kGeneral, "Missing", ERROR_FILE_NOT_FOUND, ""},
        {kGeneral, "Blob", ERROR_FILE_NOT_FOUND, ""},   // only strings and dwords are read
        {"Software\\cadhost\\Profiles\\Other\\General", "NewStyleSheet", ERROR_FILE_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        // A null value name asks for the key's default value, written "@" in the file and in this
        // message.
        EXPECT_EQ(query(c.path, c.value, text), c.answer) << c.path << " " << (c.value ? c.value : "@");
        EXPECT_EQ(text, c.text) << c.path;
    }
}

TEST_F(RegistryTest, KeysOpenStepByStepAndEveryAncestorOfANamedKeyExists) {
    HKEY profiles = nullptr, general = nullptr, none = nullptr;
    // This key has no section of its own in the text; it exists only because General is named
    // below it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\cadhost\\Profiles\\<<Unnamed Profile>>", 0, KEY_READ, &profiles),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(profiles, "General", 0, KEY_READ, &general), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(profiles, "Nothing", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle as it was, here null.
    EXPECT_EQ(none, nullptr);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(general, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // The file stores dwords in hexadecimal: 2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegCloseKey(general), ERROR_SUCCESS);
    // A handle is dead after its first close: both a second close and a query through it answer
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(general), ERROR_INVALID_HANDLE);   // closed once only
    EXPECT_EQ(RegQueryValueExA(general, "Count", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(profiles), ERROR_SUCCESS);
    // The predefined roots aren't opened keys, so here they can't be closed either.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, TheRegistryIsReadOnly) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGeneral, 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    // Access that includes writing is refused as a whole; it isn't reduced to the read rights that
    // could be granted.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGeneral, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGeneral, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, AValueLargerThanTheBufferAnswersMoreDataAndTheSizeNeeded) {
    // "mono chrome.ctb" is 15 characters, 16 bytes with its NUL.
    std::string text;
    DWORD needed = 0;
    EXPECT_EQ(query(kGeneral, "NewStyleSheet", text, 15, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 16u);
    EXPECT_EQ(text, std::string(15, 'x'));   // the buffer is left as it was
    EXPECT_EQ(query(kGeneral, "NewStyleSheet", text, 16, &needed), ERROR_SUCCESS);
    EXPECT_EQ(needed, 16u);
    EXPECT_EQ(text, "mono chrome.ctb");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGeneral, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // A null buffer with a size pointer only asks for the size and succeeds, whereas the call
    // below, with a buffer but no size, is refused because its capacity is unknown.
    EXPECT_EQ(RegQueryValueExA(key, "NewStyleSheet", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    BYTE buffer[4];
    EXPECT_EQ(RegQueryValueExA(key, "NewStyleSheet", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, WithoutARegistryFileOrWithAnotherKindOfFileNoKeyExists) {
    struct Case {
        const char* file;   // null: none
    };
    // The second text has a different header line from REGEDIT4, so the Software key it names must
    // not appear.
    for (const Case& c : {Case{nullptr}, Case{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software]\n"}}) {
        // The set-up already wrote a valid file; without this removal the case with no file would
        // still find it.
        std::filesystem::remove(root / "registry.reg");
        if (c.file) write("registry.reg", c.file);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        // The root itself is always there.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

TEST_F(RegistryTest, AKeyLeftOpenByACallIsAStrictFaultReportedOnce) {
    struct Case {
        const char* name;
        bool inCall;
        bool closeInCall;
        int faults;
    };
    const Case cases[] = {
        {"kept past the call", true, false, 1},
        {"closed in the call", true, true, 0},
        {"opened outside any call", false, false, 0},
    };
    for (const Case& c : cases) {
        // Faults accumulate, so each case starts from zero and compares its own number.
        cadhost::resetStrictFaults();
        HKEY first = nullptr, second = nullptr;
        // Only keys opened between beginCall and endCall are held against the call; the last case
        // opens the same two keys without it and expects no fault.
        if (c.inCall) cadhost::internal::beginCall();
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kGeneral, 0, KEY_READ, &first), ERROR_SUCCESS);
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, KEY_READ, &second), ERROR_SUCCESS);
        if (c.closeInCall) {
            RegCloseKey(first);
            RegCloseKey(second);
        }
        if (c.inCall) {
            cadhost::internal::endCall();
            cadhost::endOfCallChecks("style");
            cadhost::endOfCallChecks("style");   // reported once
        }
        EXPECT_EQ(cadhost::strictFaults(), c.faults) << c.name;
        if (c.faults > 0) {
            // Both keys share one fault: the log gives their number, so the expected count is 1
            // and not 2.
            EXPECT_NE(cadhost::strictFaultLog().find("style: 2 registry keys left open"), std::string::npos)
                << cadhost::strictFaultLog();
        }
        // Keys left open on purpose are closed here, or the teardown's check for open handles
        // would fail.
        if (!c.closeInCall) {
            RegCloseKey(first);
            RegCloseKey(second);
        }
    }
    // The faults were provoked on purpose and mustn't outlast this test.
    cadhost::resetStrictFaults();
}

TEST_F(RegistryTest, TheProfileKeyNamesTheProfileGivenOrTheCurrentOne) {
    AcApProfileManager* manager = acProfileManagerPtr();
    ASSERT_NE(manager, nullptr);
    char* key = nullptr;
    resbuf rb{};
    ASSERT_EQ(acedGetVar("CPROFILE", &rb), RTNORM);
    std::string profile = rb.resval.rstring;
    // The string from acedGetVar belongs to the caller; it is copied into the std::string first
    // and then released.
    acutDelString(rb.resval.rstring);
    manager->ProfileRegistryKey(key, profile.c_str());
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\<<Unnamed Profile>>");
    acutDelString(key);
    // The hive has no section for this profile, so the path is built from the name alone and is no
    // proof that the key exists.
    manager->ProfileRegistryKey(key, "Drafting");
    EXPECT_STREQ(key, "HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\Drafting");
    acutDelString(key);

    // The product drops the root from the key and reads General below it.
    manager->ProfileRegistryKey(key, nullptr);
    // The root travels as a handle and not as text, so everything up to and including the first
    // backslash is cut before the path is opened.
    std::string path = std::strchr(key, '\\') + 1;
    acutDelString(key);
    std::string text;
    EXPECT_EQ(query((path + "\\General").c_str(), "NewStyleSheet", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "mono chrome.ctb");
}

}  // namespace
}  // namespace kvtest

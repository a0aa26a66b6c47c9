// The system registry over ROOT/registry.reg (REGEDIT4, read only) and the profile manager.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "host/editor.h"
#include "host/plot.h"
#include "host/runtime.h"
#include "host/session.h"
#include "plot/plot_internal.h"
#include "plot/registry_internal.h"
#include "runtime/runtime_internal.h"

namespace {

// Answers registry queries from a text file that is parsed again for each lookup, so nothing of
// its contents is cached and an edit shows up at the next query. Opening a key joins the parent
// path and the sub key, checks that the result exists and hands out a number as the handle; a
// query turns the handle back into a path and looks that up in a fresh parse. The table of open
// handles is the shared state, guarded by its own mutex and also read by the leak count. The
// profile functions at the end only build names and key paths and never consult the parsed file.
struct Value {
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
};
// May have no values at all: ancestors that the file does not name itself are entered as empty
// keys.
struct Key {
    std::map<std::string, Value> values;   // folded value name ("" the default value)
};
// Folded full path ("HKEY_CURRENT_USER\SOFTWARE\...") to its key; every ancestor of a key the
// file names exists too, as it does in a real registry.
using Hive = std::map<std::string, Key>;

// Stored names and looked-up names must both pass through here, otherwise the map lookups miss.
std::string fold(const std::string& s) { return cadhost::plot::foldName(s); }

// "A\\B\C" -> components without empty ones.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    for (char c : path) {
        // Leading, trailing and doubled separators vanish because an empty part is never stored:
        // "\A\\B\" gives A and B.
        if (c == '\\') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    // The test for an empty result keeps a separator from the front; it relies on components()
    // yielding no empty parts.
    for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
    return out;
}

// A quoted string at `at` (on the opening quote); `at` ends after the closing quote.
bool quotedString(const std::string& line, std::size_t& at, std::string& out) {
    if (at >= line.size() || line[at] != '"') return false;
    out.clear();
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\' && at + 1 < line.size()) out += line[++at];
        else out += c;
    }
    // No closing quote: `at` is now the line's size and `out` holds the partial text, which the
    // caller must not use.
    return false;
}

// The file is parsed over and over, so each place (file and line number) is remembered and
// reported once per process.
void note(const std::string& where, const char* why) {
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(m);
    if (reported.insert(where).second) std::fprintf(stderr, "cadhost: %s: %s (line ignored)\n", where.c_str(), why);
}

// A file that cannot be opened gives an empty hive, just like one without keys; only the
// predefined roots can then be opened.
Hive readHive() {
    Hive hive;
    const std::string file = cadhost::machineRoot() + "/registry.reg";
    std::ifstream in(file, std::ios::binary);
    if (!in) return hive;
    std::string line;
    int number = 0;
    Key* key = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // Binary mode leaves the carriage return of CRLF files in place, so it is cut here and
        // both line endings parse alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before blank lines are skipped, so the header has to be the very first line and
        // match exactly.
        if (number == 1) {
            if (line != "REGEDIT4") {
                note(file + ":1", "not a REGEDIT4 file");
                return {};
            }
            continue;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        line.erase(0, first);
        const std::string where = file + ":" + std::to_string(number);
        if (line[0] == '[') {
            const std::size_t close = line.rfind(']');
            // Clearing `key` makes the value lines that follow count as outside a key instead of
            // landing in the previous one. A `close` below 2 is the empty "[]".
            if (close == std::string::npos || close < 2 || line[1] == '-') {
                if (close == std::string::npos) note(where, "key line without ]");
                key = nullptr;
                continue;
            }
            const std::vector<std::string> parts = components(line.substr(1, close - 1));
            if (parts.empty()) {
                key = nullptr;
                continue;
            }
            // Enters the proper prefixes: for A\B\C these are A and A\B. The [] operator creates
            // what is absent and leaves an existing key's values alone.
            for (std::size_t n = 1; n < parts.size(); ++n)
                hive[fold(join(std::vector<std::string>(parts.begin(), parts.begin() + static_cast<long>(n))))];
            // Map elements do not move on later insertions, so the pointer stays good while
            // parsing. A key named twice goes on collecting values in the same entry.
            key = &hive[fold(join(parts))];
            continue;
        }
        if (key == nullptr) {
            note(where, "value outside a key");
            continue;
        }
        std::string name;
        std::size_t at = 0;
        // The name stays empty, which is how the default value is stored; a query with a null or
        // empty name finds it.
        if (line[0] == '@') {
            at = 1;
        } else if (!quotedString(line, at, name)) {
            note(where, "expected \"NAME\"=VALUE");
            continue;
        }
        if (at >= line.size() || line[at] != '=') {
            note(where, "expected \"NAME\"=VALUE");
            continue;
        }
        ++at;
        Value v;
        std::string text;
        if (quotedString(line, at, text)) {
            v.type = REG_SZ;
            v.data.assign(text.begin(), text.end());
            // The terminator counts as data: "abc" is stored, and later reported, as 4 bytes.
            v.data.push_back(0);
        } else if (line.compare(at, 6, "dword:") == 0 && line.size() == at + 14 &&
                   line.find_first_not_of("0123456789abcdefABCDEF", at + 6) == std::string::npos) {
            // The condition demands exactly eight hex digits (6 + 8 = 14 characters), so strtoul
            // meets no sign, blank or overflow. dword:0000001f becomes 31.
            const auto d = static_cast<std::uint32_t>(std::strtoul(line.c_str() + at + 6, nullptr, 16));
            v.type = REG_DWORD;
            // Lowest byte first whatever the host's byte order: 31 is stored as 1F 00 00 00.
            for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<BYTE>((d >> (8 * i)) & 0xFF));
        } else if (line.compare(at, 1, "-") == 0) {
            continue;
        } else {
            note(where, "only strings and dword values are read");
            continue;
        }
        // A name repeated under the same key takes the later value.
        key->values[fold(name)] = std::move(v);
    }
    return hive;
}

// Keeps a path rather than a pointer into a Hive, because each lookup builds a new one. If the key
// has left the file meanwhile, queries on the handle return ERROR_FILE_NOT_FOUND.
struct OpenKey {
    std::string path;         // folded
    std::uint64_t call = 0;   // the call that opened it, until a leak was reported
};
struct OpenKeys {
    std::mutex mutex;
    std::map<std::uintptr_t, OpenKey> paths;   // by handle
    std::uintptr_t next = 0x1000;
};
OpenKeys& openKeys() {
    // Never deleted, so the table stays usable while static objects are destroyed at exit.
    static auto* keys = new OpenKeys;
    return *keys;
}

const char* rootName(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS) return "HKEY_USERS";
    return nullptr;
}

// Predefined roots resolve without a table entry and come back unfolded; opened keys come back
// folded. The path is copied under the lock, so the caller may use it after a concurrent close.
bool pathOf(HKEY key, std::string& path) {
    if (const char* root = rootName(key)) {
        path = root;
        return true;
    }
    OpenKeys& k = openKeys();
    std::lock_guard<std::mutex> lock(k.mutex);
    auto it = k.paths.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == k.paths.end()) return false;
    path = it->second.path;
    return true;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    constexpr REGSAM kWriteRights = KEY_SET_VALUE | 0x0004 /* create sub key */ | 0x0020 /* create link */ |
                                    0x00010000 /* delete */ | 0x00040000 /* write dac */ | 0x00080000 /* owner */;
    // One writing right among the requested ones refuses the whole open.
    if ((desired & kWriteRights) != 0) return ERROR_ACCESS_DENIED;
    std::vector<std::string> parts = components(path);
    // A null or empty sub key adds nothing, so the same key is opened again under a new handle.
    for (const std::string& p : components(subKey != nullptr ? subKey : "")) parts.push_back(p);
    const std::string full = fold(join(parts));
    // A lone root counts as existing even without the file. The parse is done before the table is
    // locked.
    if (parts.size() > 1 && !readHive().count(full)) return ERROR_FILE_NOT_FOUND;
    OpenKeys& k = openKeys();
    std::lock_guard<std::mutex> lock(k.mutex);
    // Handles run 0x1000, 0x1008, 0x1010 and are not reused after a close, so a stale one stays
    // invalid.
    const std::uintptr_t handle = k.next;
    k.next += 8;
    // The serial recorded here is what takeLeakedRegistryKeys compares with the last call.
    k.paths[handle] = {full, cadhost::internal::allocationSerial()};
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData) {
    if (reserved != nullptr || (data != nullptr && cbData == nullptr)) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (!pathOf(key, path)) return ERROR_INVALID_HANDLE;
    const Hive hive = readHive();
    // Folding matters for the predefined roots, whose names pathOf returns unfolded.
    auto k = hive.find(fold(path));
    if (k == hive.end()) return ERROR_FILE_NOT_FOUND;
    auto v = k->second.values.find(fold(valueName != nullptr ? valueName : ""));
    if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
    const DWORD size = static_cast<DWORD>(v->second.data.size());
    if (type != nullptr) *type = v->second.type;
    // `data` is null here too, by the first check; the call just tests existence and fetches the
    // type.
    if (cbData == nullptr) return ERROR_SUCCESS;
    if (data == nullptr) {
        *cbData = size;
        return ERROR_SUCCESS;
    }
    // The buffer is left untouched and the caller learns the needed size: "abc" with room for 3
    // gives ERROR_MORE_DATA and 4. The type has already been written.
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v->second.data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    OpenKeys& k = openKeys();
    std::lock_guard<std::mutex> lock(k.mutex);
    // Closing the same handle a second time finds no entry and reports an invalid handle.
    return k.paths.erase(reinterpret_cast<std::uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace cadhost {
namespace internal {
int takeLeakedRegistryKeys() {
    const std::uint64_t call = lastCallSerial();
    // Zero marks keys already reported, so going on with it would count them again.
    if (call == 0) return 0;
    OpenKeys& k = openKeys();
    std::lock_guard<std::mutex> lock(k.mutex);
    int n = 0;
    for (auto& [handle, key] : k.paths)
        if (key.call == call) {
            // Reported once only; the key itself stays open and usable.
            key.call = 0;
            ++n;
        }
    return n;
}
}  // namespace internal

int openRegistryKeyCount() {
    OpenKeys& k = openKeys();
    std::lock_guard<std::mutex> lock(k.mutex);
    return static_cast<int>(k.paths.size());
}
}  // namespace cadhost

// ---------------------------------------------------------------------------------------------
namespace {
std::string currentProfile() {
    resbuf rb{};
    if (acedGetVar("CPROFILE", &rb) != RTNORM || rb.restype != RTSTR) return "<<Unnamed Profile>>";
    std::string name = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
    // The string from acedGetVar belongs to this function and is released after the copy.
    acutDelString(rb.resval.rstring);
    return name;
}
}  // namespace

// A null or empty name means the current profile. The result comes from malloc and passes to the
// caller; whether the key exists is not checked.
void AcApProfileManager::ProfileRegistryKey(char*& strRegProfileKey, const char* strProfileName) {
    const std::string profile = strProfileName != nullptr && *strProfileName != '\0' ? strProfileName : currentProfile();
    const std::string key = "HKEY_CURRENT_USER\\Software\\cadhost\\Profiles\\" + profile;
    strRegProfileKey = static_cast<char*>(std::malloc(key.size() + 1));
    std::memcpy(strRegProfileKey, key.c_str(), key.size() + 1);
}

int AcApProfileManager::ProfileListNames(AcArray<const char*>& nameList) {
    static std::set<std::string> names;
    nameList.removeAll();
    // The array holds bare pointers, so the strings live in a static set whose nodes never move.
    // The list has one entry, the current profile.
    nameList.append(names.insert(currentProfile()).first->c_str());
    return nameList.length();
}

AcApProfileManager* acProfileManagerPtr() {
    static AcApProfileManager manager;
    return &manager;
}

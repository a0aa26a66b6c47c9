// Paths and drives, file attributes, the start-up environment, the last error and the shell.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/win.h"
#include "host/winreg.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

extern char** environ;

namespace cadhost {
namespace {
// Each thread has its own last error, as on Windows, so a failing call on one thread cannot
// overwrite the code another thread is about to read.
thread_local DWORD tLastError = ERROR_SUCCESS;

// The environment is read once, when the host library loads, so that later changes to the
// process's own environment (and their races with threads) never reach the plug-in.
struct Environment {
    // Guards vars. findVar takes no lock itself, so a caller locks first and holds on for as long
    // as it uses the iterator.
    std::mutex mutex;
    // Written by the constructor alone; resetShellAndEnvironment copies it back over vars to undo
    // what SetEnvironmentVariableA changed.
    std::vector<std::pair<std::string, std::string>> startup;
    std::vector<std::pair<std::string, std::string>> vars;
    Environment() {
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            const char* eq = std::strchr(*e, '=');
            // An entry with no '=' or with an empty name is skipped. The split is at the first
            // '=', so "A=B=C" becomes name A with value B=C.
            if (eq == nullptr || eq == *e) continue;
            startup.emplace_back(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
        }
        vars = startup;
    }
};
Environment& environment() {
    static auto* env = new Environment;
    return *env;
}
// Its initialiser builds the environment during the library's static initialisation rather than at
// the first lookup.
[[maybe_unused]] const bool kEnvironmentTaken = (environment(), true);

bool sameNoCase(const std::string& a, const std::string& b) { return internal::equalsNoCase(a, b); }

// Exact name first, else the first that differs only in case (Windows names ignore case).
std::vector<std::pair<std::string, std::string>>::iterator findVar(Environment& env, const std::string& name) {
    for (auto it = env.vars.begin(); it != env.vars.end(); ++it)
        if (it->first == name) return it;
    // With both Path and PATH present, asking for PATH gets the exact one, while asking for path
    // gets whichever was stored first.
    for (auto it = env.vars.begin(); it != env.vars.end(); ++it)
        if (sameNoCase(it->first, name)) return it;
    return env.vars.end();
}

struct ShellLog {
    std::mutex mutex;
    std::vector<ShellRequest> requests;
};
ShellLog& shellLog() {
    static auto* log = new ShellLog;
    return *log;
}
}  // namespace

// "C:" and "C:\x" pass, but "C:x" does not, since the third character must be a separator.
bool isDrivePath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

bool nativePath(const std::string& hostPath, std::string& native) {
    native.clear();
    if (!isDrivePath(hostPath)) {
        native = hostPath;
        for (char& c : native)
            if (c == '\\') c = '/';
        return true;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(hostPath[0])));
    std::string drive = machineRoot() + "/drives/" + letter;
    std::error_code ec;
    // A drive exists only if its directory does, with the letter in upper case. On failure native
    // stays empty, because it was cleared on entry.
    if (!std::filesystem::is_directory(drive, ec)) return false;
    std::string rest = hostPath.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    // "c:\a\b" becomes machineRoot() + "/drives/C/a/b", and a bare "C:" becomes that drive's
    // directory with a closing slash.
    native = drive + (rest.empty() ? "/" : rest);
    return true;
}

namespace internal {
std::string hostFormPath(const std::string& path) {
    std::string out = path;
    const bool drive = isDrivePath(path);
    for (char& c : out)
        if (c == '\\' || c == '/') c = drive ? '\\' : '/';
    return out;
}
}  // namespace internal

std::vector<ShellRequest> shellRequests() {
    ShellLog& log = shellLog();
    std::lock_guard lock(log.mutex);
    return log.requests;
}

namespace internal {
void resetShellAndEnvironment() {
    {
        ShellLog& log = shellLog();
        std::lock_guard lock(log.mutex);
        log.requests.clear();
    }
    Environment& env = environment();
    std::lock_guard lock(env.mutex);
    env.vars = env.startup;
}
}  // namespace internal
}  // namespace cadhost

DWORD GetLastError() { return cadhost::tLastError; }
void SetLastError(DWORD error) { cadhost::tLastError = error; }

DWORD GetFileAttributesA(LPCSTR path) {
    std::string native;
    if (path == nullptr || *path == '\0' || !cadhost::nativePath(path, native)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat link {};
    // lstat looks at the link itself, so a link whose target is gone still counts as found; it
    // then reports only the reparse-point attribute.
    if (::lstat(native.c_str(), &link) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    struct stat target {};
    const bool resolved = ::stat(native.c_str(), &target) == 0;
    if (S_ISLNK(link.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (resolved && S_ISDIR(target.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (resolved) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (resolved && (target.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    SetLastError(ERROR_SUCCESS);
    return attributes;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    auto& env = cadhost::environment();
    std::lock_guard lock(env.mutex);
    auto it = cadhost::findVar(env, name);
    if (it == env.vars.end()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string& value = it->second;
    const DWORD length = static_cast<DWORD>(value.size());
    // An empty value also returns 0 when it fits, so a caller tells it from a missing variable by
    // the last error.
    SetLastError(ERROR_SUCCESS);
    // size must leave room for the terminator: the value "abc" needs 4. A smaller or null buffer
    // is left unwritten and the answer is 4, while a successful copy answers 3.
    if (buffer == nullptr || size <= length) return length + 1;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return length;
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& env = cadhost::environment();
    std::lock_guard lock(env.mutex);
    auto it = cadhost::findVar(env, name);
    if (value == nullptr) {
        // Removing a variable that is not there still succeeds.
        if (it != env.vars.end()) env.vars.erase(it);
    } else if (it != env.vars.end()) {
        it->second = value;
    } else {
        env.vars.emplace_back(name, value);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Nothing is launched: the request is checked, logged for shellRequests and reported on the host's
// text output. The window, parameters, directory and show arguments are ignored.
HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
    const std::string op = operation ? operation : "";
    const std::string path = file ? file : "";
    // Windows signals success by a value above 32; the failure codes set below lie under that.
    int result = 42;
    std::string line;
    // A null or empty operation counts as open.
    if (!op.empty() && !cadhost::internal::equalsNoCase(op, "open")) {
        result = SE_ERR_NOASSOC;
        line = "Shell " + op + ": " + path + " (not supported)";
    } else {
        std::string native;
        std::error_code ec;
        const bool exists = !path.empty() && cadhost::nativePath(path, native) &&
                            std::filesystem::exists(native, ec);
        if (!exists) result = SE_ERR_FNF;
        line = "Shell open: " + path + (exists ? "" : " (no such file)");
    }
    {
        auto& log = cadhost::shellLog();
        std::lock_guard lock(log.mutex);
        log.requests.push_back({op, path, result});
    }
    cadhost::internal::print((cadhost::internal::atLineStart() ? "" : "\n") + line + "\n");
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(result));
}

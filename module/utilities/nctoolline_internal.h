// tzk_atool's steps, open to the tests: the argument walk, the edit of a program's text in
// memory, and the safe rewrite of the file with a hook that fails one of its steps.
#pragma once

#include <host/core.h>
#include <host/mfc.h>

#include <string>

struct CAToolArgs {
    CString path;
    int mode = 0;
    CString marker;
    CString tool;   // upper-cased
};

// Rewrites the file the arguments name; any failure shows the box and leaves the file as it was.
void EditNcToolLines(const CAToolArgs& args);

namespace nctool {

inline constexpr const char* kModeError = "\nParam error! ";
inline constexpr const char* kArgError = "\nParam(ads_name) error!";
inline constexpr const char* kFileBox = "File could not be opened";

// nullptr when the list passes (out filled, tool upper-cased), else the message to print.
const char* ReadAToolArgs(const resbuf* args, CAToolArgs& out);

// The whole edit of one program's bytes: the new file's bytes.
std::string EditNcText(const std::string& text, int mode, const std::string& marker, const std::string& tool);

// The steps of the rewrite, in order. The hook makes the next rewrite fail at that step as the
// system would (for tests: as root, permissions cannot make them fail).
enum class WriteStep { None, Read, CreateTemp, Write, Sync, Permissions, Close, Rename };
void FailNextWriteAt(WriteStep step);

}  // namespace nctool

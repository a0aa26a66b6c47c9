// Text of drawing files: the host keeps UTF-8. Files before AC1021 (R2007) hold their text in
// the code page of $DWGCODEPAGE, with \U+XXXX for characters outside it; later files hold UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace cadhost::dxf {

// The file's text as UTF-8: old files converted from their code page (kept byte for byte when
// the code page is unknown or the bytes are not valid in it), \U+XXXX escapes decoded. Answers
// false, leaving `out` untouched, when nothing needs changing.
bool textToUtf8(std::string_view data, std::string& out);

// A whole file's UTF-8 text for a file before AC1021, in place: in code page ANSI_936 (GBK) when
// it holds CJK characters, else ANSI_1252; characters outside that code page as \U+XXXX (beyond
// the first plane as two surrogates), bytes that are not UTF-8 as the character of their value.
// Answers the code page's DXF name for $DWGCODEPAGE.
std::string encodeForOldFile(std::string& text);

// True when a byte of the text is not ASCII.
bool hasHighBytes(std::string_view s);

}  // namespace cadhost::dxf

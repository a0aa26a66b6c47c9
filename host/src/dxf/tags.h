// The tag level of ASCII DXF: group-code / value pairs with the line they were read from,
// and a writer that formats them back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cadhost::dxf {

// Thrown inside the reader and turned into one DxfError at the entry point.
struct ParseFailure {
    int line;
    std::string message;
};

// What a group code's value is, from the code ranges of the format.
enum class ValueKind { String, Double, Int16, Int32, Int64, Bool, Handle, Binary };
ValueKind valueKind(int code);

struct Tag {
    int code = 0;
    std::string_view value;  // without the line end
    int line = 0;            // line of the group code

    // Typed views; a value that does not convert throws ParseFailure naming this tag's line.
    double toDouble() const;
    std::int64_t toInt() const;
    std::uint64_t toHandle() const;
    std::string_view trimmed() const;
    bool is(int c, std::string_view keyword) const { return code == c && trimmed() == keyword; }
};

// Reads tags from a buffer that outlives it. Both LF and CRLF line ends; blanks around group
// codes and numbers are ignored; 999 comments are dropped.
class TagReader {
public:
    explicit TagReader(std::string_view data);

    // The next tag, or false at the end of the data (a lone code line without its value
    // throws: the file ends in the middle of a pair).
    bool next(Tag& tag);
    // Looks at the next tag without taking it.
    bool peek(Tag& tag);
    void pushBack(const Tag& tag);
    int lineCount() const { return mLine; }
    // Bytes of the data read so far.
    std::size_t position() const { return mPos; }

private:
    bool readLine(std::string_view& line);
    bool plainCodeLine(int& code);
    [[gnu::noinline]] int otherCodeLine();
    [[noreturn, gnu::noinline]] static void missingValue(int code, int line);
    bool readTag(Tag& tag);

    std::string_view mData;
    std::size_t mPos = 0;
    int mLine = 0;
    bool mHasPushed = false;
    Tag mPushed;
};

// Formats tags into one growing buffer: group codes right-aligned in three columns as the
// format's own writers do, reals in their shortest form that reads back exactly. Each pair is
// in the string once written; a `gathering` writer collects pairs and hands them to the string
// a few kilobytes at a time (flush(), and when it goes), which spares a copy call for each.
class TagWriter {
public:
    explicit TagWriter(std::string& out, bool crlf = false, bool gathering = false)
        : mOut(out), mCrlf(crlf), mGathering(gathering) {}
    TagWriter(const TagWriter&) = delete;
    TagWriter& operator=(const TagWriter&) = delete;
    ~TagWriter() { flush(); }

    void str(int code, std::string_view value);
    void integer(int code, std::int64_t value);
    void real(int code, double value);
    void handle(int code, std::uint64_t value);
    void point(int code, double x, double y, double z);
    void point2(int code, double x, double y);
    // Significant digits for reals; 0 means the shortest exact form.
    void setPrecision(int digits) { mPrecision = digits; }
    // Pairs gathered so far into the string.
    void flush() {
        mOut.append(mBuffer, mUsed);
        mUsed = 0;
    }
    // The string's size with what is gathered.
    std::size_t size() const { return mOut.size() + mUsed; }

private:
    // Room for a pair of at most `n` bytes at the end of the gathered text.
    char* room(std::size_t n) {
        if (sizeof mBuffer - mUsed < n) flush();
        return mBuffer + mUsed;
    }
    void wrote(const char* end) {
        mUsed = static_cast<std::size_t>(end - mBuffer);
        if (!mGathering) flush();
    }
    char* code(int c, char* out) const;
    char* realText(int c, double value, char* out) const;
    char* eol(char* out) const;
    std::string& mOut;
    bool mCrlf = false;
    bool mGathering = false;
    int mPrecision = 0;
    std::size_t mUsed = 0;
    char mBuffer[8192];
};

std::string formatHandle(std::uint64_t value);

// The shortest text of micros / 1e6 as a real ("12.5", "3.0", "-0.000125"); answers its end.
char* microsText(std::uint64_t micros, bool negative, char* out);

}  // namespace cadhost::dxf

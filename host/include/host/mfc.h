// The MFC services the plug-in uses: CString, the extension-module record and its resource chain,
// message boxes, and the host's user-interface extension.
#pragma once

#include <compare>
#include <string>

#include "host/win.h"

// A value string with MFC's interface. Positions and counts are in chars; out-of-range arguments
// are clamped, never undefined.
class CADHOST_API CString {
public:
    CString() = default;
    CString(const char* text) : mText(text ? text : "") {}
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& text) : mText(text) {}

    int GetLength() const { return static_cast<int>(mText.size()); }
    bool IsEmpty() const { return mText.empty(); }
    void Empty() { mText.clear(); }
    const char* GetString() const { return mText.c_str(); }
    operator const char*() const { return mText.c_str(); }
    const std::string& str() const { return mText; }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    // Room for at least minLength chars; ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;
    // Next token at or after start; start becomes -1 after the last.
    CString Tokenize(const char* tokens, int& start) const;

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);

    // Answer the number of replacements or removals.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& operator+=(const CString& other) { mText += other.mText; return *this; }
    CString& operator+=(const char* other) { if (other) mText += other; return *this; }
    CString& operator+=(char ch) { mText += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.mText + b.mText); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    friend bool operator==(const CString& a, const CString& b) { return a.mText == b.mText; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.mText <=> b.mText; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

private:
    std::string mText;
};

// ---------------------------------------------------------------------------------------------
// Extension modules.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    void* pFirstSharedClass;
    void* pFirstSharedFactory;
};

// Non-zero on success. Fails when module is null (or when a test asked it to:
// cadhost::failNextExtensionModuleInit).
CADHOST_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Frees the module's CDynLinkLibrary records and clears the state.
CADHOST_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One entry of the host's resource chain; made with new, owned by the chain from then on and
// deleted by AfxTermExtensionModule (or when the module is unloaded).
class CADHOST_API CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    virtual ~CDynLinkLibrary();
    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
};

// The module state's current resource handle (the host's own at start).
CADHOST_API HINSTANCE AfxGetResourceHandle();
CADHOST_API void AfxSetResourceHandle(HINSTANCE resource);
CADHOST_API HINSTANCE AfxGetInstanceHandle();

// Makes the given module's resources current for this object's lifetime (the host's current
// resource handle when null).
class CADHOST_API CAcModuleResourceOverride {
public:
    explicit CAcModuleResourceOverride(HINSTANCE resource = nullptr);
    ~CAcModuleResourceOverride();
    CAcModuleResourceOverride(const CAcModuleResourceOverride&) = delete;
    CAcModuleResourceOverride& operator=(const CAcModuleResourceOverride&) = delete;

private:
    HINSTANCE mPrevious;
};

// The host's user-interface extension.
CADHOST_API void InitAcUiDLL();

// Prints the box and its answer on the command line and answers the button (IDOK, IDYES, ...):
// the next answer names a button ("OK", "Cancel", "Yes", "No", ... or its first letter, any case);
// with no answer left, or one that names no button of the box, the default button.
CADHOST_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

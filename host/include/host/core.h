// Basic types shared by every part of the stand-in host: integer aliases, status codes,
// result buffers, entity and selection-set names, object ids and handles.
#pragma once

#include <cstdint>
#include <string>

#if defined(__GNUC__)
// Keeps the marked symbols visible to other shared objects, such as a plug-in loaded at run time,
// even in a build that hides symbols by default.
#define CADHOST_API __attribute__((visibility("default")))
#else
#define CADHOST_API
#endif

namespace Adesk {
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
using LongPtr = std::intptr_t;
using Boolean = bool;
constexpr bool kFalse = false;
constexpr bool kTrue = true;
}  // namespace Adesk

namespace Acad {
// Database status codes. Only eOk (0) and eNotThatKindOfClass (46) have values callers rely on;
// the others are distinct and stable within this host.
enum ErrorStatus : int {
    // Success is zero, so a status used directly as a condition is true on failure. Compare with
    // eOk instead.
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousInput = 4,
    eAmbiguousOutput = 5,
    eOutOfMemory = 6,
    eBufferTooSmall = 7,
    eInvalidOpenState = 8,
    eEntityInInactiveLayout = 9,
    eHandleExists = 10,
    eNullHandle = 11,
    eBrokenHandle = 12,
    eUnknownHandle = 13,
    eHandleInUse = 14,
    eNullObjectPointer = 15,
    eNullObjectId = 16,
    eNullBlockName = 17,
    eContainerNotEmpty = 18,
    eNullEntityPointer = 19,
    eIllegalEntityType = 20,
    eKeyNotFound = 21,
    eDuplicateKey = 22,
    eInvalidIndex = 23,
    eDuplicateIndex = 24,
    eAlreadyInDb = 25,
    eOutOfDisk = 26,
    eDeletedEntry = 27,
    eNegativeValue = 28,
    eInvalidExtents = 29,
    eInvalidAdsName = 30,
    eInvalidSymbolTableName = 31,
    eInvalidKey = 32,
    eWrongObjectType = 33,
    eWrongDatabase = 34,
    eObjectToBeDeleted = 35,
    eInvalidDwgVersion = 36,
    eFileNotFound = 37,
    eFilerError = 38,
    eDegenerateGeometry = 39,
    eInvalidFix = 40,
    eNotInDatabase = 41,
    eWasErased = 42,
    eWasOpenedForWrite = 43,
    eWasOpenedForRead = 44,
    eWasNotOpenedForWrite = 45,
    eNotThatKindOfClass = 46,
    eAtMaxReaders = 47,
    eWasOpenedForNotify = 48,
    eNotOpenForWrite = 49,
    eWasNotErased = 50,
    eInvalidLayer = 51,
    eNoDatabase = 52,
    eLockViolation = 53,
    eNotAllowedForThisProxy = 54,
    eGeneralModelingFailure = 55,
    eInvalidResBuf = 56,
    eUnsupportedFileFormat = 57,
    eRegappIdNotFound = 58,
    eHadMultipleReaders = 59,
};
}  // namespace Acad

namespace AcDb {
// Plain enum values that convert to int without a cast, but an int needs a cast to become an
// OpenMode.
enum OpenMode : int { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}  // namespace AcDb

// AutoLISP and ADS status codes.
constexpr int RTNORM = 5100;
// Positive like RTNORM, while the codes from RTERROR to RTINPUTTRUNCATED are negative. A test for
// "below zero" therefore lets RTNONE through as if a value had arrived; compare with RTNORM when a
// value is needed.
constexpr int RTNONE = 5000;
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;
constexpr int RTINPUTTRUNCATED = -5008;

// Result-buffer type codes.
constexpr short RTREAL = 5001;
constexpr short RTPOINT = 5002;
constexpr short RTSHORT = 5003;
constexpr short RTANG = 5004;
constexpr short RTSTR = 5005;
constexpr short RTENAME = 5006;
constexpr short RTPICKS = 5007;
constexpr short RTORINT = 5008;
constexpr short RT3DPOINT = 5009;
constexpr short RTLONG = 5010;
constexpr short RTVOID = 5014;
// Lists are flat in a result-buffer chain, with RTLB and RTLE as brackets around the items. The
// list (1 2) is the four nodes RTLB, RTSHORT 1, RTSHORT 2, RTLE, and nested lists need their
// brackets balanced.
constexpr short RTLB = 5016;
constexpr short RTLE = 5017;
constexpr short RTDOTE = 5018;
constexpr short RTNIL = 5019;
constexpr short RTDXF0 = 5020;
constexpr short RTT = 5021;
constexpr short RTRESBUF = 5023;

// Answers of an application's message-5 dispatch.
constexpr int RSRSLT = 1;
constexpr int RSERR = 3;

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = std::int64_t[2];
using ads_namep = std::int64_t*;
using ads_pointp = ads_real*;
using ads_matrix = ads_real[4][4];

// Index names for coordinates, as in p[Y]. T is 3, one past the end of an ads_point, and fits only
// the four-wide rows and columns of an ads_matrix. A template parameter called T hides it within
// that template.
enum { X = 0, Y = 1, Z = 2, T = 3 };

// The length is stored apart from the bytes, so the data may contain zeros and must not be treated
// as a C string. A short limits one chunk to 32767 bytes.
struct ads_binary {
    short clen;
    char* buf;
};

// The members share storage and nothing in here tells which one is live; the restype of the
// surrounding resbuf has to decide. Reading another member than the one written gives meaningless
// data.
union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    char* rstring;
    std::int64_t rlname[2];
    std::int32_t rlong;
    std::int64_t mnInt64;
    ads_binary rbinary;
};

// One node of a singly linked chain, ended by a null rbnext. It has no constructor or destructor:
// a local one without an initialiser starts with an undefined rbnext, and destroying a node frees
// neither its string nor the nodes after it. Copying a node copies the rstring and rbnext
// pointers, so both copies then refer to the same string and tail.
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// ---------------------------------------------------------------------------------------------
// Object ids and handles. An id names one object slot of a database for the life of that
// database; the slot (AcDbStub) is defined by the database layer.
class AcDbStub;
class AcDbDatabase;
class AcRxClass;

// A 64-bit number as a value type, with 0 as the null handle. Its text needs at most 16
// hexadecimal digits, hence the default buffer size of 17 with the terminator.
class CADHOST_API AcDbHandle {
public:
    AcDbHandle() = default;
    explicit AcDbHandle(std::uint64_t value) : mValue(value) {}
    explicit AcDbHandle(const char* hex);

    bool isNull() const { return mValue == 0; }
    void setNull() { mValue = 0; }
    std::uint64_t value() const { return mValue; }
    // Upper-case hexadecimal without leading zeros, as DXF group 5 writes it.
    bool getIntoAsciiBuffer(char* buffer, std::size_t size = 17) const;
    std::string toString() const;

    // Prefix form only. The largest value wraps round to 0, the null handle.
    AcDbHandle& operator++() { ++mValue; return *this; }
    bool operator==(const AcDbHandle&) const = default;
    // Orders by number and not by text, so FF comes before 100.
    auto operator<=>(const AcDbHandle&) const = default;

private:
    std::uint64_t mValue = 0;
};

// Holds just a pointer to the slot and owns nothing, so ids are cheap to copy. An id must not be
// used once its database is gone: the pointer then dangles, and isNull() still answers false.
class CADHOST_API AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(AcDbStub* stub) : mId(stub) {}

    // Equal to a default-constructed id.
    static const AcDbObjectId kNull;

    bool isNull() const { return mId == nullptr; }
    void setNull() { mId = nullptr; }
    bool isValid() const;
    bool isErased() const;
    AcDbHandle handle() const;
    AcDbDatabase* database() const;
    AcRxClass* objectClass() const;
    AcDbStub* stub() const { return mId; }
    // The slot's address as an integer. It has meaning only within this process and while the
    // database lives, so it is no substitute for the handle in anything stored.
    Adesk::IntPtr asOldId() const { return reinterpret_cast<Adesk::IntPtr>(mId); }
    // Takes the number unchecked, so it must come from asOldId(); 0 gives the null id.
    AcDbObjectId& setFromOldId(Adesk::IntPtr oldId) {
        mId = reinterpret_cast<AcDbStub*>(oldId);
        return *this;
    }

    // Compares slots, not the objects' contents: two ids are equal when both name the same slot or
    // both are null.
    bool operator==(const AcDbObjectId& other) const { return mId == other.mId; }
    bool operator!=(const AcDbObjectId& other) const { return mId != other.mId; }
    bool operator<(const AcDbObjectId& other) const;

private:
    AcDbStub* mId = nullptr;
};

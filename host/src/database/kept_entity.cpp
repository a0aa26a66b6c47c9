// Entities kept as their file wrote them, and the handles a file keeps outside the database.
#include "database/kept_entity.h"

#include <algorithm>
#include <charconv>

#include "database/dbimpl.h"

namespace cadhost {

// Handles are read from an object's tags through parseHandle, with 0 standing for none, while a
// KeptEntity shares its list of raw objects and takes its type from the first of them.
ACRX_DEFINE_MEMBERS(KeptEntity, AcDbEntity)

std::uint64_t parseHandle(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    std::uint64_t h = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), h, 16);
    // The whole trimmed text must be hexadecimal: 1F gives 31, but 1Fh or a value over 64 bits
    // gives 0.
    return text.empty() || ec != std::errc() || p != text.data() + text.size() ? 0 : h;
}

std::uint64_t RawObject::handle() const {
    const int code = type == "DIMSTYLE" ? 105 : 5;
    for (const RawTag& t : tags)
        if (t.code == code) return parseHandle(t.value);
    return 0;
}

std::uint64_t RawObject::owner() const {
    bool inGroup = false;
    for (const RawTag& t : tags) {
        // A 102 value starting with a brace opens a group; any other 102 closes it.
        if (t.code == 102) inGroup = !t.value.empty() && t.value[0] == '{';
        else if (t.code == 330 && !inGroup) return parseHandle(t.value);
    }
    return 0;
}

KeptEntity::KeptEntity(std::shared_ptr<const std::vector<RawObject>> parts) : mParts(std::move(parts)) {}

const std::string& KeptEntity::dxfType() const {
    static const std::string none;
    return mParts && !mParts->empty() ? mParts->front().type : none;
}

}  // namespace cadhost

void AcDbDatabase::reserveHandlesUpTo(AcDbHandle handle) {
    // Taking the maximum means a smaller handle cannot lower the mark.
    mImpl->highest = std::max(mImpl->highest, handle.value());
}

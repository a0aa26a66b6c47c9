/*
 * Turns the flat tag list of a dictionary object into name and handle pairs: a name waits until a
 * handle tag takes it, and order is kept.
 */
#include "dxf/kept.h"

namespace cadhost {

std::vector<std::pair<std::string, std::uint64_t>> dictionaryEntries(const RawObject& dictionary) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    const std::string* name = nullptr;
    for (const RawTag& t : dictionary.tags) {
        if (t.code == 3) name = &t.value;
        else if ((t.code == 350 || t.code == 360) && name != nullptr) {
            out.emplace_back(*name, parseHandle(t.value));
            name = nullptr;
        }
    }
    return out;
}

}  // namespace cadhost

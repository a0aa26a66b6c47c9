// What a drawing file holds that the database does not model, kept as read so that a save can
// write it back: header variables, classes, every table record, block heads, objects, and the
// attributes of block references.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/kept_entity.h"

namespace cadhost {

struct HeaderVariable {
    std::string name;  // "$INSUNITS"
    std::vector<RawTag> tags;
};

struct KeptTable {
    std::string name;  // "LAYER"
    RawObject head;    // the TABLE object
    std::vector<RawObject> records;
};

struct KeptBlockHeads {
    RawObject begin, end;  // BLOCK and ENDBLK
};

struct KeptDrawing {
    std::vector<HeaderVariable> header;
    std::vector<RawObject> classes;
    std::vector<KeptTable> tables;  // in file order
    std::unordered_map<std::string, KeptBlockHeads> blocks;  // by upper-case block name
    std::vector<RawObject> objects;  // the OBJECTS section in order, groups and dictionaries included
    // Sections the host knows nothing of (THUMBNAILIMAGE, ...), in file order.
    std::vector<std::pair<std::string, std::vector<RawObject>>> sections;
    // The ATTRIBs and SEQEND that follow a block reference, filled by the loader once the
    // references have ids.
    mutable std::map<AcDbObjectId, std::shared_ptr<const std::vector<RawObject>>> attributes;
    // The handles of the SEQENDs of old-style polylines, which the database has no object for.
    mutable std::map<AcDbObjectId, std::uint64_t> sequenceEnds;
    std::uint64_t highestHandle = 0;  // of everything above, with the file's $HANDSEED - 1

    const KeptTable* table(std::string_view name) const {
        for (const KeptTable& t : tables)
            if (t.name == name) return &t;
        return nullptr;
    }
};

// The entries of a DICTIONARY: (3 name, 350 or 360 handle) pairs in order.
std::vector<std::pair<std::string, std::uint64_t>> dictionaryEntries(const RawObject& dictionary);

}  // namespace cadhost

// What a drawing file held that the host does not model, as the file wrote it: tags, objects
// made of tags, and the entity class that carries such an object in a block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/database.h"

namespace cadhost {

struct RawTag {
    int code = 0;
    std::string value;  // as written, without the line end
};

// One object of a file: the type of its group 0 and the tags up to the next group 0.
struct RawObject {
    std::string type;
    std::vector<RawTag> tags;

    // Group 5 (105 in a DIMSTYLE); 0 when there is none.
    std::uint64_t handle() const;
    // The first 330 outside application groups ({...}); 0 when there is none.
    std::uint64_t owner() const;
};

// Hexadecimal handle text; 0 when it is not one.
std::uint64_t parseHandle(std::string_view text);

// An entity of a type the host does not model, or one it does not keep as its own class (in
// paper space, a polygon mesh): the entity and what follows it in the file (VERTEX, ATTRIB,
// SEQEND), written back as read. No typed open but AcDbEntity's accepts it; it has no
// geometry (no extents, explode or transform) and is not copied.
class CADHOST_API KeptEntity : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(KeptEntity);

public:
    explicit KeptEntity(std::shared_ptr<const std::vector<RawObject>> parts);
    // The type as the file spells it ("HATCH").
    const std::string& dxfType() const;
    const std::shared_ptr<const std::vector<RawObject>>& parts() const { return mParts; }
    AcRxObject* clone() const override { return nullptr; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d&) override { return Acad::eNotApplicable; }

private:
    std::shared_ptr<const std::vector<RawObject>> mParts;
};

}  // namespace cadhost

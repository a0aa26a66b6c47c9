// Texts, block references and groups.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "database/curvegeom.h"

// Holds the state of four kinds of drawing object and hands it out through accessors that call
// assertReadEnabled before reading and assertWriteEnabled before storing. Setters that can refuse
// a value do so ahead of the write check and report it as an error status, so a refused value is
// not stored. The two text classes keep their values without computing any layout. Block
// references and groups hold ids rather than objects, and cadhost::objectOf resolves an id when
// the object itself is needed. blockTransform builds the placement matrix from the stored fields
// and the block's base point, and getGeomExtents puts the block's entities through it.
ACRX_DEFINE_MEMBERS_DXF(AcDbText, AcDbEntity, "TEXT")
ACRX_DEFINE_MEMBERS_DXF(AcDbMText, AcDbEntity, "MTEXT")
ACRX_DEFINE_MEMBERS_DXF(AcDbBlockReference, AcDbEntity, "INSERT")
ACRX_DEFINE_MEMBERS_DXF(AcDbGroup, AcDbObject, "GROUP")

// ---------------------------------------------------------------------------------------------
// Text

AcDbText::AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId /*style*/, double height,
                   double rotation)
    : mPosition(position), mAlignment(position), mHeight(height > 0.0 ? height : 0.2), mRotation(rotation),
      mText(text != nullptr ? text : "") {}

AcGePoint3d AcDbText::position() const {
    assertReadEnabled();
    return mPosition;
}
// Leaves mAlignment alone. The constructor starts both points at the same place, but from then on
// they are independent, so moving the text as a whole takes setAlignmentPoint as well.
Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    mPosition = position;
    return Acad::eOk;
}
AcGePoint3d AcDbText::alignmentPoint() const {
    assertReadEnabled();
    return mAlignment;
}
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    mAlignment = point;
    return Acad::eOk;
}
double AcDbText::height() const {
    assertReadEnabled();
    return mHeight;
}
Acad::ErrorStatus AcDbText::setHeight(double height) {
    // Written as a negated comparison so that NaN is refused too: every ordered comparison with
    // NaN is false, and height <= 0.0 would let it through. The constructor replaces such a height
    // with 0.2 instead of failing.
    if (!(height > 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mHeight = height;
    return Acad::eOk;
}
double AcDbText::rotation() const {
    assertReadEnabled();
    return mRotation;
}
// The angle is stored as given and is not reduced to a single turn.
Acad::ErrorStatus AcDbText::setRotation(double rotation) {
    assertWriteEnabled();
    mRotation = rotation;
    return Acad::eOk;
}
double AcDbText::widthFactor() const {
    assertReadEnabled();
    return mWidthFactor;
}
Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    if (!(factor > 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mWidthFactor = factor;
    return Acad::eOk;
}
double AcDbText::oblique() const {
    assertReadEnabled();
    return mOblique;
}
Acad::ErrorStatus AcDbText::setOblique(double angle) {
    assertWriteEnabled();
    mOblique = angle;
    return Acad::eOk;
}
AcDb::TextHorzMode AcDbText::horizontalMode() const {
    assertReadEnabled();
    return mHorz;
}
// Changes the mode alone; neither the position nor the alignment point is recomputed here.
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
    assertWriteEnabled();
    mHorz = mode;
    return Acad::eOk;
}
AcDb::TextVertMode AcDbText::verticalMode() const {
    assertReadEnabled();
    return mVert;
}
Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
    assertWriteEnabled();
    mVert = mode;
    return Acad::eOk;
}
char* AcDbText::textString() const { return cadhost::newHostString(textStringConst()); }
// The pointer leads into mText, so it lasts only until the text is next set or the object goes
// away. An undo that rebuilds the object in place ends it as well, although the object keeps its
// address.
const char* AcDbText::textStringConst() const {
    assertReadEnabled();
    return mText.c_str();
}
Acad::ErrorStatus AcDbText::setTextString(const char* text) {
    // Null is refused, while an empty string is accepted and stored.
    if (text == nullptr) return Acad::eInvalidInput;
    assertWriteEnabled();
    mText = text;
    return Acad::eOk;
}
const std::string& AcDbText::styleName() const {
    assertReadEnabled();
    return mStyle;
}
// The style is held by name and is not looked up here, so a name that no style carries is stored
// without an error.
Acad::ErrorStatus AcDbText::setStyleName(const std::string& name) {
    assertWriteEnabled();
    mStyle = name;
    return Acad::eOk;
}
AcGeVector3d AcDbText::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
    // A vector without length has no direction to normalise. Others are stored at unit length, so
    // (0, 0, 5) becomes (0, 0, 1).
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
AcRxObject* AcDbText::clone() const {
    assertReadEnabled();
    return new AcDbText(*this);
}

// ---------------------------------------------------------------------------------------------
// Multiline text

AcGePoint3d AcDbMText::location() const {
    assertReadEnabled();
    return mLocation;
}
Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& location) {
    assertWriteEnabled();
    mLocation = location;
    return Acad::eOk;
}
char* AcDbMText::contents() const { return cadhost::newHostString(contentsString()); }
// Returns a reference to the member itself, so a later setContents shows through it.
const std::string& AcDbMText::contentsString() const {
    assertReadEnabled();
    return mContents;
}
Acad::ErrorStatus AcDbMText::setContents(const char* text) {
    if (text == nullptr) return Acad::eInvalidInput;
    assertWriteEnabled();
    mContents = text;
    return Acad::eOk;
}
double AcDbMText::textHeight() const {
    assertReadEnabled();
    return mHeight;
}
Acad::ErrorStatus AcDbMText::setTextHeight(double height) {
    if (!(height > 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mHeight = height;
    return Acad::eOk;
}
double AcDbMText::width() const {
    assertReadEnabled();
    return mWidth;
}
Acad::ErrorStatus AcDbMText::setWidth(double width) {
    // Unlike the height, a width of zero is accepted; negative values and NaN are refused.
    if (!(width >= 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mWidth = width;
    return Acad::eOk;
}
double AcDbMText::rotation() const {
    assertReadEnabled();
    return mRotation;
}
Acad::ErrorStatus AcDbMText::setRotation(double rotation) {
    assertWriteEnabled();
    mRotation = rotation;
    return Acad::eOk;
}
int AcDbMText::attachment() const {
    assertReadEnabled();
    return mAttachment;
}
Acad::ErrorStatus AcDbMText::setAttachment(int attachment) {
    // Both ends belong to the range: 1 and 9 are accepted, 0 and 10 are refused.
    if (attachment < 1 || attachment > 9) return Acad::eInvalidInput;
    assertWriteEnabled();
    mAttachment = attachment;
    return Acad::eOk;
}
const std::string& AcDbMText::styleName() const {
    assertReadEnabled();
    return mStyle;
}
Acad::ErrorStatus AcDbMText::setStyleName(const std::string& name) {
    assertWriteEnabled();
    mStyle = name;
    return Acad::eOk;
}
AcGeVector3d AcDbMText::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}
AcRxObject* AcDbMText::clone() const {
    assertReadEnabled();
    return new AcDbMText(*this);
}

// ---------------------------------------------------------------------------------------------
// Block reference

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRec)
    : mBlock(blockTableRec), mPosition(position) {}

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    assertReadEnabled();
    return mBlock;
}
Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
    // A null id is allowed and leaves the reference without a block. Any other id must resolve to
    // a block table record; one that resolves to no object gets the same error as one of the wrong
    // class.
    if (!id.isNull() && AcDbBlockTableRecord::cast(cadhost::objectOf(id)) == nullptr) return Acad::eWrongObjectType;
    assertWriteEnabled();
    mBlock = id;
    return Acad::eOk;
}
AcGePoint3d AcDbBlockReference::position() const {
    assertReadEnabled();
    return mPosition;
}
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
    assertWriteEnabled();
    mPosition = position;
    return Acad::eOk;
}
AcGeScale3d AcDbBlockReference::scaleFactors() const {
    assertReadEnabled();
    return mScale;
}
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
    // A zero factor would flatten the block and leave blockTransform with a matrix that has no
    // inverse. Negative factors pass and mirror the block along that axis.
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0) return Acad::eInvalidInput;
    assertWriteEnabled();
    mScale = scale;
    return Acad::eOk;
}
double AcDbBlockReference::rotation() const {
    assertReadEnabled();
    return mRotation;
}
Acad::ErrorStatus AcDbBlockReference::setRotation(double rotation) {
    assertWriteEnabled();
    mRotation = rotation;
    return Acad::eOk;
}
AcGeVector3d AcDbBlockReference::normal() const {
    assertReadEnabled();
    return mNormal;
}
Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength()) return Acad::eInvalidInput;
    assertWriteEnabled();
    mNormal = normal.normal();
    return Acad::eOk;
}

// For example, take base point (1, 0, 0), scale 2 on each axis, a quarter turn, position (10, 0,
// 0) and the Z axis as normal. The block point (3, 0, 0) becomes (2, 0, 0), then (4, 0, 0), then
// (0, 4, 0), and ends at (10, 4, 0).
AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    assertReadEnabled();
    // Stays at the origin when the block id does not resolve, so the matrix is still usable and
    // simply has no base offset.
    AcGePoint3d base;
    if (auto* rec = AcDbBlockTableRecord::cast(cadhost::objectOf(mBlock))) {
        cadhost::HostAccess access;
        base = rec->origin();
    }
    // Block coordinates: move the base point to the origin, scale, rotate in the OCS, place.
    AcGeMatrix3d scale;
    scale(0, 0) = mScale.sx;
    scale(1, 1) = mScale.sy;
    scale(2, 2) = mScale.sz;
    const cadhost::Ocs ocs(mNormal);
    AcGeMatrix3d toWcs;
    // The OCS axes become the columns, which makes the matrix carry OCS directions to world ones.
    for (unsigned r = 0; r < 3; ++r) {
        toWcs(r, 0) = ocs.ax[r];
        toWcs(r, 1) = ocs.ay[r];
        toWcs(r, 2) = ocs.az[r];
    }
    // The rightmost factor acts first, so the order cannot be changed freely. Scaling before
    // rotation keeps the factors on the block's own axes, and the translation after toWcs means
    // that mPosition is taken in world coordinates.
    return AcGeMatrix3d::translation(mPosition.asVector()) * toWcs * AcGeMatrix3d::rotation(mRotation) * scale *
           AcGeMatrix3d::translation(-base.asVector());
}

// The caller's extents are written only on success. A missing block, or one with no entity that
// yields extents, gives eInvalidExtents.
Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    auto* rec = AcDbBlockTableRecord::cast(cadhost::objectOf(mBlock));
    if (rec == nullptr) return Acad::eInvalidExtents;
    const AcGeMatrix3d xform = blockTransform();
    // The record's entities are not opened one by one here, so the access object is kept for the
    // whole loop.
    cadhost::HostAccess access;
    AcDbExtents ext;
    for (const AcDbObjectId& id : rec->entityIds()) {
        auto* ent = AcDbEntity::cast(cadhost::objectOf(id));
        // Erased entities keep their ids in the record's list and must not enlarge the box.
        if (ent == nullptr || id.isErased()) continue;
        // A transformed copy gives exact extents where the transform keeps the shape's kind.
        std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(ent->clone()));
        AcDbExtents part;
        // Work is done on the clone because transformBy changes the object it is called on, and
        // the original belongs to the block definition shared by its references. A nested block
        // reference comes back through this same method with the combined placement.
        if (copy && copy->transformBy(xform) == Acad::eOk && copy->getGeomExtents(part) == Acad::eOk) {
            ext.addExt(part);
        } else if (ent->getGeomExtents(part) == Acad::eOk) {
            // The fallback when the copy cannot be transformed or measured: the box of the
            // untransformed entity is transformed instead. It may come out larger than the shape,
            // as a unit square box turned by 45 degrees needs one about 1.414 wide.
            part.transformBy(xform);
            ext.addExt(part);
        }
    }
    if (ext.isEmpty()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

// The copy refers to the same block table record; the block's entities are not duplicated.
AcRxObject* AcDbBlockReference::clone() const {
    assertReadEnabled();
    return new AcDbBlockReference(*this);
}

// ---------------------------------------------------------------------------------------------
// Group

AcDbGroup::AcDbGroup(const char* grpDesc, bool selectable)
    : mDescription(grpDesc != nullptr ? grpDesc : ""), mSelectable(selectable) {}

const char* AcDbGroup::description() const {
    assertReadEnabled();
    return mDescription.c_str();
}
Acad::ErrorStatus AcDbGroup::setDescription(const char* grpDesc) {
    assertWriteEnabled();
    // Null clears the description, whereas setName refuses null.
    mDescription = grpDesc != nullptr ? grpDesc : "";
    return Acad::eOk;
}
const std::string& AcDbGroup::name() const {
    assertReadEnabled();
    return mName;
}
Acad::ErrorStatus AcDbGroup::setName(const char* name) {
    if (name == nullptr) return Acad::eInvalidInput;
    assertWriteEnabled();
    mName = name;
    return Acad::eOk;
}
bool AcDbGroup::isSelectable() const {
    assertReadEnabled();
    return mSelectable;
}
Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
    assertWriteEnabled();
    mSelectable = selectable;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
    if (id.isNull()) return Acad::eNullObjectId;
    // Entities, and groups within groups.
    AcDbObject* member = cadhost::objectOf(id);
    if (AcDbEntity::cast(member) == nullptr && AcDbGroup::cast(member) == nullptr) return Acad::eWrongObjectType;
    // Keeps each id at most once in the list, which lets remove stop at the first match.
    for (const AcDbObjectId& m : mMembers)
        if (m == id) return Acad::eDuplicateKey;
    assertWriteEnabled();
    mMembers.push_back(id);
    return Acad::eOk;
}
// Stops at the first id that is refused and returns its error; the ids before it remain in the
// group.
Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
    for (const AcDbObjectId& id : ids) {
        const Acad::ErrorStatus es = append(id);
        if (es != Acad::eOk) return es;
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
    auto it = std::find(mMembers.begin(), mMembers.end(), id);
    if (it == mMembers.end()) return Acad::eKeyNotFound;
    assertWriteEnabled();
    // The remaining members keep their order.
    mMembers.erase(it);
    return Acad::eOk;
}
// Counts direct members: a nested group counts as one, and its own members are not added.
Adesk::UInt32 AcDbGroup::numEntities() const {
    assertReadEnabled();
    return static_cast<Adesk::UInt32>(mMembers.size());
}
Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
    assertReadEnabled();
    // The caller's array is replaced, not extended. Ids come out in the order they were appended,
    // with nested groups given by their own id.
    ids = AcDbObjectIdArray();
    for (const AcDbObjectId& id : mMembers) ids.append(id);
    return static_cast<Adesk::UInt32>(mMembers.size());
}
// Looks at direct members only, so an entity that is only inside a nested group is not found.
bool AcDbGroup::has(const AcDbEntity* entity) const {
    assertReadEnabled();
    return entity != nullptr && std::find(mMembers.begin(), mMembers.end(), entity->objectId()) != mMembers.end();
}
// The copy lists the same member ids, so both groups then refer to the same entities.
AcRxObject* AcDbGroup::clone() const {
    assertReadEnabled();
    return new AcDbGroup(*this);
}

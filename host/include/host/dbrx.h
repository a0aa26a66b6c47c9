// Run-time class information: every database class answers its class descriptor (desc()),
// tests its kind (isKindOf) and converts a base pointer with cast(), which yields null for
// an object of another class.
#pragma once

#include "host/core.h"

class CADHOST_API AcRxClass {
public:
    AcRxClass(const char* name, AcRxClass* parent, const char* dxfName = "");
    AcRxClass(const AcRxClass&) = delete;
    AcRxClass& operator=(const AcRxClass&) = delete;

    const char* name() const { return mName; }
    // Entity type as DXF group 0 spells it ("LINE", "LWPOLYLINE", ...); empty for non-entities.
    const char* dxfName() const { return mDxfName; }
    AcRxClass* myParent() const { return mParent; }
    bool isDerivedFrom(const AcRxClass* other) const;

private:
    const char* mName;
    AcRxClass* mParent;
    const char* mDxfName;
};

// Declares desc(), cast() and isA() in a class body (leaves the access public);
// ACRX_DEFINE_MEMBERS or ACRX_DEFINE_MEMBERS_DXF defines them.
#define ACRX_DECLARE_MEMBERS(CLASS)                                                        \
public:                                                                                    \
    static AcRxClass* desc();                                                              \
    static CLASS* cast(const AcRxObject* inPtr) {                                          \
        return (inPtr != nullptr && inPtr->isKindOf(CLASS::desc()))                        \
                   ? const_cast<CLASS*>(static_cast<const CLASS*>(inPtr))                  \
                   : nullptr;                                                              \
    }                                                                                      \
    AcRxClass* isA() const override

#define ACRX_DEFINE_MEMBERS_DXF(CLASS, PARENT, DXFNAME)                                    \
    AcRxClass* CLASS::desc() {                                                             \
        static AcRxClass cls(#CLASS, PARENT::desc(), DXFNAME);                             \
        return &cls;                                                                       \
    }                                                                                      \
    AcRxClass* CLASS::isA() const { return CLASS::desc(); }
#define ACRX_DEFINE_MEMBERS(CLASS, PARENT) ACRX_DEFINE_MEMBERS_DXF(CLASS, PARENT, "")

class CADHOST_API AcRxObject {
public:
    virtual ~AcRxObject();
    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* inPtr) { return const_cast<AcRxObject*>(inPtr); }
    virtual AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* cls) const { return cls != nullptr && isA()->isDerivedFrom(cls); }
    // A new copy that belongs to the caller; null for classes that are not copied.
    virtual AcRxObject* clone() const;
};

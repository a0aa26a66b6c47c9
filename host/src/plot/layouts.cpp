// Dictionaries, plot settings, layouts, the layout dictionary of a database and the layout manager.
#include <algorithm>
#include <utility>

#include "host/plot.h"
#include "plot/layout_dxf.h"
#include "plot/plot_internal.h"

ACRX_DEFINE_MEMBERS_DXF(AcDbDictionary, AcDbObject, "DICTIONARY")
ACRX_DEFINE_MEMBERS(AcDbPlotSettings, AcDbObject)
ACRX_DEFINE_MEMBERS_DXF(AcDbLayout, AcDbPlotSettings, "LAYOUT")
ACRX_DEFINE_MEMBERS(AcDbLayoutManager, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApLayoutManager, AcDbLayoutManager)

namespace cadhost::plot {

// Folds the letters a to z only, whatever the locale. Other bytes stay as they are, so accented
// letters match only in the same case.
std::string foldName(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The name comparison shared by dictionary keys, layouts and the "None" device: "model" and
// "MODEL" are the same name.
bool sameName(std::string_view a, std::string_view b) { return foldName(a) == foldName(b); }

namespace {
// One-shot switch: getLayoutDictionary clears it as it reads it, so a single call fails.
bool gFailLayoutDictionary = false;
// One-shot switch of the same kind for layoutManager().
bool gWithholdLayoutManager = false;
}  // namespace

}  // namespace cadhost::plot

using cadhost::plot::sameName;

// ---------------------------------------------------------------------------------------------
AcDbDictionary::~AcDbDictionary() = default;

// Finds the id through the other overload, then opens the object. entryObj is null when the key is
// not found, and the caller closes what it gets.
Acad::ErrorStatus AcDbDictionary::getAt(const char* entryName, AcDbObject*& entryObj, AcDb::OpenMode mode) const {
    entryObj = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getAt(entryName, id);
    return es != Acad::eOk ? es : acdbOpenAcDbObject(entryObj, id, mode);
}

// A linear search by folded name. entryId is null on every failure, so a caller cannot go on with
// an old id.
Acad::ErrorStatus AcDbDictionary::getAt(const char* entryName, AcDbObjectId& entryId) const {
    assertReadEnabled();
    entryId.setNull();
    if (entryName == nullptr) return Acad::eInvalidKey;
    for (const Entry& e : mEntries)
        if (sameName(e.key, entryName)) {
            entryId = e.id;
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

// The reverse search, by id. `name` is left untouched when no entry has the id.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, std::string& name) const {
    assertReadEnabled();
    for (const Entry& e : mEntries)
        if (e.id == objId) {
            name = e.key;
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

// A null name also answers false, since getAt refuses it with an error.
bool AcDbDictionary::has(const char* entryName) const {
    AcDbObjectId id;
    return getAt(entryName, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId objId) const {
    std::string name;
    return nameAt(objId, name) == Acad::eOk;
}

Adesk::UInt32 AcDbDictionary::numEntries() const {
    assertReadEnabled();
    return static_cast<Adesk::UInt32>(mEntries.size());
}

// Files an object under a new key. An object still outside a database is added to this
// dictionary's database first; one that lives there already is only linked. The checks come before
// any change, so a refused call leaves the entries as they were.
Acad::ErrorStatus AcDbDictionary::setAt(const char* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId) {
    assertWriteEnabled();
    retObjId.setNull();
    if (srchKey == nullptr || *srchKey == '\0') return Acad::eInvalidKey;
    if (newValue == nullptr) return Acad::eNullObjectPointer;
    AcDbDatabase* db = database();
    if (db == nullptr) return Acad::eNoDatabase;
    // Keys are compared without case, so "model" is refused beside "Model". An existing entry is
    // not replaced.
    if (has(srchKey)) return Acad::eDuplicateKey;
    AcDbObjectId id = newValue->objectId();
    // A new object has no id yet and gets one from addAcDbObject. A resident object keeps its id,
    // but must belong to the same database for the entry to make sense.
    if (newValue->isNewObject()) {
        const Acad::ErrorStatus es = db->addAcDbObject(id, newValue);
        if (es != Acad::eOk) return es;
    } else if (newValue->database() != db) {
        return Acad::eWrongDatabase;
    }
    {
        cadhost::HostAccess access;
        newValue->setOwnerId(objectId());
    }
    // The key keeps the spelling given here, and entries stay in the order they were added.
    mEntries.push_back({srchKey, id});
    retObjId = id;
    return Acad::eOk;
}

// Takes out the entry alone. The object itself is neither erased nor given another owner here.
Acad::ErrorStatus AcDbDictionary::remove(const char* key) {
    assertWriteEnabled();
    if (key == nullptr) return Acad::eInvalidKey;
    auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return sameName(e.key, key); });
    if (it == mEntries.end()) return Acad::eKeyNotFound;
    mEntries.erase(it);
    return Acad::eOk;
}

// The iterator is made with new and is the caller's to delete.
AcDbDictionaryIterator* AcDbDictionary::newIterator() const {
    assertReadEnabled();
    return new AcDbDictionaryIterator(mEntries);
}

// Null once the iterator has run past the last entry, so the result has to be checked before it is
// used as a string.
const char* AcDbDictionaryIterator::name() const { return done() ? nullptr : mEntries[mPos].key.c_str(); }

AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId::kNull : mEntries[mPos].id; }

// The object is opened in the given mode and is the caller's to close. Past the last entry obj is
// null.
Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) {
    obj = nullptr;
    if (done()) return Acad::eInvalidIndex;
    return acdbOpenAcDbObject(obj, mEntries[mPos].id, mode);
}

// ---------------------------------------------------------------------------------------------
AcDbPlotSettings::AcDbPlotSettings(bool modelType) {
    mValues.modelType = modelType;
    // Model space plots the display by default, a paper layout its whole layout. plotSettingsFrom
    // and getLayoutDictionary apply the same rule.
    mValues.type = modelType ? kDisplay : kLayout;
}
AcDbPlotSettings::AcDbPlotSettings(const AcDbPlotSettings& other) = default;
AcDbPlotSettings::~AcDbPlotSettings() = default;

namespace {
// Hands out a pointer into the settings' own string. It is good until that string is changed or
// the object goes.
Acad::ErrorStatus text(const std::string& value, const char*& out) {
    out = value.c_str();
    return Acad::eOk;
}
}  // namespace

// The getters read through here and so get their read check. Those that return several numbers go
// through it once and then use mValues directly.
const AcDbPlotSettings::Values& AcDbPlotSettings::values() const {
    assertReadEnabled();
    return mValues;
}

// Replaces the whole set, modelType included, and checks no ranges. Callers take a copy from
// values(), change it and put it back.
void AcDbPlotSettings::setValues(const Values& values) {
    assertWriteEnabled();
    mValues = values;
}

Acad::ErrorStatus AcDbPlotSettings::getPlotSettingsName(const char*& name) const { return text(values().settingsName, name); }
Acad::ErrorStatus AcDbPlotSettings::setPlotSettingsName(const char* name) {
    assertWriteEnabled();
    // A null name clears the stored one, since a std::string cannot be built from null.
    mValues.settingsName = name != nullptr ? name : "";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotCfgName(const char*& name) const { return text(values().cfgName, name); }
Acad::ErrorStatus AcDbPlotSettings::getCanonicalMediaName(const char*& name) const { return text(values().mediaName, name); }
Acad::ErrorStatus AcDbPlotSettings::getCurrentStyleSheet(const char*& name) const { return text(values().styleSheet, name); }
Acad::ErrorStatus AcDbPlotSettings::getPlotViewName(const char*& name) const { return text(values().viewName, name); }

// Both sizes are in millimetres whatever the paper unit, as writePlot takes them.
Acad::ErrorStatus AcDbPlotSettings::getPlotPaperSize(double& width, double& height) const {
    width = values().paperWidth;
    height = mValues.paperHeight;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotOrigin(double& x, double& y) const {
    x = values().originX;
    y = mValues.originY;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const {
    const Values& v = values();
    xmin = v.windowXmin, ymin = v.windowYmin, xmax = v.windowXmax, ymax = v.windowYmax;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
    numerator = values().numerator;
    denominator = mValues.denominator;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getStdScale(double& scale) const {
    const Values& v = values();
    // Scale to fit has no fixed number: it depends on the paper and the plotted area and is worked
    // out in writePlot. 0 stands for that case.
    scale = v.stdScaleType == kScaleToFit ? 0.0 : v.stdScale;
    return Acad::eOk;
}

AcDbPlotSettings::PlotPaperUnits AcDbPlotSettings::plotPaperUnits() const { return values().units; }
AcDbPlotSettings::PlotRotation AcDbPlotSettings::plotRotation() const { return values().rotation; }
AcDbPlotSettings::PlotType AcDbPlotSettings::plotType() const { return values().type; }
AcDbPlotSettings::StdScaleType AcDbPlotSettings::stdScaleType() const { return values().stdScaleType; }
bool AcDbPlotSettings::useStandardScale() const { return values().useStandardScale; }
bool AcDbPlotSettings::plotCentered() const { return values().centered; }
bool AcDbPlotSettings::modelType() const { return values().modelType; }

// Makes a getter with the read check and a setter with the write check for one bool of mValues.
// Going through the macro keeps a flag from being written without the check.
#define KV_PLOT_FLAG(GET, SET, MEMBER)                          \
    bool AcDbPlotSettings::GET() const { return values().MEMBER; } \
    void AcDbPlotSettings::SET(bool value) {                    \
        assertWriteEnabled();                                   \
        mValues.MEMBER = value;                                 \
    }
KV_PLOT_FLAG(plotViewportBorders, setPlotViewportBorders, viewportBorders)
KV_PLOT_FLAG(showPlotStyles, setShowPlotStyles, showPlotStyles)
KV_PLOT_FLAG(plotPlotStyles, setPlotPlotStyles, plotPlotStyles)
KV_PLOT_FLAG(printLineweights, setPrintLineweights, printLineweights)
KV_PLOT_FLAG(scaleLineweights, setScaleLineweights, scaleLineweights)
KV_PLOT_FLAG(drawViewportsFirst, setDrawViewportsFirst, drawViewportsFirst)
KV_PLOT_FLAG(plotHidden, setPlotHidden, plotHidden)
#undef KV_PLOT_FLAG

AcRxObject* AcDbPlotSettings::clone() const {
    assertReadEnabled();
    return new AcDbPlotSettings(*this);
}

// ---------------------------------------------------------------------------------------------
AcDbLayout::AcDbLayout() : AcDbPlotSettings(false) {}
AcDbLayout::AcDbLayout(const AcDbLayout& other) = default;
AcDbLayout::~AcDbLayout() = default;

// The pointer leads into mName and may dangle after the next setLayoutName.
Acad::ErrorStatus AcDbLayout::getLayoutName(const char*& layoutName) const {
    assertReadEnabled();
    layoutName = mName.c_str();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLayout::setLayoutName(const char* layoutName) {
    assertWriteEnabled();
    if (layoutName == nullptr || *layoutName == '\0') return Acad::eInvalidInput;
    // Changes the layout's own name alone. Lookups such as peekLayout go by the dictionary key,
    // which was set when the layout was filed.
    mName = layoutName;
    return Acad::eOk;
}
int AcDbLayout::getTabOrder() const {
    assertReadEnabled();
    return mTabOrder;
}
void AcDbLayout::setTabOrder(int order) {
    assertWriteEnabled();
    mTabOrder = order;
}
AcDbObjectId AcDbLayout::getBlockTableRecordId() const {
    assertReadEnabled();
    return mBlock;
}
// The id is stored as given; whether it names a block is not checked here.
Acad::ErrorStatus AcDbLayout::setBlockTableRecordId(const AcDbObjectId& id) {
    assertWriteEnabled();
    mBlock = id;
    return Acad::eOk;
}
AcRxObject* AcDbLayout::clone() const {
    assertReadEnabled();
    return new AcDbLayout(*this);
}

// ---------------------------------------------------------------------------------------------
namespace cadhost::plot {

// Returns the id of the layout dictionary, making the dictionary on first use. A null database or
// a failure gives a null id.
AcDbObjectId ensureLayoutDictionary(AcDbDatabase* db) {
    if (db == nullptr) return {};
    if (!db->layoutDictionaryId().isNull()) return db->layoutDictionaryId();
    AcDbDictionary* dict = nullptr;
    // Opened just so that it gets made, and closed at once: left open for read it would stand in
    // the way of a later open for write.
    if (db->getLayoutDictionary(dict, AcDb::kForRead) != Acad::eOk) return {};
    dict->close();
    return db->layoutDictionaryId();
}

// Finds a layout by dictionary key without opening it, so the caller must neither close nor delete
// the result. The first lookup in a database also makes its layout dictionary; modelLayoutValues
// checks beforehand for that reason.
AcDbLayout* peekLayout(AcDbDatabase* db, std::string_view name) {
    const AcDbObjectId dictId = ensureLayoutDictionary(db);
    auto* dict = AcDbDictionary::cast(cadhost::peekObject(dictId));
    if (dict == nullptr) return nullptr;
    for (const AcDbDictionary::Entry& e : dict->entries())
        if (sameName(e.key, name)) return AcDbLayout::cast(cadhost::peekObject(e.id));
    return nullptr;
}

}  // namespace cadhost::plot

// On the first call for a database this builds the dictionary with its two layouts, Model and
// Layout1. Later calls just open it.
Acad::ErrorStatus AcDbDatabase::getLayoutDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
    dict = nullptr;
    // std::exchange reads the switch and clears it in one step, so the call after this one works
    // again.
    if (std::exchange(cadhost::plot::gFailLayoutDictionary, false)) return Acad::eWasOpenedForWrite;
    if (mLayoutDictionaryId.isNull()) {
        // Made on first use, so drawings that never plot keep the handles they always had.
        cadhost::HostAccess access;
        auto* made = new AcDbDictionary;
        AcDbObjectId id;
        if (const Acad::ErrorStatus es = addAcDbObject(id, made); es != Acad::eOk) {
            // The database did not take the object, so it still belongs to this function.
            delete made;
            return es;
        }
        made->close();
        // The id is stored before the layouts are added, and from here on the dictionary counts as
        // made. `made` stays valid after close() because the database holds it now.
        mLayoutDictionaryId = id;
        struct Default {
            const char* name;
            int tab;
            AcDbObjectId block;
        };
        // Tab 0 marks the model layout and decides its modelType and default plot area below. Each
        // layout is tied to the block whose entities it plots.
        for (const Default& d : {Default{"Model", 0, modelSpaceId()}, Default{"Layout1", 1, paperSpaceId()}}) {
            auto* layout = new AcDbLayout;
            AcDbPlotSettings::Values v = layout->values();
            v.modelType = d.tab == 0;
            v.type = v.modelType ? AcDbPlotSettings::kDisplay : AcDbPlotSettings::kLayout;
            // A drawing read from a file starts with the page setup the file gave model space.
            if (const cadhost::RawObject* kept = v.modelType ? cadhost::plot::keptModelLayout(*this) : nullptr)
                v = cadhost::plot::plotSettingsFrom(*kept, true);
            layout->setValues(v);
            layout->setLayoutName(d.name);
            layout->setTabOrder(d.tab);
            layout->setBlockTableRecordId(d.block);
            AcDbObjectId layoutId;
            // A layout that could not be filed still belongs here and is deleted. The other one is
            // still tried.
            if (made->setAt(d.name, layout, layoutId) != Acad::eOk) {
                delete layout;
                continue;
            }
            // The new layout is still open after setAt, so it is closed here; otherwise later
            // opens could be refused.
            layout->close();
        }
    }
    return acdbOpenObject(dict, mLayoutDictionaryId, mode);
}

// ---------------------------------------------------------------------------------------------
const char* AcDbLayoutManager::findActiveLayout(bool allowModel) {
    // The active layout belongs to the working drawing: another drawing starts in model space.
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // The two members change together, because a layout name means something only in its own
    // drawing. An empty mActive is the state before the first call.
    if (db != mDatabase || mActive.empty()) mActive = "Model", mDatabase = db;
    // With allowModel false the caller gets an empty string for model space, not null, so the
    // result can be used as text either way.
    if (!allowModel && sameName(mActive, "Model")) {
        static const char empty[] = "";
        return empty;
    }
    // Points into mActive, so a later setCurrentLayout or a change of drawing can invalidate it.
    // PlotRun copies it at once.
    return mActive.c_str();
}

Acad::ErrorStatus AcDbLayoutManager::setCurrentLayout(const char* newName) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr) return Acad::eNoDatabase;
    if (newName == nullptr) return Acad::eInvalidInput;
    cadhost::HostAccess access;
    AcDbLayout* layout = cadhost::plot::peekLayout(db, newName);
    if (layout == nullptr) return Acad::eKeyNotFound;
    const char* name = nullptr;
    layout->getLayoutName(name);
    // Stores the layout's own spelling, so "layout1" becomes "Layout1". The database is stored
    // too; without it findActiveLayout would go back to "Model".
    mActive = name;
    mDatabase = db;
    return Acad::eOk;
}

bool AcDbLayoutManager::layoutExists(const char* name, AcDbDatabase* db) { return !findLayoutNamed(name, db).isNull(); }

// A null db means the working drawing. An unknown name gives a null id, which is how layoutExists
// tells.
AcDbObjectId AcDbLayoutManager::findLayoutNamed(const char* name, AcDbDatabase* db) {
    if (db == nullptr) db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || name == nullptr) return {};
    cadhost::HostAccess access;
    AcDbLayout* layout = cadhost::plot::peekLayout(db, name);
    return layout != nullptr ? layout->objectId() : AcDbObjectId();
}

// Counts the model layout too, so a database whose dictionary was just made gives 2.
int AcDbLayoutManager::countLayouts(AcDbDatabase* db) {
    if (db == nullptr) db = acdbHostApplicationServices()->workingDatabase();
    cadhost::HostAccess access;
    auto* dict = AcDbDictionary::cast(cadhost::peekObject(cadhost::plot::ensureLayoutDictionary(db)));
    return dict != nullptr ? static_cast<int>(dict->entries().size()) : 0;
}

// One manager serves the whole process, so the active layout is remembered between commands.
// Callers must allow for null, as PlotRun::answers does by falling back to "Model".
AcDbLayoutManager* AcDbHostApplicationServices::layoutManager() const {
    if (std::exchange(cadhost::plot::gWithholdLayoutManager, false)) return nullptr;
    static AcApLayoutManager manager;
    return &manager;
}

namespace cadhost {
// Sets the switch for the next layoutManager() call; false takes back a pending one.
void withholdNextLayoutManager(bool withhold) { plot::gWithholdLayoutManager = withhold; }
// Does the same for the next getLayoutDictionary call, whatever its database.
void failNextLayoutDictionary(bool fail) { plot::gFailLayoutDictionary = fail; }
}  // namespace cadhost

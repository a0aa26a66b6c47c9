// Layouts, plot settings, the layout manager, the plot-settings validator, plot devices and the
// profile manager. See host/README.md, "Plot". Sources: host/src/plot/.
#pragma once

#include <string>
#include <vector>

#include "host/acarray.h"
#include "host/dbobject.h"
#include "host/winreg.h"

// ---------------------------------------------------------------------------------------------
// Dictionaries: named entries, each the id of an object the dictionary owns. Keys are unique and
// compared without regard to case (a-z); entries keep the order they were added.
class AcDbDictionaryIterator;

class CADHOST_API AcDbDictionary : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDictionary);

public:
    AcDbDictionary() = default;
    ~AcDbDictionary() override;

    // eKeyNotFound when no entry has the key, eInvalidKey for a null key.
    Acad::ErrorStatus getAt(const char* entryName, AcDbObject*& entryObj, AcDb::OpenMode mode) const;
    Acad::ErrorStatus getAt(const char* entryName, AcDbObjectId& entryId) const;
    // The key of an entry; eKeyNotFound when the id is none of its entries.
    Acad::ErrorStatus nameAt(AcDbObjectId objId, std::string& name) const;
    bool has(const char* entryName) const;
    bool has(AcDbObjectId objId) const;
    Adesk::UInt32 numEntries() const;
    // The dictionary must be open for write and in a database; a new object is added to the
    // database (left open for write, the caller closes it), an object already in it only named.
    // eDuplicateKey when the key is taken, eInvalidKey for an empty key.
    Acad::ErrorStatus setAt(const char* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId);
    // Removes the entry (the object stays in the database). eKeyNotFound when there is none.
    Acad::ErrorStatus remove(const char* key);
    // A new iterator over the entries in order; the caller deletes it.
    AcDbDictionaryIterator* newIterator() const;

    // Ours: the entries in order.
    struct Entry {
        std::string key;
        AcDbObjectId id;
    };
    const std::vector<Entry>& entries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
};

class CADHOST_API AcDbDictionaryIterator {
public:
    explicit AcDbDictionaryIterator(std::vector<AcDbDictionary::Entry> entries) : mEntries(std::move(entries)) {}
    virtual ~AcDbDictionaryIterator() = default;
    const char* name() const;
    AcDbObjectId objectId() const;
    Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode);
    bool done() const { return mPos >= mEntries.size(); }
    bool next() { if (!done()) ++mPos; return !done(); }

private:
    std::vector<AcDbDictionary::Entry> mEntries;
    std::size_t mPos = 0;
};

// ---------------------------------------------------------------------------------------------
// Plot settings. The object's own setters change only the display options; the device, media,
// units, rotation, area and scale are set through the validator, which checks them.
class CADHOST_API AcDbPlotSettings : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbPlotSettings);

public:
    enum PlotPaperUnits : int { kInches = 0, kMillimeters = 1, kPixels = 2 };
    enum PlotRotation : int { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
    enum PlotType : int { kDisplay = 0, kExtents = 1, kLimits = 2, kView = 3, kWindow = 4, kLayout = 5 };
    enum StdScaleType : int {
        kScaleToFit = 0,
        k1_128in_1ft = 1, k1_64in_1ft = 2, k1_32in_1ft = 3, k1_16in_1ft = 4, k3_32in_1ft = 5,
        k1_8in_1ft = 6, k3_16in_1ft = 7, k1_4in_1ft = 8, k3_8in_1ft = 9, k1_2in_1ft = 10,
        k3_4in_1ft = 11, k1in_1ft = 12, k3in_1ft = 13, k6in_1ft = 14, k1ft_1ft = 15,
        k1_1 = 16, k1_2 = 17, k1_4 = 18, k1_8 = 19, k1_10 = 20, k1_16 = 21, k1_20 = 22, k1_30 = 23,
        k1_40 = 24, k1_50 = 25, k1_100 = 26, k2_1 = 27, k4_1 = 28, k8_1 = 29, k10_1 = 30,
        k100_1 = 31, k1000_1 = 32,
    };

    // Device "None", no media, millimetres, 0 degrees, plot type layout (model space: display),
    // scale to fit, offset 0,0, not centred, plot styles and lineweights printed.
    explicit AcDbPlotSettings(bool modelType = true);
    ~AcDbPlotSettings() override;

    Acad::ErrorStatus getPlotSettingsName(const char*& name) const;
    Acad::ErrorStatus setPlotSettingsName(const char* name);
    Acad::ErrorStatus getPlotCfgName(const char*& name) const;          // "None" at first
    Acad::ErrorStatus getCanonicalMediaName(const char*& name) const;   // "" at first
    // The media's width and height in millimetres as the device gives them (not rotated, whatever
    // the paper units); 0, 0 without media.
    Acad::ErrorStatus getPlotPaperSize(double& width, double& height) const;
    Acad::ErrorStatus getPlotOrigin(double& x, double& y) const;        // offset, paper units
    Acad::ErrorStatus getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const;
    Acad::ErrorStatus getCustomPrintScale(double& numerator, double& denominator) const;
    Acad::ErrorStatus getStdScale(double& scale) const;   // paper units per drawing unit; 0 for fit
    Acad::ErrorStatus getCurrentStyleSheet(const char*& name) const;
    Acad::ErrorStatus getPlotViewName(const char*& name) const;

    PlotPaperUnits plotPaperUnits() const;
    PlotRotation plotRotation() const;
    PlotType plotType() const;
    StdScaleType stdScaleType() const;
    bool useStandardScale() const;
    bool plotCentered() const;
    bool modelType() const;

    bool plotViewportBorders() const;
    void setPlotViewportBorders(bool plotViewportBorders);
    bool showPlotStyles() const;
    void setShowPlotStyles(bool showPlotStyles);
    bool plotPlotStyles() const;
    void setPlotPlotStyles(bool plotPlotStyles);
    bool printLineweights() const;
    void setPrintLineweights(bool printLineweights);
    bool scaleLineweights() const;
    void setScaleLineweights(bool scaleLineweights);
    bool drawViewportsFirst() const;
    void setDrawViewportsFirst(bool drawViewportsFirst);
    bool plotHidden() const;
    void setPlotHidden(bool plotHidden);

    AcRxObject* clone() const override;

    // Ours: every setting in one record, for the validator, the PLOT command and the DXF code.
    struct Values {
        std::string settingsName;
        std::string cfgName = "None";
        std::string mediaName;
        double paperWidth = 0.0, paperHeight = 0.0;   // mm, as the device gives the media
        double originX = 0.0, originY = 0.0;          // paper units
        double windowXmin = 0.0, windowYmin = 0.0, windowXmax = 0.0, windowYmax = 0.0;
        double numerator = 1.0, denominator = 1.0;    // paper units : drawing units
        double stdScale = 1.0;
        std::string styleSheet;
        std::string viewName;
        PlotPaperUnits units = kMillimeters;
        PlotRotation rotation = k0degrees;
        PlotType type = kLayout;
        StdScaleType stdScaleType = kScaleToFit;
        bool useStandardScale = true;
        bool centered = false;
        bool viewportBorders = false, showPlotStyles = false, plotPlotStyles = true;
        bool printLineweights = true, scaleLineweights = false, drawViewportsFirst = false;
        bool plotHidden = false;
        bool modelType = true;
    };
    const Values& values() const;
    // For the host's own code (validator, DXF reader): no check. The object must be writable.
    void setValues(const Values& values);

protected:
    AcDbPlotSettings(const AcDbPlotSettings& other);

private:
    Values mValues;
};

// A layout: plot settings with a name and a tab order. Every database has "Model" (tab 0, model
// space) and "Layout1" (tab 1, paper space) in its layout dictionary.
class CADHOST_API AcDbLayout : public AcDbPlotSettings {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayout);

public:
    AcDbLayout();
    ~AcDbLayout() override;
    Acad::ErrorStatus getLayoutName(const char*& layoutName) const;
    Acad::ErrorStatus setLayoutName(const char* layoutName);
    int getTabOrder() const;
    void setTabOrder(int order);
    AcDbObjectId getBlockTableRecordId() const;
    Acad::ErrorStatus setBlockTableRecordId(const AcDbObjectId& id);
    AcRxObject* clone() const override;

protected:
    AcDbLayout(const AcDbLayout& other);

private:
    std::string mName;
    int mTabOrder = 0;
    AcDbObjectId mBlock;
};

// ---------------------------------------------------------------------------------------------
// The layout manager of the working database.
class CADHOST_API AcDbLayoutManager : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayoutManager);

public:
    // The active layout's name ("Model" at first, and again for another working database). With
    // allowModel false and model space
    // active: "" (no paper-space layout is active). Valid until the next setCurrentLayout.
    const char* findActiveLayout(bool allowModel);
    // eKeyNotFound for a name the layout dictionary does not hold (any case), eNoDatabase without
    // a working database.
    Acad::ErrorStatus setCurrentLayout(const char* newName);
    bool layoutExists(const char* name, AcDbDatabase* db = nullptr);
    // The layout's object id, null when there is none.
    AcDbObjectId findLayoutNamed(const char* name, AcDbDatabase* db = nullptr);
    int countLayouts(AcDbDatabase* db = nullptr);

private:
    std::string mActive;
    AcDbDatabase* mDatabase = nullptr;   // the drawing mActive belongs to
};
// The editor's layout manager is the same object.
class CADHOST_API AcApLayoutManager : public AcDbLayoutManager {
public:
    ACRX_DECLARE_MEMBERS(AcApLayoutManager);
};

// ---------------------------------------------------------------------------------------------
// The plot-settings validator. Every call is recorded (cadhost::plotValidatorCalls). The plot
// settings must be open for write (else eNotOpenForWrite); a null settings pointer answers
// eNullObjectPointer. A refused value changes nothing.
class CADHOST_API AcDbPlotSettingsValidator : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbPlotSettingsValidator);

public:
    // eInvalidInput for a device the host does not have (names compare without regard to case)
    // or one ROOT/plotters.txt marks "refused"; eOk for "None". With mediaName null the device's
    // first media is taken when the current one is not the device's, "" for "None".
    Acad::ErrorStatus setPlotCfgName(AcDbPlotSettings* settings, const char* plotDeviceName,
                                     const char* mediaName = nullptr);
    // eInvalidInput for a name that is not a media of the settings' device.
    Acad::ErrorStatus setCanonicalMediaName(AcDbPlotSettings* settings, const char* mediaName);
    Acad::ErrorStatus setPlotOrigin(AcDbPlotSettings* settings, double xCoordinate, double yCoordinate);
    Acad::ErrorStatus setPlotPaperUnits(AcDbPlotSettings* settings, AcDbPlotSettings::PlotPaperUnits units);
    Acad::ErrorStatus setPlotRotation(AcDbPlotSettings* settings, AcDbPlotSettings::PlotRotation rotation);
    Acad::ErrorStatus setPlotCentered(AcDbPlotSettings* settings, bool isCentered);
    // kLayout is refused for model space, kView without a view name (the host keeps no views).
    Acad::ErrorStatus setPlotType(AcDbPlotSettings* settings, AcDbPlotSettings::PlotType plotType);
    // Any finite corners, in any order (kept as given); a window without area plots an empty page.
    // Units 0..2, rotation 0..3, a finite offset; anything else is refused.
    Acad::ErrorStatus setPlotWindowArea(AcDbPlotSettings* settings, double xmin, double ymin, double xmax,
                                        double ymax);
    // Only "" (no view) is accepted.
    Acad::ErrorStatus setPlotViewName(AcDbPlotSettings* settings, const char* viewName);
    Acad::ErrorStatus setUseStandardScale(AcDbPlotSettings* settings, bool useStandard);
    // eInvalidInput unless both are positive and finite. Sets useStandardScale false.
    Acad::ErrorStatus setCustomPrintScale(AcDbPlotSettings* settings, double numerator, double denominator);
    Acad::ErrorStatus setCurrentStyleSheet(AcDbPlotSettings* settings, const char* styleSheetName);
    // Sets useStandardScale true.
    Acad::ErrorStatus setStdScaleType(AcDbPlotSettings* settings, AcDbPlotSettings::StdScaleType scaleType);
    // eInvalidInput unless positive and finite. Sets useStandardScale true.
    Acad::ErrorStatus setStdScale(AcDbPlotSettings* settings, double standardScale);
    // "None" first, then the host's devices (see README). The strings belong to the host and stay
    // valid for the life of the process.
    Acad::ErrorStatus plotDeviceList(AcArray<const char*>& deviceList);
    // The media of the settings' device, in the device's order; none for "None".
    Acad::ErrorStatus canonicalMediaNameList(AcDbPlotSettings* settings, AcArray<const char*>& mediaList);
    Acad::ErrorStatus getLocaleMediaName(AcDbPlotSettings* settings, const char* canonicalName,
                                         const char*& localeMediaName);
    Acad::ErrorStatus plotStyleSheetList(AcArray<const char*>& styleList);
    // Recorded only: the device and media lists are read from ROOT/plotters.txt at every call.
    void refreshLists(AcDbPlotSettings* settings);
    Acad::ErrorStatus setDefaultPlotConfig(AcDbPlotSettings* settings);
};

// ---------------------------------------------------------------------------------------------
// The profile manager.
class CADHOST_API AcApProfileManager {
public:
    // A new string (the caller frees it with acutDelString or free()):
    // "HKEY_CURRENT_USER\Software\cadhost\Profiles\<profile>", for any profile name given (null
    // or "" take CPROFILE's value).
    void ProfileRegistryKey(char*& strRegProfileKey, const char* strProfileName);
    // The profile names the host has: CPROFILE's value.
    int ProfileListNames(AcArray<const char*>& nameList);
};
CADHOST_API AcApProfileManager* acProfileManagerPtr();
#define acProfileManager acProfileManagerPtr()

// ---------------------------------------------------------------------------------------------
namespace cadhost {

// The validator's calls since the last take, in order, one line each: the member's name and its
// arguments, numbers in their shortest form, enums and booleans as numbers, strings quoted, a null
// string as null, the settings and list arguments left out: "setPlotRotation 1",
// "setCustomPrintScale 1 2", "setPlotCfgName \"cadhost PDF\" null", "canonicalMediaNameList",
// "refreshLists". Refused calls are recorded too. Cleared by the take.
CADHOST_API std::vector<std::string> takePlotValidatorCalls();

// A plot device as the host has it: name, media in the device's order, widths and heights in mm.
struct PlotMedia {
    std::string name;
    double width = 0.0, height = 0.0;
};
struct PlotDevice {
    std::string name;
    bool refused = false;   // the validator refuses it
    bool fails = false;     // accepted, but a plot on it fails
    std::vector<PlotMedia> media;
};
// The devices after "None": ROOT/plotters.txt, or without it "cadhost PDF" with ISO A4..A0 and
// B5..B1. A line the file cannot be read by is left out (and named on stderr once).
CADHOST_API std::vector<PlotDevice> plotDevices();

// Plots written by the PLOT command, in order (the PDF's path, the JSON's beside it).
CADHOST_API const std::vector<std::string>& plotLog();

// Tests: each applies to the next call only. layoutManager() / plotSettingsValidator() answer null;
// getLayoutDictionary answers eWasOpenedForWrite.
CADHOST_API void withholdNextLayoutManager(bool withhold = true);
CADHOST_API void withholdNextPlotSettingsValidator(bool withhold = true);
CADHOST_API void failNextLayoutDictionary(bool fail = true);

}  // namespace cadhost

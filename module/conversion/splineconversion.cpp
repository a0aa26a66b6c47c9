/*
 * Turns splines into lightweight polylines, or into the separate pieces of one, by two routes. The
 * interactive command copies each picked spline into a drawing of its own, writes that as an R12
 * DXF file, opens the file in the application context and smooths the 3-D polylines found in its
 * copy. The Lisp entry instead samples the splines of a selection set by distance along the curve
 * and passes its ellipses to the ellipse batch. Both routes thin the points with
 * ReducePolylineVertices, and both erase a source spline only after its replacement has been
 * stored.
 */
#include "conversion/splineconversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "common/dbutils.h"
#include "common/lispargs.h"
#include "common/polyedit.h"
#include "conversion/ellipseconversion.h"
#include "conversion/splineconversion_internal.h"
#include "shell/modulestate.h"

#include <host/database.h>
#include <host/dxf.h>
#include <host/editor.h>
#include <host/runtime.h>

namespace {

constexpr const char* kUsage = " [_command ads_name arcnums precision LayerName EraseFlag]";
// The name can be fixed because each conversion writes into a newly made folder, so two runs do
// not meet on the same file.
constexpr const char* kTempFileName = "convertsplinetemp~001.dxf";
// Beyond this the ellipse batch would build 2n points of no use and overflow on the way.
constexpr int kMaxArcCount = 10000;
// A last sample this close to the end (relative to the length) would only repeat the end point.
constexpr double kEndSlack = 1e-9;

AcDbDatabase* WorkingDatabase()
{
    return s_pServices != nullptr ? s_pServices->workingDatabase() : nullptr;
}

// Only a null mode or the single letter P, in either case, keeps the polyline whole. Any other
// text, including "" and "PL", makes the callers explode it. The cast is needed because toupper is
// undefined for negative char values.
bool IsPolylineMode(const char* mode)
{
    return mode == nullptr || (std::toupper(static_cast<unsigned char>(mode[0])) == 'P' && mode[1] == '\0');
}

// Only "Yes" and "Y", in any case, ask for erasing; null, empty or other text keeps the source.
bool IsEraseFlag(const char* flag)
{
    if (flag == nullptr) return false;
    CString upper(flag);
    upper.MakeUpper();
    return upper == "YES" || upper == "Y";
}

// An empty name counts as no layer, which is how a Lisp caller passing "" keeps the source's layer
// and colour.
bool HasLayer(const char* layer) { return layer != nullptr && layer[0] != '\0'; }

// What a new polyline takes from its source when no layer is given.
struct SourceLook {
    // A copy of the name, since the look is applied after the source entity has been closed.
    std::string layer;
    Adesk::UInt16 color = 256;
};

SourceLook LookOf(const AcDbEntity* entity)
{
    return {entity->layerName(), entity->colorIndex()};
}

// A given layer also resets the colour to 256 (by layer), so the source's own colour is carried
// over only together with its layer.
void ApplyLook(AcDbEntity* entity, const char* layer, const SourceLook& source)
{
    if (HasLayer(layer)) {
        entity->setLayer(layer);
        entity->setColorIndex(256);
    } else {
        entity->setColorIndex(source.color);
        entity->setLayer(source.layer.c_str());
    }
}

void AddVertex(AcDbPolyline* polyline, const AcGePoint2d& pt)
{
    // Inserting at index numVerts() appends, and the zero bulge makes the segment straight.
    polyline->addVertexAt(polyline->numVerts(), pt, 0.0, -1.0, -1.0);
}

// At least two vertices that are not the same point.
bool HasTwoDistinctVertices(const std::vector<AcGePoint2d>& points)
{
    // Comparing with the first point is enough: if none differs from it, all are equal. An empty
    // list never enters the loop and answers false, so front() is not reached without an element.
    for (const AcGePoint2d& pt : points)
        if (pt != points.front()) return true;
    return false;
}

void EraseEntity(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    // A source that cannot be opened for writing stays in the drawing, and nothing is reported.
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) return;
    entity->erase();
    entity->close();
}

// Explodes the polyline, which goes, and hands each piece to store; a piece that store refuses is
// deleted. complete: there were pieces and every one was stored. Answers how many were.
template <class Store>
int StorePieces(std::unique_ptr<AcDbPolyline> polyline, bool& complete, Store store)
{
    AcDbVoidPtrArray pieces;
    polyline->explode(pieces);
    // The exploded pieces are new entities of their own, so the polyline can be freed before they
    // are stored.
    polyline.reset();
    int stored = 0;
    // With no pieces this starts false, so a caller that erases on complete keeps its source when
    // the explode gave nothing.
    complete = pieces.length() > 0;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        if (store(piece)) {
            ++stored;
        } else {
            // A piece that store accepted belongs to the database; a refused one still belongs to
            // this function and would leak.
            delete piece;
            complete = false;
        }
    }
    return stored;
}

// ---- the R12 round trip ----------------------------------------------------------------------

// A folder of our own in $TMPDIR (or /tmp) holding the temporary DXF file; the folder and all it
// holds go when the guard does.
class CPrivateTempFolder {
public:
    CPrivateTempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both mean /tmp. Trailing slashes are then cut, while a lone
        // "/" is kept by the size test.
        std::string folder = base != nullptr && base[0] != '\0' ? base : "/tmp";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::string pattern = folder + "/convertsplinetemp-XXXXXX";
        // mkdtemp creates the folder and writes the unique name over the X's, so it needs a
        // writable buffer. On failure m_folder stays empty, made() answers false and the
        // destructor has nothing to remove.
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_folder = pattern;
        m_file = m_folder + "/" + kTempFileName;
    }
    ~CPrivateTempFolder()
    {
        if (m_folder.empty()) return;
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, where the other one would
        // throw a filesystem error out of a destructor.
        std::filesystem::remove_all(m_folder, ec);
    }
    CPrivateTempFolder(const CPrivateTempFolder&) = delete;
    CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

    bool made() const { return !m_folder.empty(); }
    const std::string& file() const { return m_file; }

private:
    std::string m_folder;
    std::string m_file;
};

// Sets the manager's default save format for the guard's life and puts the one it had back.
class CDefaultSaveFormat {
public:
    explicit CDefaultSaveFormat(AcApDocument::SaveFormat format)
    {
        m_manager = acDocManagerPtr();
        // Without a manager nothing is saved or changed, and the destructor tests the same pointer
        // before restoring.
        if (m_manager == nullptr) return;
        m_saved = m_manager->defaultFormatForSave();
        m_manager->setDefaultFormatForSave(format);
    }
    ~CDefaultSaveFormat()
    {
        if (m_manager != nullptr) m_manager->setDefaultFormatForSave(m_saved);
    }
    CDefaultSaveFormat(const CDefaultSaveFormat&) = delete;
    CDefaultSaveFormat& operator=(const CDefaultSaveFormat&) = delete;

private:
    AcApDocManager* m_manager = nullptr;
    AcApDocument::SaveFormat m_saved = AcApDocument::kUnknown;
};

// The points of a 3-D polyline in the XY plane, from the vertices that open; a closed one ends
// where it starts.
std::vector<AcGePoint2d> VertexPointsOf(const AcDb3dPolyline* polyline)
{
    std::vector<AcGePoint2d> points;
    AcDbObjectIterator* vertices = polyline->vertexIterator();
    if (vertices == nullptr) return points;
    for (vertices->start(); !vertices->done(); vertices->step()) {
        AcDb3dPolylineVertex* vertex = nullptr;
        if (acdbOpenObject(vertex, vertices->objectId(), AcDb::kForRead) != Acad::eOk) continue;
        const AcGePoint3d pt = vertex->position();
        vertex->close();
        // The height is dropped here, so a polyline that runs only along Z yields equal points and
        // is later skipped by HasTwoDistinctVertices.
        points.emplace_back(pt.x, pt.y);
    }
    delete vertices;
    // The closing point is added only when the last vertex does not already lie on the first, to
    // avoid a segment of no length.
    if (polyline->isClosed() && points.size() > 1 && points.back() != points.front())
        points.push_back(points.front());
    return points;
}

// Thinned, smoothed by the midpoints of its inner segments and thinned again.
std::unique_ptr<AcDbPolyline> SmoothedPolyline(const std::vector<AcGePoint2d>& points, double precision)
{
    // Needs at least one point, because nv - 1 is unsigned and would wrap on an empty polyline;
    // Convert3dPolylines makes sure of two distinct ones.
    auto raw = std::make_unique<AcDbPolyline>();
    for (const AcGePoint2d& pt : points) AddVertex(raw.get(), pt);
    ReducePolylineVertices(raw.get(), 0.0001);

    const unsigned int nv = raw->numVerts();
    auto smooth = std::make_unique<AcDbPolyline>();
    AcGePoint2d first, last;
    raw->getPointAt(0, first);
    raw->getPointAt(nv - 1, last);
    AddVertex(smooth.get(), first);
    if (nv >= 4) {
        // A segment is inner when it touches neither end vertex, so there is none below four
        // vertices. With nv = 5, i runs over 1 and 2: the midpoints of 1-2 and 2-3 go between the
        // first and last points, giving four vertices.
        for (unsigned int i = 1; i + 2 < nv; ++i) {
            AcGePoint2d a, b;
            raw->getPointAt(i, a);
            raw->getPointAt(i + 1, b);
            AddVertex(smooth.get(), AcGePoint2d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0));
        }
    }
    AddVertex(smooth.get(), last);
    ReducePolylineVertices(smooth.get(), precision);
    return smooth;
}

// NothingStored lets the caller go on with its next polyline, while NoModelSpace ends its loop, as
// the following ones would need the same record.
enum class StoreResult { Stored, NothingStored, NoModelSpace };

// Appends the polyline (mode "P") or its pieces to model space of the working database.
StoreResult StoreInWorkingDatabase(std::unique_ptr<AcDbPolyline> polyline, const char* layer,
                                   const SourceLook& source, const char* mode)
{
    CDocLock lock;
    AcDbDatabase* db = WorkingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return StoreResult::NoModelSpace;
    AcDbBlockTableRecord* modelSpace = nullptr;
    const Acad::ErrorStatus es = table->getAt("*Model_Space", modelSpace, AcDb::kForWrite);
    table->close();
    if (es != Acad::eOk || modelSpace == nullptr) return StoreResult::NoModelSpace;

    // The look has to be set before a possible explode, since StorePieces does not set layer or
    // colour on the pieces.
    ApplyLook(polyline.get(), layer, source);
    const auto append = [modelSpace](AcDbEntity* entity) {
        AcDbObjectId id;
        // On refusal the entity is left untouched for its owner to delete; on success the database
        // owns it and it only needs closing.
        if (modelSpace->appendAcDbEntity(id, entity) != Acad::eOk) return false;
        entity->close();
        return true;
    };
    int stored = 0;
    if (IsPolylineMode(mode)) {
        if (append(polyline.get())) {
            // Ownership is given up only after the append succeeded; otherwise the unique_ptr
            // still deletes the polyline.
            polyline.release();
            stored = 1;
        }
    } else {
        bool complete = false;
        // complete is not used here: one stored piece is enough for Stored.
        stored = StorePieces(std::move(polyline), complete, append);
    }
    modelSpace->close();
    return stored > 0 ? StoreResult::Stored : StoreResult::NothingStored;
}

// One picked spline through the R12 file; false ends the command.
bool ConvertPickedSpline(AcDbObjectId splineId, bool erase)
{
    AcDbDatabase* db = WorkingDatabase();
    AcDbObjectIdArray ids;
    ids.append(splineId);
    AcDbDatabase* single = nullptr;
    // The new database holds the picked spline and what it refers to, so the DXF file does not
    // carry the rest of the drawing.
    if (db == nullptr || db->wblock(single, ids, AcGePoint3d(0.0, 0.0, 0.0)) != Acad::eOk || single == nullptr) {
        delete single;
        acutPrintf(" \nCann't create a temp object . may be your document is wrong ");
        return false;
    }

    // Declared outside the block below because the file must still exist when ConvertDxfSplines
    // opens it; the save format, in contrast, is restored as soon as the file is written.
    std::unique_ptr<CPrivateTempFolder> folder;
    bool written = false;
    {
        CDefaultSaveFormat r12(AcApDocument::kR12_dxf);
        folder = std::make_unique<CPrivateTempFolder>();
        // R12 has no spline entity, so the curve has to be written as a polyline, and that is what
        // Convert3dPolylines looks for afterwards.
        written = folder->made() && acdbDxfOutAsR12(single, folder->file().c_str(), 16) == Acad::eOk;
        delete single;
    }
    if (!written) {
        acutPrintf(" \nSome thing Error!can't convert! ");
        return false;
    }
    if (!ConvertDxfSplines(folder->file().c_str(), 0.01, nullptr, "P")) return false;

    // Reached only when something was stored, so a failed conversion leaves the original spline in
    // place.
    if (erase) EraseEntity(splineId);
    if (AcTransactionManager* tm = CurTransactionManager()) tm->flushGraphics();
    acedRedraw(nullptr, 1);
    acutPrintf("\nConvert Successed!");
    return true;
}

bool IsSpline(AcDbObjectId id)
{
    AcDbSpline* spline = nullptr;
    // The typed open fails for an object of another class, so opening is itself the test.
    if (acdbOpenObject(spline, id, AcDb::kForRead) != Acad::eOk) return false;
    spline->close();
    return true;
}

int ErrnoValue()
{
    resbuf rb{};
    // An unreadable variable or one of another type answers 0, which makes the pick loop ask
    // again.
    if (acedGetVar("ERRNO", &rb) != RTNORM) return 0;
    return rb.restype == RTSHORT ? rb.resval.rint : 0;
}

std::vector<AcApDocument*> OpenDocuments(AcApDocManager* manager)
{
    std::vector<AcApDocument*> docs;
    AcApDocumentIterator* it = manager->newAcApDocumentIterator();
    if (it == nullptr) return docs;
    for (; !it->done(); it->step()) docs.push_back(it->document());
    delete it;
    return docs;
}

// ---- tzk_spline's argument walk --------------------------------------------------------------

void PrintParamError(const char* item)
{
    acutPrintf("\nParam(%s) error!%s", item, kUsage);
}

const char* StringOf(const resbuf* rb)
{
    return rb->resval.rstring != nullptr ? rb->resval.rstring : "";
}

}  // namespace

// ---- sampling --------------------------------------------------------------------------------

double SplineSamplingStep(double length)
{
    // Short curves get a share of their length, middle ones a fixed step, long ones a smaller
    // share of at most 1. Length 10 gives k = 200 and step 0.02; length 100 gives k = 2000 and
    // step 0.05; length 1000 gives k = 20000 and step 0.5.
    const double k = std::trunc(20.0 * length);
    double step = 0.05;
    if (k < 500.0) step = std::fmin(length * 0.002, 1.0);
    else if (k > 4000.0) step = std::fmin(length * 0.0005, 1.0);
    // Takes over above length 100000, where a step of 1 would exceed the sample limit: length
    // 1000000 gets step 10.
    return std::fmax(step, length / static_cast<double>(kMaxSplineSamples));
}

std::vector<double> SplineSampleDistances(double length)
{
    std::vector<double> distances;
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(length > 0.0) || !std::isfinite(length)) return distances;
    const double step = SplineSamplingStep(length);
    // For an extremely small length the step can round to 0, and h would then never advance.
    if (!(step > 0.0)) return distances;
    // h is a running sum and collects rounding errors, so it can stop just short of length. For
    // length 10 the loop ends once no more than 1e-8 remains, and the caller adds the exact end
    // point.
    for (double h = 0.0; h < length && length - h > kEndSlack * length; h += step) {
        if (distances.size() == kMaxSplineSamples) break;
        distances.push_back(h);
    }
    return distances;
}

void ConvertSplinesBySampling(const std::vector<AcDbObjectId>& splineIds, const char* eraseFlag,
                              const char* layer, double precision, const char* mode)
{
    for (const AcDbObjectId& id : splineIds) {
        AcDbSpline* spline = nullptr;
        if (acdbOpenObject(spline, id, AcDb::kForRead) != Acad::eOk) continue;
        double endParam = 0.0;
        double length = 0.0;
        AcGePoint3d endPoint;
        std::vector<AcGePoint2d> points;
        // If the end or the length cannot be read, points stays empty and the spline is skipped
        // further down, after it has been closed.
        if (spline->getEndParam(endParam) == Acad::eOk && spline->getDistAtParam(endParam, length) == Acad::eOk &&
            spline->getEndPoint(endPoint) == Acad::eOk) {
            for (double h : SplineSampleDistances(length)) {
                AcGePoint3d pt;
                if (spline->getPointAtDist(h, pt) == Acad::eOk) points.emplace_back(pt.x, pt.y);
            }
            points.emplace_back(endPoint.x, endPoint.y);
        }
        const SourceLook source = LookOf(spline);
        // Closed before anything is stored, because EraseEntity later has to open the same object
        // for writing.
        spline->close();
        if (!HasTwoDistinctVertices(points)) continue;

        auto polyline = std::make_unique<AcDbPolyline>();
        for (const AcGePoint2d& pt : points) AddVertex(polyline.get(), pt);
        ReducePolylineVertices(polyline.get(), precision);
        ApplyLook(polyline.get(), layer, source);

        bool appended = false;
        if (IsPolylineMode(mode)) {
            appended = !AppendToModelSpace(polyline.get()).isNull();
            if (appended) polyline.release();
        } else {
            // appended becomes true only if every piece was stored, so a partly stored result does
            // not cost the source spline.
            StorePieces(std::move(polyline), appended,
                        [](AcDbEntity* piece) { return !AppendToModelSpace(piece).isNull(); });
        }
        if (appended && IsEraseFlag(eraseFlag)) EraseEntity(id);
    }
}

void ConvertCurvesInSet(const ads_name ss, int arcCount, double precision, const char* layer,
                        const char* eraseFlag, const char* mode)
{
    Adesk::Int32 length = 0;
    if (acedSSLength(ss, &length) != RTNORM) length = 0;
    if (length <= 0) return;

    // Ids are gathered and each entity closed before any conversion starts, so the converters can
    // open them again and the set is not walked while the drawing changes. Other entity types are
    // ignored.
    std::vector<AcDbObjectId> splines;
    std::vector<AcDbObjectId> ellipses;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        if (AcDbSpline::cast(entity) != nullptr) splines.push_back(id);
        else if (AcDbEllipse::cast(entity) != nullptr) ellipses.push_back(id);
        entity->close();
    }
    // precision matters only to the splines and arcCount only to the ellipses.
    ConvertSplinesBySampling(splines, eraseFlag, layer, precision, mode);
    ConvertEllipsesToPolylines(ellipses, eraseFlag, layer, arcCount, mode);
}

// ---- the R12 round trip ----------------------------------------------------------------------

void OpenDxfInAppContext(void* data)
{
    auto* job = static_cast<CConvertJob*>(data);
    AcApDocManager* manager = acDocManagerPtr();
    // Every early return leaves job->copy null, which ConvertDxfSplines passes on and
    // Convert3dPolylines answers with false.
    if (job == nullptr || manager == nullptr) return;
    AcApDocument* before = manager->curDocument();
    if (!manager->isApplicationContext()) return;
    // Noted before opening, so that a document which opens without becoming current can be told
    // from those the user already had.
    const std::vector<AcApDocument*> openBefore = OpenDocuments(manager);
    if (manager->appContextOpenDocument(job->dxfPath) != Acad::eOk) return;
    AcApDocument* opened = manager->curDocument();
    if (opened == before) {
        // Opened but not current: it is of no use, and nobody else knows of it.
        for (AcApDocument* doc : OpenDocuments(manager))
            if (std::find(openBefore.begin(), openBefore.end(), doc) == openBefore.end()) manager->closeDocument(doc);
        return;
    }
    {
        CDocLock lock;
        // The copy is a database of its own and must be made before the document is closed, since
        // the document's database goes with it. Convert3dPolylines later deletes the copy.
        if (AcDbDatabase* db = opened->database()) db->wblock(job->copy);
    }
    manager->closeDocument(opened);
}

bool ConvertDxfSplines(const char* dxfPath, double precision, const char* layer, const char* mode)
{
    CConvertJob job;
    job.dxfPath = dxfPath != nullptr ? dxfPath : "";
    job.precision = precision;
    job.layer = layer;
    job.mode = mode != nullptr ? mode : "P";
    // job lives on this stack frame and its copy is read on the next line, so this relies on the
    // callback having finished when the call returns. Without a manager copy stays null.
    if (AcApDocManager* manager = acDocManagerPtr()) manager->executeInApplicationContext(OpenDxfInAppContext, &job);
    return Convert3dPolylines(job.copy, job.precision, job.layer, job.mode);
}

bool Convert3dPolylines(AcDbDatabase* db, double precision, const char* layer, const char* mode)
{
    if (db == nullptr) return false;
    // Frees db on every return below. The iterator, record and table belong to it, so each path
    // has to release them before returning.
    std::unique_ptr<AcDbDatabase> owned(db);

    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
        acutPrintf("\n Something Error!");
        return false;
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    AcDbBlockTableRecordIterator* iter = nullptr;
    if (table->getAt("*Model_Space", modelSpace, AcDb::kForRead) != Acad::eOk || modelSpace == nullptr ||
        modelSpace->newIterator(iter) != Acad::eOk || iter == nullptr) {
        // The record may have been opened even though the iterator could not be made.
        if (modelSpace != nullptr) modelSpace->close();
        table->close();
        acutPrintf("\n Something Error!");
        return false;
    }

    int stored = 0;
    bool failed = false;
    for (iter->start(); !iter->done() && !failed; iter->step()) {
        AcDbEntity* entity = nullptr;
        if (iter->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
        const AcDb3dPolyline* polyline3d = AcDb3dPolyline::cast(entity);
        if (polyline3d == nullptr) {
            entity->close();
            continue;
        }
        const std::vector<AcGePoint2d> points = VertexPointsOf(polyline3d);
        const SourceLook source = LookOf(entity);
        // Points and look are copies by now, so the entity can be closed before the working
        // database is written to.
        entity->close();
        if (!HasTwoDistinctVertices(points)) continue;

        switch (StoreInWorkingDatabase(SmoothedPolyline(points, precision), layer, source, mode)) {
        case StoreResult::Stored: ++stored; break;
        case StoreResult::NothingStored: break;
        case StoreResult::NoModelSpace:
            acutPrintf("\nCan't open the object\n, Convert failed!");
            // Ends the loop through its condition, so the iterator and both table objects are
            // still released below. The result is false even if earlier polylines were stored.
            failed = true;
            break;
        }
    }
    delete iter;
    modelSpace->close();
    table->close();
    if (failed) return false;
    // Also the outcome for a drawing without 3-D polylines; answering false keeps the caller from
    // erasing its source.
    if (stored == 0) {
        acutPrintf("\n Something Error!");
        return false;
    }
    return true;
}

// ---- entries ---------------------------------------------------------------------------------

void CmdConvertSpline()
{
    char answer[133] = "Yes";
    acedInitGet(0, "Yes No");
    acedGetKword("\nDo you Erase Original Ellipse?[Yes(Y)/No(N)](Yes)", answer, sizeof answer);
    // Pressing Enter leaves an empty answer, which takes the default shown in the prompt.
    if (answer[0] == '\0') std::strcpy(answer, "Yes");
    acutPrintf(" Erase = %s ", answer);
    const bool erase = CString(answer).CompareNoCase("Yes") == 0;

    CDocLock lock;
    for (;;) {
        // Set again on each round, because these input settings apply only to the next prompt.
        acedInitGet(4, "Setup PLine Point");
        ads_name picked = {0, 0};
        ads_point pickPoint = {0.0, 0.0, 0.0};
        const int rc = acedEntSel("\n[Please Select a spline :] ", picked, pickPoint);
        if (rc == RTCAN) break;
        if (rc != RTNORM) {
            // Failures other than a cancel are told apart by ERRNO: 52 ends the command, any other
            // value asks for another pick.
            if (ErrnoValue() == 52) break;
            continue;
        }
        AcDbObjectId id;
        if (acdbGetObjectId(id, picked) != Acad::eOk || !IsSpline(id)) {
            acutPrintf("You select object isn't a spline, Convert cancel");
            continue;
        }
        // A failed conversion ends the command, whereas a pick of the wrong type only asks again.
        if (!ConvertPickedSpline(id, erase)) break;
    }
}

void LispSpline(const resbuf* args)
{
    // The items are read strictly by position, and the first one missing or of the wrong type is
    // named in the message before anything is converted. The selection set is not freed here.
    const resbuf* rb = args;
    if (rb == nullptr || rb->restype != RTPICKS) {
        PrintParamError("ads_name");
        return;
    }
    const ads_name ss = {rb->resval.rlname[0], rb->resval.rlname[1]};

    rb = rb->rbnext;
    if (rb == nullptr || (rb->restype != RTSHORT && rb->restype != RTLONG)) {
        PrintParamError("arcnums");
        return;
    }
    // Lisp integers can arrive as short or long, and each type uses a different member of the
    // union.
    const int arcCount = rb->restype == RTSHORT ? rb->resval.rint : static_cast<int>(rb->resval.rlong);
    if (arcCount > kMaxArcCount) {
        PrintParamError("arcnums");
        return;
    }

    rb = rb->rbnext;
    double precision = 0.0;
    if (!ReadFiniteNumberItem(rb, precision)) {
        PrintParamError("precision");
        return;
    }

    rb = rb->rbnext;
    if (rb == nullptr || rb->restype != RTSTR) {
        PrintParamError("LayerName");
        return;
    }
    // layer, and likewise eraseFlag and mode, points into the argument list rather than to a copy,
    // so it is valid only as long as args is.
    const char* layer = StringOf(rb);

    rb = rb->rbnext;
    if (rb == nullptr || rb->restype != RTSTR) {
        PrintParamError("EraseFlag");
        return;
    }
    const char* eraseFlag = StringOf(rb);

    rb = rb->rbnext;
    // The mode is optional: a missing or non-string item means one polyline without an error,
    // while an empty string selects separate pieces.
    const char* mode = rb != nullptr && rb->restype == RTSTR ? StringOf(rb) : "P";

    ConvertCurvesInSet(ss, arcCount, precision, layer, eraseFlag, mode);
}

// Entities: common properties, extents, curves and the entity classes the module reads and
// builds. Setters need the object open for write, getters open for read (strict host).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dbobject.h"
#include "host/geometry.h"

namespace AcDb {
enum Intersect : int { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
enum Poly2dType : int { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
enum Poly3dType : int { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex2dType : int { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
enum Vertex3dType : int { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
enum BoolOperType : int { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
enum TextHorzMode : int { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode : int { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
constexpr Adesk::UInt16 kColorByBlock = 0;
constexpr Adesk::UInt16 kColorByLayer = 256;
}  // namespace AcDb

// Scale factors of a block reference (the geometry library has no such type of its own here).
class AcGeScale3d {
public:
    AcGeScale3d() = default;
    explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    double operator[](unsigned i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
    bool operator==(const AcGeScale3d&) const = default;
    double sx = 1.0, sy = 1.0, sz = 1.0;
};

// An ACI colour: 0 BYBLOCK, 1..255, 256 BYLAYER.
class AcCmColor {
public:
    AcCmColor() = default;
    Adesk::UInt16 colorIndex() const { return mIndex; }
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 index) {
        if (index > 256) return Acad::eInvalidInput;
        mIndex = index;
        return Acad::eOk;
    }
    bool isByLayer() const { return mIndex == AcDb::kColorByLayer; }
    bool isByBlock() const { return mIndex == AcDb::kColorByBlock; }
    void setByLayer() { mIndex = AcDb::kColorByLayer; }
    void setByBlock() { mIndex = AcDb::kColorByBlock; }
    bool operator==(const AcCmColor&) const = default;

private:
    Adesk::UInt16 mIndex = AcDb::kColorByLayer;
};

// An axis-aligned box. A new one is empty (min above max) until a point is added.
class CADHOST_API AcDbExtents {
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max);
    AcGePoint3d minPoint() const { return mMin; }
    AcGePoint3d maxPoint() const { return mMax; }
    // eInvalidExtents (nothing changed) when min is above max in any coordinate.
    Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
    void addPoint(const AcGePoint3d& pt);
    void addExt(const AcDbExtents& other);  // an empty box adds nothing
    void expandBy(const AcGeVector3d& vec);
    bool isEmpty() const;
    // The box of the eight transformed corners.
    void transformBy(const AcGeMatrix3d& mat);

private:
    AcGePoint3d mMin, mMax;
};

class CADHOST_API AcDbEntity : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);

public:
    ~AcDbEntity() override;

    AcDbObjectId blockId() const { return ownerId(); }

    // New copy of the layer name; the caller frees it with acutDelString.
    char* layer() const;
    std::string layerName() const;
    AcDbObjectId layerId() const;
    // Layer names are compared without regard to case; an unknown name answers eKeyNotFound
    // and changes nothing. An entity in no database looks the name up in the working database.
    Acad::ErrorStatus setLayer(const char* newVal, bool doSubents = true, bool allowHiddenLayer = false);
    Acad::ErrorStatus setLayer(AcDbObjectId newVal, bool doSubents = true, bool allowHiddenLayer = false);

    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    Adesk::UInt16 colorIndex() const;
    // 0 BYBLOCK .. 256 BYLAYER; above 256 answers eInvalidInput.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, bool doSubents = true);

    // New copy of the linetype name; the caller frees it with acutDelString.
    char* linetype() const;
    std::string linetypeName() const;
    AcDbObjectId linetypeId() const;
    Acad::ErrorStatus setLinetype(const char* newVal, bool doSubents = true);
    Acad::ErrorStatus setLinetype(AcDbObjectId newVal, bool doSubents = true);
    double linetypeScale() const;
    Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);

    // Layer, colour, linetype and linetype scale of another entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* pEntity, bool doSubents = true);
    // The current layer, BYLAYER colour and linetype of a database (the working one if null).
    void setDatabaseDefaults(AcDbDatabase* db = nullptr);

    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // Points where this entity meets another one. Bounded unless the mode extends this
    // entity, the other one or both (lines, rays and arcs extend; closed curves do not). A
    // point where two segments of a polyline meet, or a tangent touch, is reported once;
    // coincident or overlapping curves report no point. Points come in increasing parameter
    // along this entity. Computed in the XY plane of the first operand (z from this entity).
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* pEnt, AcDb::Intersect intType,
                                            AcGePoint3dArray& points, Adesk::LongPtr thisGsMarker = 0,
                                            Adesk::LongPtr otherGsMarker = 0) const;
    // The same after projecting both entities onto a plane; points are on that plane.
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* pEnt, AcDb::Intersect intType,
                                            const AcGePlane& projPlane, AcGePoint3dArray& points,
                                            Adesk::LongPtr thisGsMarker = 0,
                                            Adesk::LongPtr otherGsMarker = 0) const;
    // Simpler entities (new, in no database, the caller's) whose union is this one.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    // The stand-in has no display; drawing only counts (cadhost::drawCount()).
    Acad::ErrorStatus draw();

protected:
    AcDbEntity();
    AcDbEntity(const AcDbEntity& other);
    void subAddedToDatabase(AcDbDatabase* db) override;

private:
    AcDbObjectId mLayerId;     // null until set or appended
    AcDbObjectId mLinetypeId;  // null means BYLAYER until appended
    AcCmColor mColor;
    double mLinetypeScale = 1.0;
};

class CADHOST_API AcDbCurve : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbCurve);

public:
    virtual bool isClosed() const;
    virtual bool isPeriodic() const;
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    // eInvalidInput for a parameter outside the curve's range or a point not on the curve
    // (global tolerance).
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPnt, AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    // Area enclosed by the curve closed with its chord, always non-negative.
    virtual Acad::ErrorStatus getArea(double& area) const;
    // Appends new curves (in no database, the caller's) at offsetDist to the left of travel seen
    // from the normal; built for AcDbPolyline, other curves answer eNotApplicable.
    virtual Acad::ErrorStatus getOffsetCurves(double offsetDist, AcDbVoidPtrArray& offsetCurves) const;

protected:
    AcDbCurve() = default;
    AcDbCurve(const AcDbCurve&) = default;
};

class CADHOST_API AcDbLine : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbLine);

public:
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);
    AcGePoint3d startPoint() const;
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& pt);
    AcGePoint3d endPoint() const;
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& pt);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mStart, mEnd;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
};

// Angles are counter-clockwise about the normal, measured from the normal's X direction.
class CADHOST_API AcDbArc : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbArc);

public:
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    double startAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const;
    Acad::ErrorStatus setEndAngle(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mCenter;
    double mRadius = 1.0;
    double mStart = 0.0, mEnd = 0.0;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
};

// A circle of radius 0 behaves as a point (its extents, intersections and distances).
class CADHOST_API AcDbCircle : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);

public:
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double diameter() const { return 2.0 * radius(); }
    double circumference() const;
    AcRxObject* clone() const override;

private:
    AcGePoint3d mCenter;
    double mRadius = 1.0;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
};

// Lightweight polyline. Vertex k is parameter k; inside an arc segment the parameter grows in
// proportion to the swept angle, inside a line in proportion to the length.
class CADHOST_API AcDbPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline);

public:
    enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };

    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int num);

    unsigned int numVerts() const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;  // in WCS, z = elevation
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    // Segment i runs from vertex i to vertex i + 1 (to vertex 0 after the last when closed).
    // kPoint for a polyline of one vertex and for the last vertex of an open polyline, kEmpty
    // with no vertex or an index past the end.
    SegType segType(unsigned int index) const;
    SegType getSegType(unsigned int index) const { return segType(index); }
    Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg2d& ln) const;
    Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg3d& ln) const;
    // The arc runs from the segment's start vertex to its end vertex; in 3-D a negative bulge
    // gives the normal (0,0,-1).
    Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc2d& arc) const;
    Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const;
    bool onSegAt(unsigned int index, const AcGePoint2d& pt2d, double& param) const;

    void setClosed(bool closed);
    bool isClosed() const override;
    void setPlinegen(bool plinegen);
    bool hasPlinegen() const;
    double elevation() const;
    void setElevation(double elevation);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcGeVector3d normal() const;
    void setNormal(const AcGeVector3d& normal);
    // eOk with the width when every start and end width is the same, else eNotApplicable.
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);
    bool isOnlyLines() const;

    // index >= numVerts() appends. A negative width takes the polyline's constant width (0
    // when it has none).
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0,
                                  Adesk::Int32 vertexIdentifier = 0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    // Moves a vertex; its bulge and widths stay.
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    void reset(bool reuse, unsigned int numVerts);

    // Takes over an old-style 2-D polyline (simple vertices only). With transferId the new
    // polyline takes the old one's place (id, handle, owner) in the database and the old one
    // is deleted; pPline is then set to null.
    Acad::ErrorStatus convertFrom(AcDbEntity*& pPline, bool transferId = true);

    AcRxObject* clone() const override;

    struct Vertex {
        AcGePoint2d pt;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };

private:
    std::vector<Vertex> mVerts;
    bool mClosed = false;
    bool mPlinegen = false;
    double mElevation = 0.0;
    double mThickness = 0.0;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

class CADHOST_API AcDbPoint : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbPoint);

public:
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& position);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double ecsRotation() const;
    Acad::ErrorStatus setEcsRotation(double rotation);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mPosition;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
    double mRotation = 0.0;
};

// Parameter p gives center + majorAxis cos p + minorAxis sin p; the start and end angles are
// the true angles from the major axis, the parameters those of DXF groups 41 and 42.
class CADHOST_API AcDbEllipse : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbEllipse);

public:
    AcDbEllipse() = default;
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startAngle = 0.0, double endAngle = AcGe::kTwoPi);
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                          double endAngle = AcGe::kTwoPi);
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    AcGeVector3d normal() const;
    AcGeVector3d majorAxis() const;
    AcGeVector3d minorAxis() const;
    double radiusRatio() const;
    Acad::ErrorStatus setRadiusRatio(double ratio);
    double startAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const;
    Acad::ErrorStatus setEndAngle(double angle);
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;
    // The parameters of DXF groups 41 and 42.
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    bool isNull() const;
    AcRxObject* clone() const override;

private:
    AcGePoint3d mCenter;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    AcGeVector3d mMajor{1.0, 0.0, 0.0};
    double mRatio = 1.0;
    double mStartParam = 0.0;
    double mEndParam = AcGe::kTwoPi;
};

namespace cadhost {
class SmoothCurve;
struct SplineCurveOf;
}

// NURBS curve evaluated by de Boor; a spline given only by fit points is interpolated
// (cubic, chord-length parameters) to obtain its control points.
class CADHOST_API AcDbSpline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbSpline);

public:
    AcDbSpline() = default;
    AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
               const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol = 0.0,
               double knotTol = 0.0);
    explicit AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);

    Acad::ErrorStatus getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                   AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                   AcGeDoubleArray& weights, double& controlPtTol, double& knotTol) const;
    Acad::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                   const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                                   const AcGeDoubleArray& weights, double controlPtTol = 0.0,
                                   double knotTol = 0.0);
    Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
    Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                 bool& tangentsExist, AcGeVector3d& startTangent,
                                 AcGeVector3d& endTangent) const;
    bool hasFitData() const;
    int degree() const;
    bool isRational() const;
    int numControlPoints() const;
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    int numFitPoints() const;
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    double weightAt(int index) const;
    int numKnots() const;
    // DXF group 70: 1 closed, 2 periodic, 4 rational, 8 planar, 16 linear.
    Adesk::Int16 flags() const;
    void setFlags(Adesk::Int16 flags);
    AcGeVector3d normal() const;
    void setNormal(const AcGeVector3d& normal);
    bool isClosed() const override;
    bool isPeriodic() const override;
    AcRxObject* clone() const override;

private:
    void interpolateFitPoints();
    int mDegree = 3;
    Adesk::Int16 mFlags = 8;
    AcGePoint3dArray mControl;
    AcGeDoubleArray mKnots;
    AcGeDoubleArray mWeights;
    AcGePoint3dArray mFit;
    AcGeVector3d mStartTangent, mEndTangent;
    double mFitTol = 0.0;
    double mControlTol = 1e-10;
    double mKnotTol = 1e-10;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
    // The evaluated curve, made by the first query after a change and dropped by every change.
    // It is never altered once made, so copies share it.
    friend struct cadhost::SplineCurveOf;
    void dropCurve();
    mutable std::shared_ptr<const cadhost::SmoothCurve> mCurve;
    mutable bool mCurveMade = false;
};

// Iterates the vertices of an old-style polyline (or the attributes of a block reference).
class CADHOST_API AcDbObjectIterator {
public:
    explicit AcDbObjectIterator(std::vector<AcDbEntity*> items);
    virtual ~AcDbObjectIterator() = default;
    void start(bool atEnd = false);
    bool done() const;
    void step(bool backwards = false, bool skipErasedEntities = true);
    // The vertex object itself (not opened); its id when the polyline is in a database.
    AcDbEntity* entity();
    AcDbObjectId objectId();

private:
    std::vector<AcDbEntity*> mItems;
    long mPos = 0;
};

class CADHOST_API AcDb2dVertex : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);

public:
    AcDb2dVertex() = default;
    AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                 double endWidth = 0.0, double tangent = 0.0, Adesk::Int32 vertexIdentifier = 0);
    AcDb::Vertex2dType vertexType() const;
    Acad::ErrorStatus setVertexType(AcDb::Vertex2dType type);
    AcGePoint3d position() const;  // in the polyline's coordinate system, z = elevation
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const;
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const;
    Acad::ErrorStatus setStartWidth(double width);
    double endWidth() const;
    Acad::ErrorStatus setEndWidth(double width);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mPosition;
    double mBulge = 0.0, mStartWidth = 0.0, mEndWidth = 0.0;
    AcDb::Vertex2dType mType = AcDb::k2dVertex;
};

class CADHOST_API AcDb3dPolylineVertex : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);

public:
    AcDb3dPolylineVertex() = default;
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position);
    AcDb::Vertex3dType vertexType() const;
    Acad::ErrorStatus setVertexType(AcDb::Vertex3dType type);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mPosition;
    AcDb::Vertex3dType mType = AcDb::k3dSimpleVertex;
};

// Old-style polylines own their vertices: outside a database as objects of their own, inside
// one as objects of that database owned by the polyline (added and erased with it).
class CADHOST_API AcDb2dPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);

public:
    AcDb2dPolyline() = default;
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                   bool closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                   const AcGeDoubleArray* bulges = nullptr);
    ~AcDb2dPolyline() override;

    AcDb::Poly2dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    bool isClosed() const override;
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double defaultStartWidth() const;
    double defaultEndWidth() const;
    Acad::ErrorStatus setDefaultStartWidth(double width);
    Acad::ErrorStatus setDefaultEndWidth(double width);
    // Takes the vertex over; outId is its id once the polyline is in a database.
    Acad::ErrorStatus appendVertex(AcDbObjectId& outId, AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    // A new iterator over the vertices, skipping erased ones; the caller deletes it.
    AcDbObjectIterator* vertexIterator() const;
    int numVerts() const;
    AcGePoint3d vertexPosition(AcDb2dVertex* vertex) const;  // in WCS
    AcRxObject* clone() const override;

protected:
    AcDb2dPolyline(const AcDb2dPolyline& other);
    void subAddedToDatabase(AcDbDatabase* db) override;
    void subErased(bool erasing) override;

private:
    friend class AcDbPolyline;
    friend struct cadhost::ObjectSlot;  // the undo journal keeps the vertices by pointer
    std::vector<AcDb2dVertex*> mVertices;
    AcDb::Poly2dType mType = AcDb::k2dSimplePoly;
    bool mClosed = false;
    double mElevation = 0.0;
    double mDefStart = 0.0, mDefEnd = 0.0;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

class CADHOST_API AcDb3dPolyline : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);

public:
    AcDb3dPolyline() = default;
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    ~AcDb3dPolyline() override;

    AcDb::Poly3dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly3dType type);
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    bool isClosed() const override;
    Acad::ErrorStatus appendVertex(AcDbObjectId& outId, AcDb3dPolylineVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;
    int numVerts() const;
    AcRxObject* clone() const override;

protected:
    AcDb3dPolyline(const AcDb3dPolyline& other);
    void subAddedToDatabase(AcDbDatabase* db) override;
    void subErased(bool erasing) override;

private:
    friend struct cadhost::ObjectSlot;  // the undo journal keeps the vertices by pointer
    std::vector<AcDb3dPolylineVertex*> mVertices;
    AcDb::Poly3dType mType = AcDb::k3dSimplePoly;
    bool mClosed = false;
};

class CADHOST_API AcDbText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbText);

public:
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0.0, double rotation = 0.0);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGePoint3d alignmentPoint() const;
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    double height() const;
    Acad::ErrorStatus setHeight(double height);
    double rotation() const;
    Acad::ErrorStatus setRotation(double rotation);
    double widthFactor() const;
    Acad::ErrorStatus setWidthFactor(double factor);
    double oblique() const;
    Acad::ErrorStatus setOblique(double angle);
    AcDb::TextHorzMode horizontalMode() const;
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const;
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
    // New copy; the caller frees it with acutDelString.
    char* textString() const;
    const char* textStringConst() const;
    Acad::ErrorStatus setTextString(const char* text);
    // Text style by name (the stand-in keeps no style table; "Standard" by default).
    const std::string& styleName() const;
    Acad::ErrorStatus setStyleName(const std::string& name);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mPosition, mAlignment;
    double mHeight = 0.2, mRotation = 0.0, mWidthFactor = 1.0, mOblique = 0.0;
    AcDb::TextHorzMode mHorz = AcDb::kTextLeft;
    AcDb::TextVertMode mVert = AcDb::kTextBase;
    std::string mText;
    std::string mStyle = "Standard";
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

class CADHOST_API AcDbMText : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbMText);

public:
    AcDbMText() = default;
    AcGePoint3d location() const;
    Acad::ErrorStatus setLocation(const AcGePoint3d& location);
    // New copy; the caller frees it with acutDelString.
    char* contents() const;
    const std::string& contentsString() const;
    Acad::ErrorStatus setContents(const char* text);
    double textHeight() const;
    Acad::ErrorStatus setTextHeight(double height);
    double width() const;
    Acad::ErrorStatus setWidth(double width);
    double rotation() const;
    Acad::ErrorStatus setRotation(double rotation);
    // DXF group 71: 1 top left .. 9 bottom right.
    int attachment() const;
    Acad::ErrorStatus setAttachment(int attachment);
    const std::string& styleName() const;
    Acad::ErrorStatus setStyleName(const std::string& name);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // The corners of its extents box, in WCS: top-left, top-right, bottom-left, bottom-right
    // (replacing what the array held).
    void getBoundingPoints(AcGePoint3dArray& points) const;
    AcRxObject* clone() const override;

private:
    AcGePoint3d mLocation;
    std::string mContents;
    std::string mStyle = "Standard";
    double mHeight = 0.2, mWidth = 0.0, mRotation = 0.0;
    int mAttachment = 1;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

class CADHOST_API AcDbBlockReference : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);

public:
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRec);
    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeScale3d scaleFactors() const;
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    double rotation() const;
    Acad::ErrorStatus setRotation(double rotation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // Block coordinates to world: base point to position, scaled, rotated.
    AcGeMatrix3d blockTransform() const;
    // Extents of the block's entities placed by the reference.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    AcRxObject* clone() const override;

private:
    AcDbObjectId mBlock;
    AcGePoint3d mPosition;
    AcGeScale3d mScale;
    double mRotation = 0.0;
    AcGeVector3d mNormal{0.0, 0.0, 1.0};
};

// One-sided infinite line.
class CADHOST_API AcDbRay : public AcDbCurve {
public:
    ACRX_DECLARE_MEMBERS(AcDbRay);

public:
    AcDbRay() = default;
    AcGePoint3d basePoint() const;
    void setBasePoint(const AcGePoint3d& pt);
    AcGeVector3d unitDir() const;
    void setUnitDir(const AcGeVector3d& dir);  // normalised
    AcGePoint3d secondPoint() const;
    void setSecondPoint(const AcGePoint3d& pt);
    AcRxObject* clone() const override;

private:
    AcGePoint3d mBase;
    AcGeVector3d mDir{1.0, 0.0, 0.0};
};

// A planar area bounded by closed loops of lines and arcs (kept exact, never flattened).
class CADHOST_API AcDbRegion : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbRegion);

public:
    AcDbRegion() = default;
    // One region per closed curve of the input (closed polylines, circles, closed ellipses
    // approximated); the regions are new and the caller's.
    static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions);
    Acad::ErrorStatus getArea(double& area) const;
    Acad::ErrorStatus getPerimeter(double& perimeter) const;
    // Combines the other region into this one; the other region is left empty.
    Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDbRegion* otherRegion);
    bool isNull() const;
    AcGeVector3d normal() const;
    AcRxObject* clone() const override;

    // One boundary loop: bulge polyline vertices in the XY plane, counter-clockwise for an
    // outer loop, clockwise for a hole.
    struct Loop {
        std::vector<AcDbPolyline::Vertex> verts;
    };
    const std::vector<Loop>& loops() const;
    Acad::ErrorStatus setLoops(const std::vector<Loop>& loops);

private:
    std::vector<Loop> mLoops;
};

// A named, ordered set of entities (and of other groups).
class CADHOST_API AcDbGroup : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbGroup);

public:
    explicit AcDbGroup(const char* grpDesc = nullptr, bool selectable = true);
    const char* description() const;
    Acad::ErrorStatus setDescription(const char* grpDesc);
    const std::string& name() const;
    Acad::ErrorStatus setName(const char* name);
    bool isSelectable() const;
    Acad::ErrorStatus setSelectable(bool selectable);
    Acad::ErrorStatus append(AcDbObjectId id);
    Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
    Acad::ErrorStatus remove(AcDbObjectId id);
    Adesk::UInt32 numEntities() const;
    // Member ids in the group's order; answers their count.
    Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;
    bool has(const AcDbEntity* entity) const;
    AcRxObject* clone() const override;

private:
    std::string mName, mDescription;
    bool mSelectable = true;
    std::vector<AcDbObjectId> mMembers;
};

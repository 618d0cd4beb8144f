#pragma once

// CLink: one wire inside a module, from an output (its source) to an input
// (its target). Every call between components passes a link; the link
// guards against feedback by counting how deeply calls nest through it
// (FeedbackLimits.h), marks itself and its module when the depth reaches the
// limit and stops passing calls on beyond the extra allowance. It also
// carries bend points, its order index at each end and a mouse-capture mark.
//
// Links belong to their module's contents; connectors keep them in their
// ordered lists. Delete() frees a link; links take their memory from a
// pool of their own (BlockPool.h), as connectors do.

#include "model/BlockPool.h"
#include "model/InstTypes.h"
#include "model/LinkPoints.h"
#include "model/RelayTable.h"

#include <memory>

class CLink : public CPooledObject<CLink> {
public:
    enum Flags : BYTE {
        lfDetachedFromInput = 0x01,
        lfDetachedFromOutput = 0x02,
        lfTriggerLimit = 0x04,
        lfCapture = 0x08,
        lfValueLimit = 0x10,
        lfStraight = 0x20,
    };
    static constexpr BYTE kLimitFlags = lfTriggerLimit | lfValueLimit;
    // The bend point that stands for the straight flag in a record.
    static constexpr short kStraightMark = -999;
    // Bend points outside 0..kMaxCoordinate in a 16-bit record are dropped.
    static constexpr short kMaxCoordinate = 1020;

    explicit CLink(CInstCustom* module);
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    // ---- Attachment ------------------------------------------------------------
    void SetFrom(CConnectorOut* source);
    void SetTo(CConnectorIn* target);
    void Detach(bool notify);
    void DetachInput();
    void DetachOutput();
    void Reattach();
    void ReattachInput();
    void ReattachOutput();
    // Leaves both connectors (where still listed) and the module, then frees the link.
    void Delete();
    void DeletePoints();

    // ---- Queries ---------------------------------------------------------------
    DWORD GetColour(float intensity);
    int GetInputIndex();
    int GetSourceType();
    int GetOutputPinNumber();
    bool TouchesExcludedModule();
    void SetOverflowFlag(bool set, bool valueFlag);

    CInstCustom* GetModule() const { return m_module; }
    CConnectorOut* GetSource() const { return m_source; }
    CConnectorIn* GetTarget() const { return m_target; }
    BYTE GetFlags() const { return m_flags; }
    bool IsStraight() const { return (m_flags & lfStraight) != 0; }
    void SetStraight(bool straight);
    // Order indexes: the link's position among the links of its source and
    // of its target. Records keep their low bytes (LinkRecord.cpp).
    int GetSourceOrder() const { return m_sourceOrder; }
    int GetTargetOrder() const { return m_targetOrder; }
    void SetSourceOrder(int order) { m_sourceOrder = order; }
    void SetTargetOrder(int order) { m_targetOrder = order; }
    CLinkPoints* GetPoints() const { return m_points.get(); }
    // The bend-point list, made when missing.
    CLinkPoints& EnsurePoints();

    // ---- Drawing (LinkDrawing.cpp) ---------------------------------------------------
    // The wire from the source to the target (or, while dragging, to the
    // drag point in pixels) at the zoom, with its arrowhead and order marks.
    // Intensity emphasises the source's colour.
    void DrawWire(Gdiplus::Graphics& g, float zoom, bool dragging, float dragX, float dragY, float intensity);

    // ---- Persistence -------------------------------------------------------------
    void Save(CArchive& ar) { Save(ar, m_sourceOrder, m_targetOrder); }
    // The record with the given order indexes, as the contents writer numbers them.
    void Save(CArchive& ar, int sourceOrder, int targetOrder);
    void Load(CArchive& ar, WORD version);

    // ---- Guarded relays ------------------------------------------------------------
    bool GetBoolean(int id);
    int GetInt(int id);
    float GetFloat(int id);
    CString GetString(int id);
    IntArray* GetIntArray(int id);
    FloatArray* GetFloatArray(int id);
    StringArray* GetStringArray(int id);
    void Trigger(int id);

    // ---- Relays (RelayOperations.inc): R2L to the source, L2R to the target;
    // without that connector the neutral answer ----------------------------------------
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(link, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_DECLARE(link, result, name, QM_RELAY_CONNECTOR_PARAMS(__VA_ARGS__))
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Special relays (LinkRelays.cpp) --------------------------------------------
    // The capture mark: set before the source hears of the capture, cleared
    // before it hears of the release.
    void SetCapture(int id);
    void ReleaseCapture(int id);
    // Kinds 2 (end of a press) and 4 (move) pass only while the link holds
    // the capture; kind 0 (press) clears the capture first.
    void MouseEvent(int id, CViewMouseEvent& event);
    // End-point walks: each link passes one walk (its id) once.
    void GetPolyStreamEndPointsR2L(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPointsR2L(const CString& name, int id, PolyStreamEndPointSet& set);
    void GetPolyStreamEndPointsL2R(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPointsL2R(const CString& name, int id, PolyStreamEndPointSet& set);
    void SendTimedEvent(CTimedEventBase* event);

private:
    // The module's contents keep the link's place in their list here.
    friend class CModuleContents;

    ~CLink();
    // Both connectors' link-change calls, source first.
    void NotifyEnds();
    // Sets or clears one limit flag and keeps the module's error mark in step.
    void SetLimitFlag(BYTE flag, bool reached);
    template <class T, class Pull>
    T GuardValue(Pull pull);
    template <class T, class Pull>
    T* GuardList(Pull pull);

    CInstCustom* m_module; // not owned; never null for a usable link
    short m_valueDepth = 0;
    BYTE m_flags = 0;
    std::unique_ptr<CLinkPoints> m_points; // null when the link has none
    CConnectorOut* m_source = nullptr;     // borrowed
    int m_sourceOrder = 0;
    CConnectorIn* m_target = nullptr; // borrowed
    int m_targetOrder = 0;
    short m_triggerDepth = 0;
    int m_lastWalkArgument = -1;
    int m_contentsSlot = -1; // position in the module's link list; -1 while not listed
};

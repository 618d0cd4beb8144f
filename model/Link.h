#pragma once

// CLink: one wire inside a module, from an output (its source) to an input
// (its target). Every call between components passes a link; the link
// guards against feedback by counting how deeply calls nest through it
// (FeedbackLimits.h), marks itself and its module when the depth reaches the
// limit and stops passing calls on beyond the extra allowance. It also
// carries bend points, its order index at each end and a mouse-capture mark.
//
// Links belong to their module's contents; connectors keep them in their
// ordered lists. Delete() frees a link.

#include "model/InstTypes.h"
#include "model/LinkPoints.h"

#include <memory>

class CLink {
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

    // ---- Relays towards the source (R2L) ---------------------------------------------
    RectF* GetArea(int id);
    Gdiplus::StringFormat* GetStringFormat(int id);
    PointArray* GetPointArray(int id);
    Gdiplus::Color* GetColor(int id);
    Gdiplus::Pen* GetPen(int id, float scale);
    Gdiplus::Font* GetFont(int id, float scale);
    Gdiplus::Bitmap* GetBitmap(int id);
    cv::Mat* GetMat(int id);
    CMemBlock* GetMem(int id);
    BitmapArray* GetBitmapArray(int id);
    MemArray* GetMemArray(int id);
    Gdiplus::ColorMatrix* GetColorMatrix(int id);
    CInstCustom* GetInstCustom(int id);
    RectF* GetViewArea(int id);
    CInstModuleGui* GetModuleGui(int id);
    RectF* BusGetArea(const CString& name, int id);
    Gdiplus::Color* BusGetColor(const CString& name, int id);
    Gdiplus::Pen* BusGetPen(const CString& name, int id, float scale);
    Gdiplus::ColorMatrix* BusGetColorMatrix(const CString& name, int id);
    int BusGetInt(const CString& name, int id);
    float BusGetFloat(const CString& name, int id);
    CString BusGetString(const CString& name, int id);
    IntArray* BusGetIntArray(const CString& name, int id);
    FloatArray* BusGetFloatArray(const CString& name, int id);
    StringArray* BusGetStringArray(const CString& name, int id);
    void Redraw(int id);
    void RedrawArea(int id, const RectF& area);
    void PresetFloatAutomation(int parameter, float value);
    void PresetFloatAutomationRecording(int parameter, bool editing);
    void SetInOutType(int id, int type);
    void BusSetInOutType(const CString& name, int id, int type);
    void BusGetNames(int id, StringArray& names);
    void SetCapture(int id);
    void ReleaseCapture(int id);
    CWndArea* GetWndArea(int id, const RectF& area, float scale);
    void GetPolyStreamEndPointsR2L(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPointsR2L(const CString& name, int id, PolyStreamEndPointSet& set);

    // ---- Relays towards the target (L2R) ---------------------------------------------
    CHitRecord* GetMousePositionInfo(int id, const PointF& point);
    void BusTriggerId(const CString& name, int id);
    void Midi(int id, const CMidiMessage& message);
    void MidiAllNotesOff(int id);
    void GetGuiItems(int id, CGuiItemList* items);
    void GetPresetInsts(InstList& presets);
    // Kinds 2 (end of a press) and 4 (move) pass only while the link holds
    // the capture; kind 0 (press) clears the capture first.
    void MouseEvent(int id, CViewMouseEvent& event);
    void Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, const RectF* update);
    void SetVstParameter(int id, int parameter, float value);
    void SetNProgs(int count, bool clear);
    bool SetCurrentProg(int program, bool force);
    void ClearCurrentProg(bool notify);
    void SaveCurrentProg();
    void SetLock(bool lock);
    CRule* GetRule(int id);
    void ReLink(int id);
    void OffsetChange(int id, CInst* component);
    void UpdateStreamType(int id);
    void BusReLink(const CString& name, int id);
    void BusOffsetChange(const CString& name, int id, CInst* component);
    void GetWirelessOuts(int id, InstList& transmitters);
    void ViewAreaChanged(int id);
    void VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner);
    void VoiceAttack(int id, int voice, int note, float velocity, int tag);
    void VoiceUpdate(int id, int voice, int note, float velocity, int tag);
    void VoiceRelease(int id, int voice, int note, float velocity, int tag);
    int BusGetInputType(const CString& name, int id);
    bool StreamIsActive(int id);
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

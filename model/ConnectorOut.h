#pragma once

// CConnectorOut: an output. Pulls arriving over a link are answered by the
// owner's R2L operation with this output's index, converted to the type
// asked for; pushes started here go to every link in list order (mouse
// queries and events last to first).

#include "model/ConnectorBase.h"
#include "model/ConnectorStreamData.h"
#include "model/RemoveListener.h"
#include "model/TimedEventTarget.h"

#include <memory>

class CConnectorOut : public CConnectorBase, public IRemoveListener<CMonoSoundProcess>, public ITimedEventOutput {
public:
    CConnectorOut(CInst* owner, int index, short xOffset, short yOffset);
    ~CConnectorOut() override;

    bool IsInput() override { return false; }
    CString GetName() override;
    CString GetHint() override;
    int RemoveLink(CLink* link) override;
    bool IsPartOfProcess(CMonoSoundProcess* process) override;
    void Trigger(int id) override;
    int GetInt(int id) override;
    float GetFloat(int id) override;
    bool GetBoolean(int id) override;
    CString GetString(int id) override;
    IntArray* GetIntArray(int id) override;
    FloatArray* GetFloatArray(int id) override;
    StringArray* GetStringArray(int id) override;
    Gdiplus::Color* GetColor(int id) override;
    Gdiplus::Bitmap* GetBitmap(int id) override;
    int GetOffset(int id) override;

    // A sound process going away: forget it where the stream value slot uses it.
    void OnRemove(CMonoSoundProcess* process) override;

    // ---- Link order ------------------------------------------------------------
    int AddLink(CLink* link, bool renumber, bool sort);
    void SortLinks();
    int InsertLinkAt(CLink* link);
    void DetachLinks();
    void ReattachLinks();
    void OnLinksChanged();
    int GetLinkedInputType(int value);

    // ---- Pulls arriving over a link (to the owner's R2L operation) --------------
    RectF* GetArea(int id);
    Gdiplus::StringFormat* GetStringFormat(int id);
    PointArray* GetPointArray(int id);
    Gdiplus::Pen* GetPen(int id, float scale);
    Gdiplus::Font* GetFont(int id, float scale);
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
    void SetCapture(int id, CLink* link);
    void ReleaseCapture(int id);
    CWndArea* GetWndArea(int id, const RectF& area, float scale);
    void CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);

    // ---- Pushes started here (L2R over the links) --------------------------------
    CHitRecord* GetMousePositionInfo(int id, const PointF& point);
    void BusTriggerId(const CString& name, int id);
    void Midi(int id, const CMidiMessage& message);
    void MidiAllNotesOff(int id);
    void GetGuiItems(int id, CGuiItemList* items);
    void GetPresetInsts(InstList& presets);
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
    void GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set);
    void BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set);
    ITimedEventTarget* GetEventOwner() const override;
    void SendTimedEvent(CTimedEventBase* event) override;

    // ---- Stream data (ConnectorStreamData.cpp) -----------------------------------
    void AllocateOffsets(int id, int& offset);
    void Compile(int id, int stage, BYTE* code, int& position);
    void InitData(int id, CMonoSoundProcess* process);
    void InitSound(int id, CPolyInitInfo* info);
    // Bus forms: the allocation once per id, the others straight to the owner.
    void BusAllocateOffsets(const CString& name, int id, int& offset);
    void BusCompile(const CString& name, int id, int stage, BYTE* code, int& position);
    void BusInitData(const CString& name, int id, CMonoSoundProcess* process);
    void BusInitSound(const CString& name, int id, CPolyInitInfo* info);
    int BusGetOffset(const CString& name, int id);
    // Value outputs (String, Float, Int, Boolean, Value) feed stream code
    // through a 16-byte slot of four equal floats.
    bool FeedsStreamValue();
    CStreamValueSlot& EnsureStreamValueSlot();
    CStreamValueSlot* GetStreamValueSlot() const { return m_valueSlot.get(); }
    void WriteStreamValue(BYTE* dataBlock, bool poly);
    // A new value: rewrites the slot's lanes in its process's data block.
    void UpdateStreamValue(int id);

private:
    std::unique_ptr<CStreamValueSlot> m_valueSlot; // made when first needed

public:
    // Per-generation marks of the stream data (-1: none yet).
    int m_lastAllocationId = -1;
    int m_lastCompileIds[4] = {-1, -1, -1, -1};
    int m_lastOffsetId = -1;
    int m_cachedOffset = 0;
};

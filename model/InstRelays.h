#pragma once

// Relays for components that pass calls across a module boundary.
//
// TPullRelay answers the pulls (R2L_*) that arrive at its outputs by asking
// an input connector that the subclass names, with the other arguments
// unchanged; TPushRelay sends the pushes (L2R_*, T_Event) that arrive at its
// inputs on through an output connector that the subclass names. A null
// connector gives the neutral answer (false, 0, empty, null) and does
// nothing. The module uses both; the module's input port pulls and its
// output port pushes.
//
// The stream-code requests (offset allocation, code emission, sound and data
// initialisation, offsets) cross the boundary like any pull, so a stream
// chain links through modules as if they were not there; point arrays and
// matrices never cross a boundary.

#include "model/Inst.h"

template <class Base>
class TPullRelay : public Base {
public:
    using Base::Base;

    // The connector that answers a pull arriving at output index, or null.
    virtual CConnectorIn* GetPullTarget(short index, LPCSTR operation) = 0;

    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short index) override;
    void R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short index) override;
    void R2L_BusInitSound(const CString& name, int id, CPolyInitInfo* info, short index) override;
    int R2L_BusGetOffset(const CString& name, int id, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    BitmapArray* R2L_GetBitmapArray(int id, short index) override;
    MemArray* R2L_GetMemArray(int id, short index) override;
    float R2L_BusGetFloat(const CString& name, int id, short index) override;
    int R2L_BusGetInt(const CString& name, int id, short index) override;
    CString R2L_BusGetString(const CString& name, int id, short index) override;
    RectF* R2L_BusGetArea(const CString& name, int id, short index) override;
    Gdiplus::Color* R2L_BusGetColor(const CString& name, int id, short index) override;
    Gdiplus::Pen* R2L_BusGetPen(const CString& name, int id, float scale, short index) override;
    IntArray* R2L_BusGetIntArray(const CString& name, int id, short index) override;
    FloatArray* R2L_BusGetFloatArray(const CString& name, int id, short index) override;
    StringArray* R2L_BusGetStringArray(const CString& name, int id, short index) override;
    CInstCustom* R2L_GetInstCustom(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    void R2L_PresetFloatAutomation(int parameter, float value, short index) override;
    void R2L_PresetFloatAutomationRecording(int parameter, bool editing, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    void R2L_BusSetInOutType(const CString& name, int id, int type, short index) override;
    Gdiplus::ColorMatrix* R2L_GetColorMatrix(int id, short index) override;
    Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, int id, short index) override;
    void R2L_BusGetNames(int id, StringArray& names, short index) override;
    CInstModuleGui* R2L_GetModuleGui(int id, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

private:
    template <class Call>
    auto Pull(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorIn&>()));
};

template <class Base>
class TPushRelay : public Base {
public:
    using Base::Base;

    // The connector that sends on a push arriving at input index, or null.
    virtual CConnectorOut* GetPushTarget(short index, LPCSTR operation) = 0;

    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_BusTriggerId(const CString& name, int id, short index) override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void L2R_MidiAllNotesOff(int id, short index) override;
    void L2R_GetGuiItems(int id, CGuiItemList* items, short index) override;
    void L2R_GetPresetInsts(InstList& presets, short index) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_SetVstParameter(int id, int parameter, float value, short index) override;
    void L2R_SetNProgs(int count, short index, bool clear) override;
    bool L2R_SetCurrentProg(int program, short index, bool force) override;
    void L2R_ClearCurrentProg(short index, bool notify) override;
    void L2R_SaveCurrentProg(short index) override;
    void L2R_SetLock(bool lock, short index) override;
    CRule* L2R_GetRule(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void L2R_OffsetChange(int id, CInst* component, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    void L2R_BusReLink(const CString& name, int id, short index) override;
    void L2R_BusOffsetChange(const CString& name, int id, CInst* component, short index) override;
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;
    void L2R_VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner, short index) override;
    void L2R_VoiceAttack(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceUpdate(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceRelease(int id, int voice, int note, float velocity, int tag, short index) override;
    int L2R_BusGetInputType(const CString& name, int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set, short index) override;

private:
    template <class Call>
    auto Push(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorOut&>()));
};

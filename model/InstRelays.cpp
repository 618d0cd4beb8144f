#include "model/InstRelays.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <type_traits>
#include <utility>

template <class Base>
template <class Call>
auto TPullRelay<Base>::Pull(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorIn&>()))
{
    using Result = decltype(call(std::declval<CConnectorIn&>()));
    CConnectorIn* target = GetPullTarget(index, operation);
    if constexpr (std::is_void_v<Result>) {
        if (target)
            call(*target);
    } else {
        return target ? call(*target) : Result{};
    }
}

template <class Base>
template <class Call>
auto TPushRelay<Base>::Push(short index, LPCSTR operation, Call call) -> decltype(call(std::declval<CConnectorOut&>()))
{
    using Result = decltype(call(std::declval<CConnectorOut&>()));
    CConnectorOut* target = GetPushTarget(index, operation);
    if constexpr (std::is_void_v<Result>) {
        if (target)
            call(*target);
    } else {
        return target ? call(*target) : Result{};
    }
}

template <class Base>
void TPullRelay<Base>::R2L_AllocateOffsets(int id, int& offset, short index)
{
    return Pull(index, "R2L_AllocateOffsets", [&](CConnectorIn& in) { return in.AllocateOffsets(id, offset); });
}

template <class Base>
void TPullRelay<Base>::R2L_Compile(int id, int stage, BYTE* code, int& position, short index)
{
    return Pull(index, "R2L_Compile", [&](CConnectorIn& in) { return in.Compile(id, stage, code, position); });
}

template <class Base>
void TPullRelay<Base>::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    return Pull(index, "R2L_InitSound", [&](CConnectorIn& in) { return in.InitSound(id, info); });
}

template <class Base>
void TPullRelay<Base>::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    return Pull(index, "R2L_InitData", [&](CConnectorIn& in) { return in.InitData(id, process); });
}

template <class Base>
int TPullRelay<Base>::R2L_GetOffset(int id, short index)
{
    return Pull(index, "R2L_GetOffset", [&](CConnectorIn& in) { return in.GetOffset(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusAllocateOffsets(const CString& name, int id, int& offset, short index)
{
    Pull(index, "R2L_BusAllocateOffsets", [&](CConnectorIn& in) { in.BusAllocateOffsets(name, id, offset); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusCompile(const CString& name, int id, int stage, BYTE* code, int& position, short index)
{
    Pull(index, "R2L_BusCompile", [&](CConnectorIn& in) { in.BusCompile(name, id, stage, code, position); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusInitData(const CString& name, int id, CMonoSoundProcess* process, short index)
{
    Pull(index, "R2L_BusInitData", [&](CConnectorIn& in) { in.BusInitData(name, id, process); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusInitSound(const CString& name, int id, CPolyInitInfo* info, short index)
{
    Pull(index, "R2L_BusInitSound", [&](CConnectorIn& in) { in.BusInitSound(name, id, info); });
}

template <class Base>
int TPullRelay<Base>::R2L_BusGetOffset(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetOffset", [&](CConnectorIn& in) { return in.BusGetOffset(name, id); });
}

template <class Base>
void TPullRelay<Base>::R2L_SetCapture(int id, CLink* /*link*/, short index)
{
    return Pull(index, "R2L_SetCapture", [&](CConnectorIn& in) { return in.SetCapture(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_ReleaseCapture(int id, short index)
{
    return Pull(index, "R2L_ReleaseCapture", [&](CConnectorIn& in) { return in.ReleaseCapture(id); });
}

template <class Base>
bool TPullRelay<Base>::R2L_GetBoolean(int id, short index)
{
    return Pull(index, "R2L_GetBoolean", [&](CConnectorIn& in) { return in.GetBoolean(id); });
}

template <class Base>
int TPullRelay<Base>::R2L_GetInt(int id, short index)
{
    return Pull(index, "R2L_GetInt", [&](CConnectorIn& in) { return in.GetInt(id); });
}

template <class Base>
float TPullRelay<Base>::R2L_GetFloat(int id, short index)
{
    return Pull(index, "R2L_GetFloat", [&](CConnectorIn& in) { return in.GetFloat(id); });
}

template <class Base>
CString TPullRelay<Base>::R2L_GetString(int id, short index)
{
    return Pull(index, "R2L_GetString", [&](CConnectorIn& in) { return in.GetString(id); });
}

template <class Base>
RectF* TPullRelay<Base>::R2L_GetArea(int id, short index)
{
    return Pull(index, "R2L_GetArea", [&](CConnectorIn& in) { return in.GetArea(id); });
}

template <class Base>
Gdiplus::StringFormat* TPullRelay<Base>::R2L_GetStringFormat(int id, short index)
{
    return Pull(index, "R2L_GetStringFormat", [&](CConnectorIn& in) { return in.GetStringFormat(id); });
}

template <class Base>
Gdiplus::Color* TPullRelay<Base>::R2L_GetColor(int id, short index)
{
    return Pull(index, "R2L_GetColor", [&](CConnectorIn& in) { return in.GetColor(id); });
}

template <class Base>
Gdiplus::Pen* TPullRelay<Base>::R2L_GetPen(int id, float scale, short index)
{
    return Pull(index, "R2L_GetPen", [&](CConnectorIn& in) { return in.GetPen(id, scale); });
}

template <class Base>
Gdiplus::Font* TPullRelay<Base>::R2L_GetFont(int id, float scale, short index)
{
    return Pull(index, "R2L_GetFont", [&](CConnectorIn& in) { return in.GetFont(id, scale); });
}

template <class Base>
Gdiplus::Bitmap* TPullRelay<Base>::R2L_GetBitmap(int id, short index)
{
    return Pull(index, "R2L_GetBitmap", [&](CConnectorIn& in) { return in.GetBitmap(id); });
}

template <class Base>
CMemBlock* TPullRelay<Base>::R2L_GetMem(int id, short index)
{
    return Pull(index, "R2L_GetMem", [&](CConnectorIn& in) { return in.GetMem(id); });
}

template <class Base>
IntArray* TPullRelay<Base>::R2L_GetIntArray(int id, short index)
{
    return Pull(index, "R2L_GetIntArray", [&](CConnectorIn& in) { return in.GetIntArray(id); });
}

template <class Base>
FloatArray* TPullRelay<Base>::R2L_GetFloatArray(int id, short index)
{
    return Pull(index, "R2L_GetFloatArray", [&](CConnectorIn& in) { return in.GetFloatArray(id); });
}

template <class Base>
StringArray* TPullRelay<Base>::R2L_GetStringArray(int id, short index)
{
    return Pull(index, "R2L_GetStringArray", [&](CConnectorIn& in) { return in.GetStringArray(id); });
}

template <class Base>
BitmapArray* TPullRelay<Base>::R2L_GetBitmapArray(int id, short index)
{
    return Pull(index, "R2L_GetBitmapArray", [&](CConnectorIn& in) { return in.GetBitmapArray(id); });
}

template <class Base>
MemArray* TPullRelay<Base>::R2L_GetMemArray(int id, short index)
{
    return Pull(index, "R2L_GetMemArray", [&](CConnectorIn& in) { return in.GetMemArray(id); });
}

template <class Base>
float TPullRelay<Base>::R2L_BusGetFloat(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetFloat", [&](CConnectorIn& in) { return in.BusGetFloat(name, id); });
}

template <class Base>
int TPullRelay<Base>::R2L_BusGetInt(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetInt", [&](CConnectorIn& in) { return in.BusGetInt(name, id); });
}

template <class Base>
CString TPullRelay<Base>::R2L_BusGetString(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetString", [&](CConnectorIn& in) { return in.BusGetString(name, id); });
}

template <class Base>
RectF* TPullRelay<Base>::R2L_BusGetArea(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetArea", [&](CConnectorIn& in) { return in.BusGetArea(name, id); });
}

template <class Base>
Gdiplus::Color* TPullRelay<Base>::R2L_BusGetColor(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetColor", [&](CConnectorIn& in) { return in.BusGetColor(name, id); });
}

template <class Base>
Gdiplus::Pen* TPullRelay<Base>::R2L_BusGetPen(const CString& name, int id, float scale, short index)
{
    return Pull(index, "R2L_BusGetPen", [&](CConnectorIn& in) { return in.BusGetPen(name, id, scale); });
}

template <class Base>
IntArray* TPullRelay<Base>::R2L_BusGetIntArray(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetIntArray", [&](CConnectorIn& in) { return in.BusGetIntArray(name, id); });
}

template <class Base>
FloatArray* TPullRelay<Base>::R2L_BusGetFloatArray(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetFloatArray", [&](CConnectorIn& in) { return in.BusGetFloatArray(name, id); });
}

template <class Base>
StringArray* TPullRelay<Base>::R2L_BusGetStringArray(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetStringArray", [&](CConnectorIn& in) { return in.BusGetStringArray(name, id); });
}

template <class Base>
CInstCustom* TPullRelay<Base>::R2L_GetInstCustom(int id, short index)
{
    return Pull(index, "R2L_GetInstCustom", [&](CConnectorIn& in) { return in.GetInstCustom(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_Redraw(int id, short index)
{
    return Pull(index, "R2L_Redraw", [&](CConnectorIn& in) { return in.Redraw(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_RedrawArea(int id, const RectF& area, short index)
{
    return Pull(index, "R2L_RedrawArea", [&](CConnectorIn& in) { return in.RedrawArea(id, area); });
}

template <class Base>
void TPullRelay<Base>::R2L_PresetFloatAutomation(int parameter, float value, short index)
{
    return Pull(index, "R2L_PresetFloatAutomation",
                [&](CConnectorIn& in) { return in.PresetFloatAutomation(parameter, value); });
}

template <class Base>
void TPullRelay<Base>::R2L_PresetFloatAutomationRecording(int parameter, bool editing, short index)
{
    return Pull(index, "R2L_PresetFloatAutomationRecording",
                [&](CConnectorIn& in) { return in.PresetFloatAutomationRecording(parameter, editing); });
}

template <class Base>
CWndArea* TPullRelay<Base>::R2L_GetWndArea(int id, const RectF& area, float scale, short index)
{
    return Pull(index, "R2L_GetWndArea", [&](CConnectorIn& in) { return in.GetWndArea(id, area, scale); });
}

template <class Base>
RectF* TPullRelay<Base>::R2L_GetViewArea(int id, short index)
{
    return Pull(index, "R2L_GetViewArea", [&](CConnectorIn& in) { return in.GetViewArea(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusSetInOutType(const CString& name, int id, int type, short index)
{
    return Pull(index, "R2L_BusSetInOutType", [&](CConnectorIn& in) { return in.BusSetInOutType(name, id, type); });
}

template <class Base>
Gdiplus::ColorMatrix* TPullRelay<Base>::R2L_GetColorMatrix(int id, short index)
{
    return Pull(index, "R2L_GetColorMatrix", [&](CConnectorIn& in) { return in.GetColorMatrix(id); });
}

template <class Base>
Gdiplus::ColorMatrix* TPullRelay<Base>::R2L_BusGetColorMatrix(const CString& name, int id, short index)
{
    return Pull(index, "R2L_BusGetColorMatrix", [&](CConnectorIn& in) { return in.BusGetColorMatrix(name, id); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusGetNames(int id, StringArray& names, short index)
{
    return Pull(index, "R2L_BusGetNames", [&](CConnectorIn& in) { return in.BusGetNames(id, names); });
}

template <class Base>
CInstModuleGui* TPullRelay<Base>::R2L_GetModuleGui(int id, short index)
{
    return Pull(index, "R2L_GetModuleGui", [&](CConnectorIn& in) { return in.GetModuleGui(id); });
}

template <class Base>
void TPullRelay<Base>::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index)
{
    return Pull(index, "R2L_GetPolyStreamEndPoints",
                [&](CConnectorIn& in) { return in.GetPolyStreamEndPoints(id, set); });
}

template <class Base>
void TPullRelay<Base>::R2L_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                     short index)
{
    return Pull(index, "R2L_BusGetPolyStreamEndPoints",
                [&](CConnectorIn& in) { return in.BusGetPolyStreamEndPoints(name, id, set); });
}

template <class Base>
CHitRecord* TPushRelay<Base>::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    return Push(index, "L2R_GetMousePositionInfo",
                [&](CConnectorOut& out) { return out.GetMousePositionInfo(id, point); });
}

template <class Base>
void TPushRelay<Base>::L2R_TriggerId(int id, short index)
{
    return Push(index, "L2R_TriggerId", [&](CConnectorOut& out) { return out.Trigger(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_BusTriggerId(const CString& name, int id, short index)
{
    return Push(index, "L2R_BusTriggerId", [&](CConnectorOut& out) { return out.BusTriggerId(name, id); });
}

template <class Base>
void TPushRelay<Base>::L2R_Midi(int id, const CMidiMessage& message, short index)
{
    return Push(index, "L2R_Midi", [&](CConnectorOut& out) { return out.Midi(id, message); });
}

template <class Base>
void TPushRelay<Base>::L2R_MidiAllNotesOff(int id, short index)
{
    return Push(index, "L2R_MidiAllNotesOff", [&](CConnectorOut& out) { return out.MidiAllNotesOff(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_GetGuiItems(int id, CGuiItemList* items, short index)
{
    return Push(index, "L2R_GetGuiItems", [&](CConnectorOut& out) { return out.GetGuiItems(id, items); });
}

template <class Base>
void TPushRelay<Base>::L2R_GetPresetInsts(InstList& presets, short index)
{
    return Push(index, "L2R_GetPresetInsts", [&](CConnectorOut& out) { return out.GetPresetInsts(presets); });
}

template <class Base>
void TPushRelay<Base>::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    return Push(index, "L2R_MouseEvent", [&](CConnectorOut& out) { return out.MouseEvent(id, event); });
}

template <class Base>
void TPushRelay<Base>::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                                const RectF* update)
{
    return Push(index, "L2R_Draw", [&](CConnectorOut& out) { return out.Draw(id, g, x, y, zoom, update); });
}

template <class Base>
void TPushRelay<Base>::L2R_SetVstParameter(int id, int parameter, float value, short index)
{
    return Push(index, "L2R_SetVstParameter",
                [&](CConnectorOut& out) { return out.SetVstParameter(id, parameter, value); });
}

template <class Base>
void TPushRelay<Base>::L2R_SetNProgs(int count, short index, bool clear)
{
    return Push(index, "L2R_SetNProgs", [&](CConnectorOut& out) { return out.SetNProgs(count, clear); });
}

template <class Base>
bool TPushRelay<Base>::L2R_SetCurrentProg(int program, short index, bool force)
{
    return Push(index, "L2R_SetCurrentProg", [&](CConnectorOut& out) { return out.SetCurrentProg(program, force); });
}

template <class Base>
void TPushRelay<Base>::L2R_ClearCurrentProg(short index, bool notify)
{
    return Push(index, "L2R_ClearCurrentProg", [&](CConnectorOut& out) { return out.ClearCurrentProg(notify); });
}

template <class Base>
void TPushRelay<Base>::L2R_SaveCurrentProg(short index)
{
    return Push(index, "L2R_SaveCurrentProg", [&](CConnectorOut& out) { return out.SaveCurrentProg(); });
}

template <class Base>
void TPushRelay<Base>::L2R_SetLock(bool lock, short index)
{
    return Push(index, "L2R_SetLock", [&](CConnectorOut& out) { return out.SetLock(lock); });
}

template <class Base>
CRule* TPushRelay<Base>::L2R_GetRule(int id, short index)
{
    return Push(index, "L2R_GetRule", [&](CConnectorOut& out) { return out.GetRule(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_ReLink(int id, short index)
{
    return Push(index, "L2R_ReLink", [&](CConnectorOut& out) { return out.ReLink(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_OffsetChange(int id, CInst* component, short index)
{
    return Push(index, "L2R_OffsetChange", [&](CConnectorOut& out) { return out.OffsetChange(id, component); });
}

template <class Base>
void TPushRelay<Base>::L2R_UpdateStreamType(int id, short index)
{
    return Push(index, "L2R_UpdateStreamType", [&](CConnectorOut& out) { return out.UpdateStreamType(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_BusReLink(const CString& name, int id, short index)
{
    return Push(index, "L2R_BusReLink", [&](CConnectorOut& out) { return out.BusReLink(name, id); });
}

template <class Base>
void TPushRelay<Base>::L2R_BusOffsetChange(const CString& name, int id, CInst* component, short index)
{
    return Push(index, "L2R_BusOffsetChange",
                [&](CConnectorOut& out) { return out.BusOffsetChange(name, id, component); });
}

template <class Base>
void TPushRelay<Base>::L2R_GetWirelessOuts(int id, InstList& transmitters, short index)
{
    return Push(index, "L2R_GetWirelessOuts",
                [&](CConnectorOut& out) { return out.GetWirelessOuts(id, transmitters); });
}

template <class Base>
void TPushRelay<Base>::L2R_ViewAreaChanged(int id, short index)
{
    return Push(index, "L2R_ViewAreaChanged", [&](CConnectorOut& out) { return out.ViewAreaChanged(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner, short index)
{
    return Push(index, "L2R_VoiceNew",
                [&](CConnectorOut& out) { return out.VoiceNew(id, voice, note, velocity, tag, owner); });
}

template <class Base>
void TPushRelay<Base>::L2R_VoiceAttack(int id, int voice, int note, float velocity, int tag, short index)
{
    return Push(index, "L2R_VoiceAttack",
                [&](CConnectorOut& out) { return out.VoiceAttack(id, voice, note, velocity, tag); });
}

template <class Base>
void TPushRelay<Base>::L2R_VoiceUpdate(int id, int voice, int note, float velocity, int tag, short index)
{
    return Push(index, "L2R_VoiceUpdate",
                [&](CConnectorOut& out) { return out.VoiceUpdate(id, voice, note, velocity, tag); });
}

template <class Base>
void TPushRelay<Base>::L2R_VoiceRelease(int id, int voice, int note, float velocity, int tag, short index)
{
    return Push(index, "L2R_VoiceRelease",
                [&](CConnectorOut& out) { return out.VoiceRelease(id, voice, note, velocity, tag); });
}

template <class Base>
int TPushRelay<Base>::L2R_BusGetInputType(const CString& name, int id, short index)
{
    return Push(index, "L2R_BusGetInputType", [&](CConnectorOut& out) { return out.BusGetInputType(name, id); });
}

template <class Base>
void TPushRelay<Base>::T_Event(CTimedEventBase* event, short index)
{
    return Push(index, "T_Event", [&](CConnectorOut& out) { return out.SendTimedEvent(event); });
}

template <class Base>
bool TPushRelay<Base>::L2R_StreamIsActive(int id, short index)
{
    return Push(index, "L2R_StreamIsActive", [&](CConnectorOut& out) { return out.StreamIsActive(id); });
}

template <class Base>
void TPushRelay<Base>::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index)
{
    return Push(index, "L2R_GetPolyStreamEndPoints",
                [&](CConnectorOut& out) { return out.GetPolyStreamEndPoints(id, set); });
}

template <class Base>
void TPushRelay<Base>::L2R_BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set,
                                                     short index)
{
    return Push(index, "L2R_BusGetPolyStreamEndPoints",
                [&](CConnectorOut& out) { return out.BusGetPolyStreamEndPoints(name, id, set); });
}

// The three relay stacks in use: input port, output port, module.

template class TPullRelay<CInst>;
template class TPushRelay<CInst>;
template class TPushRelay<TPullRelay<CInst>>;

// An input's relays: pulls it starts go over its links to the producing
// outputs (first link only, or every link); pushes that arrive over a link
// go to the owner's L2R operation with this input's index.

#include "model/ConnectorIn.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/RelayHelpers.h"

// ---- Pulls answered by the first link ---------------------------------------------

Gdiplus::Color* CConnectorIn::GetColor(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetColor(id); });
}

Gdiplus::Bitmap* CConnectorIn::GetBitmap(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetBitmap(id); });
}

RectF* CConnectorIn::GetArea(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetArea(id); });
}

Gdiplus::StringFormat* CConnectorIn::GetStringFormat(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetStringFormat(id); });
}

PointArray* CConnectorIn::GetPointArray(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetPointArray(id); });
}

Gdiplus::Pen* CConnectorIn::GetPen(int id, float scale)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetPen(id, scale); });
}

Gdiplus::Font* CConnectorIn::GetFont(int id, float scale)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetFont(id, scale); });
}

cv::Mat* CConnectorIn::GetMat(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetMat(id); });
}

CMemBlock* CConnectorIn::GetMem(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetMem(id); });
}

BitmapArray* CConnectorIn::GetBitmapArray(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetBitmapArray(id); });
}

MemArray* CConnectorIn::GetMemArray(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetMemArray(id); });
}

Gdiplus::ColorMatrix* CConnectorIn::GetColorMatrix(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetColorMatrix(id); });
}

CInstCustom* CConnectorIn::GetInstCustom(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetInstCustom(id); });
}

RectF* CConnectorIn::GetViewArea(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetViewArea(id); });
}

CInstModuleGui* CConnectorIn::GetModuleGui(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetModuleGui(id); });
}

RectF* CConnectorIn::BusGetArea(const CString& name, int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->BusGetArea(name, id); });
}

Gdiplus::Color* CConnectorIn::BusGetColor(const CString& name, int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->BusGetColor(name, id); });
}

Gdiplus::Pen* CConnectorIn::BusGetPen(const CString& name, int id, float scale)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->BusGetPen(name, id, scale); });
}

Gdiplus::ColorMatrix* CConnectorIn::BusGetColorMatrix(const CString& name, int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->BusGetColorMatrix(name, id); });
}

// ---- Pulls and requests passed over every link -------------------------------------------

void CConnectorIn::Redraw(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->Redraw(id); });
}

void CConnectorIn::RedrawArea(int id, const RectF& area)
{
    ForEachLink(m_links, [&](CLink* link) { link->RedrawArea(id, area); });
}

void CConnectorIn::PresetFloatAutomation(int parameter, float value)
{
    ForEachLink(m_links, [&](CLink* link) { link->PresetFloatAutomation(parameter, value); });
}

void CConnectorIn::PresetFloatAutomationRecording(int parameter, bool editing)
{
    ForEachLink(m_links, [&](CLink* link) { link->PresetFloatAutomationRecording(parameter, editing); });
}

void CConnectorIn::SetInOutType(int id, int type)
{
    SetType(type);
    ForEachLink(m_links, [&](CLink* link) { link->SetInOutType(id, type); });
}

void CConnectorIn::BusSetInOutType(const CString& name, int id, int type)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusSetInOutType(name, id, type); });
}

void CConnectorIn::BusGetNames(int id, StringArray& names)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusGetNames(id, names); });
}

void CConnectorIn::SetCapture(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->SetCapture(id); });
}

void CConnectorIn::ReleaseCapture(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->ReleaseCapture(id); });
}

CWndArea* CConnectorIn::GetWndArea(int id, const RectF& area, float scale)
{
    // The first answer; preferring the engine's current window comes with
    // the window areas of the view components.
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (CWndArea* answer = m_links[l]->GetWndArea(id, area, scale))
            return answer;
    return nullptr;
}

void CConnectorIn::GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    if (IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        ForEachLink(m_links, [&](CLink* link) { link->GetPolyStreamEndPointsR2L(id, set); });
}

void CConnectorIn::BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusGetPolyStreamEndPointsR2L(name, id, set); });
}

// ---- Pushes arriving over a link -------------------------------------------------------------

CHitRecord* CConnectorIn::GetMousePositionInfo(int id, const PointF& point)
{
    CInst* owner = GetOwner();
    return owner ? owner->L2R_GetMousePositionInfo(id, point, static_cast<short>(GetIndex())) : nullptr;
}

void CConnectorIn::BusTriggerId(const CString& name, int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_BusTriggerId(name, id, static_cast<short>(GetIndex()));
}

void CConnectorIn::Midi(int id, const CMidiMessage& message)
{
    if (CInst* owner = GetOwner())
        owner->L2R_Midi(id, message, static_cast<short>(GetIndex()));
}

void CConnectorIn::MidiAllNotesOff(int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_MidiAllNotesOff(id, static_cast<short>(GetIndex()));
}

void CConnectorIn::GetGuiItems(int id, CGuiItemList* items)
{
    if (CInst* owner = GetOwner())
        owner->L2R_GetGuiItems(id, items, static_cast<short>(GetIndex()));
}

void CConnectorIn::GetPresetInsts(InstList& presets)
{
    if (CInst* owner = GetOwner())
        owner->L2R_GetPresetInsts(presets, static_cast<short>(GetIndex()));
}

void CConnectorIn::MouseEvent(int id, CViewMouseEvent& event)
{
    if (CInst* owner = GetOwner())
        owner->L2R_MouseEvent(id, event, static_cast<short>(GetIndex()));
}

void CConnectorIn::Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, const RectF* update)
{
    if (CInst* owner = GetOwner())
        owner->L2R_Draw(id, g, x, y, zoom, static_cast<short>(GetIndex()), update);
}

void CConnectorIn::SetVstParameter(int id, int parameter, float value)
{
    if (CInst* owner = GetOwner())
        owner->L2R_SetVstParameter(id, parameter, value, static_cast<short>(GetIndex()));
}

void CConnectorIn::SetNProgs(int count, bool clear)
{
    if (CInst* owner = GetOwner())
        owner->L2R_SetNProgs(count, static_cast<short>(GetIndex()), clear);
}

bool CConnectorIn::SetCurrentProg(int program, bool force)
{
    CInst* owner = GetOwner();
    return owner && owner->L2R_SetCurrentProg(program, static_cast<short>(GetIndex()), force);
}

void CConnectorIn::ClearCurrentProg(bool notify)
{
    if (CInst* owner = GetOwner())
        owner->L2R_ClearCurrentProg(static_cast<short>(GetIndex()), notify);
}

void CConnectorIn::SaveCurrentProg()
{
    if (CInst* owner = GetOwner())
        owner->L2R_SaveCurrentProg(static_cast<short>(GetIndex()));
}

void CConnectorIn::SetLock(bool lock)
{
    if (CInst* owner = GetOwner())
        owner->L2R_SetLock(lock, static_cast<short>(GetIndex()));
}

CRule* CConnectorIn::GetRule(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->L2R_GetRule(id, static_cast<short>(GetIndex())) : nullptr;
}

void CConnectorIn::ReLink(int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_ReLink(id, static_cast<short>(GetIndex()));
}

void CConnectorIn::OffsetChange(int id, CInst* component)
{
    if (CInst* owner = GetOwner())
        owner->L2R_OffsetChange(id, component, static_cast<short>(GetIndex()));
}

void CConnectorIn::UpdateStreamType(int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_UpdateStreamType(id, static_cast<short>(GetIndex()));
}

void CConnectorIn::BusReLink(const CString& name, int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_BusReLink(name, id, static_cast<short>(GetIndex()));
}

void CConnectorIn::BusOffsetChange(const CString& name, int id, CInst* component)
{
    if (CInst* owner = GetOwner())
        owner->L2R_BusOffsetChange(name, id, component, static_cast<short>(GetIndex()));
}

void CConnectorIn::GetWirelessOuts(int id, InstList& transmitters)
{
    if (CInst* owner = GetOwner())
        owner->L2R_GetWirelessOuts(id, transmitters, static_cast<short>(GetIndex()));
}

void CConnectorIn::ViewAreaChanged(int id)
{
    if (CInst* owner = GetOwner())
        owner->L2R_ViewAreaChanged(id, static_cast<short>(GetIndex()));
}

void CConnectorIn::VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* voices)
{
    if (CInst* owner = GetOwner())
        owner->L2R_VoiceNew(id, voice, note, velocity, tag, voices, static_cast<short>(GetIndex()));
}

void CConnectorIn::VoiceAttack(int id, int voice, int note, float velocity, int tag)
{
    if (CInst* owner = GetOwner())
        owner->L2R_VoiceAttack(id, voice, note, velocity, tag, static_cast<short>(GetIndex()));
}

void CConnectorIn::VoiceUpdate(int id, int voice, int note, float velocity, int tag)
{
    if (CInst* owner = GetOwner())
        owner->L2R_VoiceUpdate(id, voice, note, velocity, tag, static_cast<short>(GetIndex()));
}

void CConnectorIn::VoiceRelease(int id, int voice, int note, float velocity, int tag)
{
    if (CInst* owner = GetOwner())
        owner->L2R_VoiceRelease(id, voice, note, velocity, tag, static_cast<short>(GetIndex()));
}

int CConnectorIn::BusGetInputType(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->L2R_BusGetInputType(name, id, static_cast<short>(GetIndex())) : 0;
}

bool CConnectorIn::StreamIsActive(int id)
{
    CInst* owner = GetOwner();
    return owner && owner->L2R_StreamIsActive(id, static_cast<short>(GetIndex()));
}

void CConnectorIn::OnTimedEvent(CTimedEventBase* event)
{
    if (CInst* owner = GetOwner())
        owner->T_Event(event, static_cast<short>(GetIndex()));
}

void CConnectorIn::CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner || !IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        return;
    owner->L2R_GetPolyStreamEndPoints(id, set, static_cast<short>(GetIndex()));
    GetPolyStreamEndPoints(id, set);
}

void CConnectorIn::CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (CInst* owner = GetOwner())
        owner->L2R_BusGetPolyStreamEndPoints(name, id, set, static_cast<short>(GetIndex()));
}

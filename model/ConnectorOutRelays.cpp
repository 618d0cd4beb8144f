// An output's relays: pulls that arrive over a link go to the owner's R2L
// operation with this output's index; pushes it starts go over its links to
// the consuming inputs in list order (mouse queries and events last to first).

#include "model/ConnectorOut.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/RelayHelpers.h"
#include "model/ViewMouseEvent.h"

// ---- Pulls arriving over a link ------------------------------------------------------

Gdiplus::Color* CConnectorOut::GetColor(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetColor(id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Bitmap* CConnectorOut::GetBitmap(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetBitmap(id, static_cast<short>(GetIndex())) : nullptr;
}

RectF* CConnectorOut::GetArea(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetArea(id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::StringFormat* CConnectorOut::GetStringFormat(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetStringFormat(id, static_cast<short>(GetIndex())) : nullptr;
}

PointArray* CConnectorOut::GetPointArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetPointArray(id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Pen* CConnectorOut::GetPen(int id, float scale)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetPen(id, scale, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Font* CConnectorOut::GetFont(int id, float scale)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetFont(id, scale, static_cast<short>(GetIndex())) : nullptr;
}

cv::Mat* CConnectorOut::GetMat(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetMat(id, static_cast<short>(GetIndex())) : nullptr;
}

CMemBlock* CConnectorOut::GetMem(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetMem(id, static_cast<short>(GetIndex())) : nullptr;
}

BitmapArray* CConnectorOut::GetBitmapArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetBitmapArray(id, static_cast<short>(GetIndex())) : nullptr;
}

MemArray* CConnectorOut::GetMemArray(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetMemArray(id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::ColorMatrix* CConnectorOut::GetColorMatrix(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetColorMatrix(id, static_cast<short>(GetIndex())) : nullptr;
}

CInstCustom* CConnectorOut::GetInstCustom(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetInstCustom(id, static_cast<short>(GetIndex())) : nullptr;
}

RectF* CConnectorOut::GetViewArea(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetViewArea(id, static_cast<short>(GetIndex())) : nullptr;
}

CInstModuleGui* CConnectorOut::GetModuleGui(int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetModuleGui(id, static_cast<short>(GetIndex())) : nullptr;
}

RectF* CConnectorOut::BusGetArea(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetArea(name, id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Color* CConnectorOut::BusGetColor(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetColor(name, id, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::Pen* CConnectorOut::BusGetPen(const CString& name, int id, float scale)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetPen(name, id, scale, static_cast<short>(GetIndex())) : nullptr;
}

Gdiplus::ColorMatrix* CConnectorOut::BusGetColorMatrix(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetColorMatrix(name, id, static_cast<short>(GetIndex())) : nullptr;
}

int CConnectorOut::BusGetInt(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetInt(name, id, static_cast<short>(GetIndex())) : 0;
}

float CConnectorOut::BusGetFloat(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetFloat(name, id, static_cast<short>(GetIndex())) : 0.0f;
}

CString CConnectorOut::BusGetString(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetString(name, id, static_cast<short>(GetIndex())) : CString();
}

IntArray* CConnectorOut::BusGetIntArray(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetIntArray(name, id, static_cast<short>(GetIndex())) : nullptr;
}

FloatArray* CConnectorOut::BusGetFloatArray(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetFloatArray(name, id, static_cast<short>(GetIndex())) : nullptr;
}

StringArray* CConnectorOut::BusGetStringArray(const CString& name, int id)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_BusGetStringArray(name, id, static_cast<short>(GetIndex())) : nullptr;
}

void CConnectorOut::Redraw(int id)
{
    if (CInst* owner = GetOwner())
        owner->R2L_Redraw(id, static_cast<short>(GetIndex()));
}

void CConnectorOut::RedrawArea(int id, const RectF& area)
{
    if (CInst* owner = GetOwner())
        owner->R2L_RedrawArea(id, area, static_cast<short>(GetIndex()));
}

void CConnectorOut::PresetFloatAutomation(int parameter, float value)
{
    if (CInst* owner = GetOwner())
        owner->R2L_PresetFloatAutomation(parameter, value, static_cast<short>(GetIndex()));
}

void CConnectorOut::PresetFloatAutomationRecording(int parameter, bool editing)
{
    if (CInst* owner = GetOwner())
        owner->R2L_PresetFloatAutomationRecording(parameter, editing, static_cast<short>(GetIndex()));
}

void CConnectorOut::SetInOutType(int id, int type)
{
    CInst* owner = GetOwner();
    if (owner && HasLinks())
        owner->R2L_SetInOutType(id, type, static_cast<short>(GetIndex()));
}

void CConnectorOut::BusSetInOutType(const CString& name, int id, int type)
{
    if (CInst* owner = GetOwner())
        owner->R2L_BusSetInOutType(name, id, type, static_cast<short>(GetIndex()));
}

void CConnectorOut::BusGetNames(int id, StringArray& names)
{
    if (CInst* owner = GetOwner())
        owner->R2L_BusGetNames(id, names, static_cast<short>(GetIndex()));
}

void CConnectorOut::SetCapture(int id, CLink* link)
{
    if (CInst* owner = GetOwner())
        owner->R2L_SetCapture(id, link, static_cast<short>(GetIndex()));
}

void CConnectorOut::ReleaseCapture(int id)
{
    if (CInst* owner = GetOwner())
        owner->R2L_ReleaseCapture(id, static_cast<short>(GetIndex()));
}

CWndArea* CConnectorOut::GetWndArea(int id, const RectF& area, float scale)
{
    CInst* owner = GetOwner();
    return owner ? owner->R2L_GetWndArea(id, area, scale, static_cast<short>(GetIndex())) : nullptr;
}

void CConnectorOut::CollectPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner || !IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        return;
    owner->R2L_GetPolyStreamEndPoints(id, set, static_cast<short>(GetIndex()));
    GetPolyStreamEndPoints(id, set);
}

void CConnectorOut::CollectBusPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    CInst* owner = GetOwner();
    if (!owner)
        return;
    owner->R2L_BusGetPolyStreamEndPoints(name, id, set, static_cast<short>(GetIndex()));
    BusGetPolyStreamEndPoints(name, id, set);
}

// ---- Pushes started here ---------------------------------------------------------------------

CHitRecord* CConnectorOut::GetMousePositionInfo(int id, const PointF& point)
{
    CHitRecord* answer = nullptr;
    ForEachLinkBackwards(m_links, [&](CLink* link) {
        answer = link->GetMousePositionInfo(id, point);
        return answer != nullptr;
    });
    return answer;
}

void CConnectorOut::MouseEvent(int id, CViewMouseEvent& event)
{
    ForEachLinkBackwards(m_links, [&](CLink* link) {
        link->MouseEvent(id, event);
        return event.m_handled;
    });
}

void CConnectorOut::BusTriggerId(const CString& name, int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusTriggerId(name, id); });
}

void CConnectorOut::Midi(int id, const CMidiMessage& message)
{
    ForEachLink(m_links, [&](CLink* link) { link->Midi(id, message); });
}

void CConnectorOut::MidiAllNotesOff(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->MidiAllNotesOff(id); });
}

void CConnectorOut::GetGuiItems(int id, CGuiItemList* items)
{
    ForEachLink(m_links, [&](CLink* link) { link->GetGuiItems(id, items); });
}

void CConnectorOut::GetPresetInsts(InstList& presets)
{
    ForEachLink(m_links, [&](CLink* link) { link->GetPresetInsts(presets); });
}

void CConnectorOut::Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, const RectF* update)
{
    ForEachLink(m_links, [&](CLink* link) { link->Draw(id, g, x, y, zoom, update); });
}

void CConnectorOut::SetVstParameter(int id, int parameter, float value)
{
    ForEachLink(m_links, [&](CLink* link) { link->SetVstParameter(id, parameter, value); });
}

void CConnectorOut::SetNProgs(int count, bool clear)
{
    ForEachLink(m_links, [&](CLink* link) { link->SetNProgs(count, clear); });
}

bool CConnectorOut::SetCurrentProg(int program, bool force)
{
    bool answer = false;
    ForEachLink(m_links, [&](CLink* link) { answer = link->SetCurrentProg(program, force); });
    return answer;
}

void CConnectorOut::ClearCurrentProg(bool notify)
{
    ForEachLink(m_links, [&](CLink* link) { link->ClearCurrentProg(notify); });
}

void CConnectorOut::SaveCurrentProg()
{
    ForEachLink(m_links, [&](CLink* link) { link->SaveCurrentProg(); });
}

void CConnectorOut::SetLock(bool lock)
{
    ForEachLink(m_links, [&](CLink* link) { link->SetLock(lock); });
}

CRule* CConnectorOut::GetRule(int id)
{
    return AskFirstLink(m_links, [&](CLink* link) { return link->GetRule(id); });
}

void CConnectorOut::ReLink(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->ReLink(id); });
}

void CConnectorOut::OffsetChange(int id, CInst* component)
{
    ForEachLink(m_links, [&](CLink* link) { link->OffsetChange(id, component); });
}

void CConnectorOut::UpdateStreamType(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->UpdateStreamType(id); });
}

void CConnectorOut::BusReLink(const CString& name, int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusReLink(name, id); });
}

void CConnectorOut::BusOffsetChange(const CString& name, int id, CInst* component)
{
    ForEachLink(m_links, [&](CLink* link) { link->BusOffsetChange(name, id, component); });
}

void CConnectorOut::GetWirelessOuts(int id, InstList& transmitters)
{
    ForEachLink(m_links, [&](CLink* link) { link->GetWirelessOuts(id, transmitters); });
}

void CConnectorOut::ViewAreaChanged(int id)
{
    ForEachLink(m_links, [&](CLink* link) { link->ViewAreaChanged(id); });
}

void CConnectorOut::VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner)
{
    ForEachLink(m_links, [&](CLink* link) { link->VoiceNew(id, voice, note, velocity, tag, owner); });
}

void CConnectorOut::VoiceAttack(int id, int voice, int note, float velocity, int tag)
{
    ForEachLink(m_links, [&](CLink* link) { link->VoiceAttack(id, voice, note, velocity, tag); });
}

void CConnectorOut::VoiceUpdate(int id, int voice, int note, float velocity, int tag)
{
    ForEachLink(m_links, [&](CLink* link) { link->VoiceUpdate(id, voice, note, velocity, tag); });
}

void CConnectorOut::VoiceRelease(int id, int voice, int note, float velocity, int tag)
{
    ForEachLink(m_links, [&](CLink* link) { link->VoiceRelease(id, voice, note, velocity, tag); });
}

int CConnectorOut::BusGetInputType(const CString& name, int id)
{
    for (std::size_t l = 0; l < m_links.size(); ++l) {
        const int type = m_links[l]->BusGetInputType(name, id);
        if (type != ctNone && type != ctTemplate)
            return type;
    }
    return ctNone;
}

bool CConnectorOut::StreamIsActive(int id)
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        if (m_links[l]->StreamIsActive(id))
            return true;
    return false;
}

void CConnectorOut::GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set)
{
    if (IsConnectorTypeOfClass(GetType(), ctcAnyStream))
        ForEachLink(m_links, [&](CLink* link) { link->GetPolyStreamEndPointsL2R(id, set); });
}

void CConnectorOut::BusGetPolyStreamEndPoints(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (GetType() == ctBus)
        ForEachLink(m_links, [&](CLink* link) { link->BusGetPolyStreamEndPointsL2R(name, id, set); });
}

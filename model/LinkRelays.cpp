// The plain relays of a link: pulls and other R2L operations go to the
// source, pushes and other L2R operations to the target. A link without the
// connector it relays to answers the neutral value and does nothing.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Link.h"
#include "model/ViewMouseEvent.h"

RectF* CLink::GetArea(int id)
{
    return m_source ? m_source->GetArea(id) : nullptr;
}

Gdiplus::StringFormat* CLink::GetStringFormat(int id)
{
    return m_source ? m_source->GetStringFormat(id) : nullptr;
}

PointArray* CLink::GetPointArray(int id)
{
    return m_source ? m_source->GetPointArray(id) : nullptr;
}

Gdiplus::Color* CLink::GetColor(int id)
{
    return m_source ? m_source->GetColor(id) : nullptr;
}

Gdiplus::Pen* CLink::GetPen(int id, float scale)
{
    return m_source ? m_source->GetPen(id, scale) : nullptr;
}

Gdiplus::Font* CLink::GetFont(int id, float scale)
{
    return m_source ? m_source->GetFont(id, scale) : nullptr;
}

Gdiplus::Bitmap* CLink::GetBitmap(int id)
{
    return m_source ? m_source->GetBitmap(id) : nullptr;
}

cv::Mat* CLink::GetMat(int id)
{
    return m_source ? m_source->GetMat(id) : nullptr;
}

CMemBlock* CLink::GetMem(int id)
{
    return m_source ? m_source->GetMem(id) : nullptr;
}

BitmapArray* CLink::GetBitmapArray(int id)
{
    return m_source ? m_source->GetBitmapArray(id) : nullptr;
}

MemArray* CLink::GetMemArray(int id)
{
    return m_source ? m_source->GetMemArray(id) : nullptr;
}

Gdiplus::ColorMatrix* CLink::GetColorMatrix(int id)
{
    return m_source ? m_source->GetColorMatrix(id) : nullptr;
}

CInstCustom* CLink::GetInstCustom(int id)
{
    return m_source ? m_source->GetInstCustom(id) : nullptr;
}

RectF* CLink::GetViewArea(int id)
{
    return m_source ? m_source->GetViewArea(id) : nullptr;
}

CInstModuleGui* CLink::GetModuleGui(int id)
{
    return m_source ? m_source->GetModuleGui(id) : nullptr;
}

RectF* CLink::BusGetArea(const CString& name, int id)
{
    return m_source ? m_source->BusGetArea(name, id) : nullptr;
}

Gdiplus::Color* CLink::BusGetColor(const CString& name, int id)
{
    return m_source ? m_source->BusGetColor(name, id) : nullptr;
}

Gdiplus::Pen* CLink::BusGetPen(const CString& name, int id, float scale)
{
    return m_source ? m_source->BusGetPen(name, id, scale) : nullptr;
}

Gdiplus::ColorMatrix* CLink::BusGetColorMatrix(const CString& name, int id)
{
    return m_source ? m_source->BusGetColorMatrix(name, id) : nullptr;
}

int CLink::BusGetInt(const CString& name, int id)
{
    return m_source ? m_source->BusGetInt(name, id) : 0;
}

float CLink::BusGetFloat(const CString& name, int id)
{
    return m_source ? m_source->BusGetFloat(name, id) : 0.0f;
}

CString CLink::BusGetString(const CString& name, int id)
{
    return m_source ? m_source->BusGetString(name, id) : CString();
}

IntArray* CLink::BusGetIntArray(const CString& name, int id)
{
    return m_source ? m_source->BusGetIntArray(name, id) : nullptr;
}

FloatArray* CLink::BusGetFloatArray(const CString& name, int id)
{
    return m_source ? m_source->BusGetFloatArray(name, id) : nullptr;
}

StringArray* CLink::BusGetStringArray(const CString& name, int id)
{
    return m_source ? m_source->BusGetStringArray(name, id) : nullptr;
}

void CLink::Redraw(int id)
{
    if (m_source)
        m_source->Redraw(id);
}

void CLink::RedrawArea(int id, const RectF& area)
{
    if (m_source)
        m_source->RedrawArea(id, area);
}

void CLink::PresetFloatAutomation(int parameter, float value)
{
    if (m_source)
        m_source->PresetFloatAutomation(parameter, value);
}

void CLink::PresetFloatAutomationRecording(int parameter, bool editing)
{
    if (m_source)
        m_source->PresetFloatAutomationRecording(parameter, editing);
}

void CLink::SetInOutType(int id, int type)
{
    if (m_source)
        m_source->SetInOutType(id, type);
}

void CLink::BusSetInOutType(const CString& name, int id, int type)
{
    if (m_source)
        m_source->BusSetInOutType(name, id, type);
}

void CLink::BusGetNames(int id, StringArray& names)
{
    if (m_source)
        m_source->BusGetNames(id, names);
}

CWndArea* CLink::GetWndArea(int id, const RectF& area, float scale)
{
    return m_source ? m_source->GetWndArea(id, area, scale) : nullptr;
}

CHitRecord* CLink::GetMousePositionInfo(int id, const PointF& point)
{
    return m_target ? m_target->GetMousePositionInfo(id, point) : nullptr;
}

void CLink::BusTriggerId(const CString& name, int id)
{
    if (m_target)
        m_target->BusTriggerId(name, id);
}

void CLink::Midi(int id, const CMidiMessage& message)
{
    if (m_target)
        m_target->Midi(id, message);
}

void CLink::MidiAllNotesOff(int id)
{
    if (m_target)
        m_target->MidiAllNotesOff(id);
}

void CLink::GetGuiItems(int id, CGuiItemList* items)
{
    if (m_target)
        m_target->GetGuiItems(id, items);
}

void CLink::GetPresetInsts(InstList& presets)
{
    if (m_target)
        m_target->GetPresetInsts(presets);
}

void CLink::Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, const RectF* update)
{
    if (m_target)
        m_target->Draw(id, g, x, y, zoom, update);
}

void CLink::SetVstParameter(int id, int parameter, float value)
{
    if (m_target)
        m_target->SetVstParameter(id, parameter, value);
}

void CLink::SetNProgs(int count, bool clear)
{
    if (m_target)
        m_target->SetNProgs(count, clear);
}

bool CLink::SetCurrentProg(int program, bool force)
{
    return m_target ? m_target->SetCurrentProg(program, force) : false;
}

void CLink::ClearCurrentProg(bool notify)
{
    if (m_target)
        m_target->ClearCurrentProg(notify);
}

void CLink::SaveCurrentProg()
{
    if (m_target)
        m_target->SaveCurrentProg();
}

void CLink::SetLock(bool lock)
{
    if (m_target)
        m_target->SetLock(lock);
}

CRule* CLink::GetRule(int id)
{
    return m_target ? m_target->GetRule(id) : nullptr;
}

void CLink::ReLink(int id)
{
    if (m_target)
        m_target->ReLink(id);
}

void CLink::OffsetChange(int id, CInst* component)
{
    if (m_target)
        m_target->OffsetChange(id, component);
}

void CLink::UpdateStreamType(int id)
{
    if (m_target)
        m_target->UpdateStreamType(id);
}

void CLink::BusReLink(const CString& name, int id)
{
    if (m_target)
        m_target->BusReLink(name, id);
}

void CLink::BusOffsetChange(const CString& name, int id, CInst* component)
{
    if (m_target)
        m_target->BusOffsetChange(name, id, component);
}

void CLink::GetWirelessOuts(int id, InstList& transmitters)
{
    if (m_target)
        m_target->GetWirelessOuts(id, transmitters);
}

void CLink::ViewAreaChanged(int id)
{
    if (m_target)
        m_target->ViewAreaChanged(id);
}

void CLink::VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner)
{
    if (m_target)
        m_target->VoiceNew(id, voice, note, velocity, tag, owner);
}

void CLink::VoiceAttack(int id, int voice, int note, float velocity, int tag)
{
    if (m_target)
        m_target->VoiceAttack(id, voice, note, velocity, tag);
}

void CLink::VoiceUpdate(int id, int voice, int note, float velocity, int tag)
{
    if (m_target)
        m_target->VoiceUpdate(id, voice, note, velocity, tag);
}

void CLink::VoiceRelease(int id, int voice, int note, float velocity, int tag)
{
    if (m_target)
        m_target->VoiceRelease(id, voice, note, velocity, tag);
}

int CLink::BusGetInputType(const CString& name, int id)
{
    return m_target ? m_target->BusGetInputType(name, id) : 0;
}

bool CLink::StreamIsActive(int id)
{
    return m_target ? m_target->StreamIsActive(id) : false;
}

// ---- Relays with their own rules ------------------------------------------------

void CLink::SetCapture(int id)
{
    m_flags |= lfCapture;
    if (m_source)
        m_source->SetCapture(id, this);
}

void CLink::ReleaseCapture(int id)
{
    m_flags &= ~lfCapture;
    if (m_source)
        m_source->ReleaseCapture(id);
}

void CLink::MouseEvent(int id, CViewMouseEvent& event)
{
    if (event.m_kind == CViewMouseEvent::leftPressed)
        m_flags &= ~lfCapture;
    const bool needsCapture = event.m_kind == CViewMouseEvent::pressEnded || event.m_kind == CViewMouseEvent::moved;
    if (needsCapture && !(m_flags & lfCapture))
        return;
    if (m_target)
        m_target->MouseEvent(id, event);
}

// End-point walks flood the stream graph both ways; each link passes one
// walk (its first argument) once.
void CLink::GetPolyStreamEndPointsR2L(int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_source)
        m_source->CollectPolyStreamEndPoints(id, set);
}

void CLink::BusGetPolyStreamEndPointsR2L(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_source)
        m_source->CollectBusPolyStreamEndPoints(name, id, set);
}

void CLink::GetPolyStreamEndPointsL2R(int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_target)
        m_target->CollectPolyStreamEndPoints(id, set);
}

void CLink::BusGetPolyStreamEndPointsL2R(const CString& name, int id, PolyStreamEndPointSet& set)
{
    if (id == m_lastWalkArgument)
        return;
    m_lastWalkArgument = id;
    if (m_target)
        m_target->CollectBusPolyStreamEndPoints(name, id, set);
}

void CLink::SendTimedEvent(CTimedEventBase* event)
{
    if (m_target)
        m_target->OnTimedEvent(event);
}

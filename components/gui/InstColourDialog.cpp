/*
 * Opens the colour chooser on a trigger and publishes the answer as a colour. The trigger returns
 * at once, and the rest happens in the callback, which records an accepted colour as a state
 * change. SetData stores such a state and fires output 0, while the callback itself fires output 1
 * or 2. Only red, green and blue are kept; the alpha is pulled anew each time the colour is read.
 */
#include "components/gui/InstColourDialog.h"

#include "components/gui/PanelControls.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"
#include "platform/ColorDialog.h"

REGISTER_COMPONENT_CLASS(CInstColorDialog, CreateComponentOf<CInstColorDialog>);

void CInstColorDialog::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const COLORREF start = gui::InputColorRef(*this, 2, id, RGB(0, 0, 0));
    CSynth* synth = SynthOf(GetEngine());
    HWND owner = synth ? synth->GetViewWindow() : nullptr;
    std::weak_ptr<int> alive = m_alive;
    qm::ShowColorDialogAsync(start, owner, [this, alive, id](bool ok, COLORREF chosen) {
        // Comes first because both branches below use members.
        if (alive.expired())
            return;
        if (!ok) {
            // A cancel passes on the id of the trigger that opened the chooser; an accepted colour
            // gets a new one.
            GetOutput(2)->Trigger(id);
            return;
        }
        RecordStateChange(std::make_unique<CColorDialogStateData>(chosen));
        GetOutput(1)->Trigger(NewTriggerId());
        // The engine is looked up again because time has passed since the trigger.
        if (CSynth* engine = SynthOf(GetEngine()))
            engine->InvalidateView();
    });
}

Gdiplus::Color* CInstColorDialog::R2L_GetColor(int /*id*/, short /*index*/)
{
    // Only the low byte counts, so 300 gives 44 and -1 gives 255.
    const BYTE alpha = GetInput(1)->HasLinks() ? static_cast<BYTE>(GetInput(1)->GetInt(NewTriggerId()) & 0xFF) : 255;
    m_output.SetValue(Gdiplus::Color::MakeARGB(alpha, GetRValue(m_chosen), GetGValue(m_chosen), GetBValue(m_chosen)));
    return &m_output;
}

CStateData* CInstColorDialog::GetData()
{
    return new CColorDialogStateData(m_chosen);
}

void CInstColorDialog::SetData(CStateData* data)
{
    const auto* state = dynamic_cast<const CColorDialogStateData*>(data);
    if (!state)
        return;
    m_chosen = state->colour;
    GetOutput(0)->Trigger(NewTriggerId());
}

bool CInstColorDialog::IsInputActive(int /*index*/)
{
    return false;
}

void CInstColorDialog::LoadData(CArchive& ar, WORD /*version*/)
{
    BYTE r = 0, g = 0, b = 0;
    ar >> r >> g >> b;
    m_chosen = RGB(r, g, b);
}

void CInstColorDialog::SaveData(CArchive& ar)
{
    ar << GetRValue(m_chosen) << GetGValue(m_chosen) << GetBValue(m_chosen);
}

/*
 * Asks the user a question when triggered and keeps the answer for later pulls. The inputs are
 * pulled before the box opens, and output 0 fires after it closes, so consumers read the new
 * answer.
 */
#include "components/gui/InstMsgBox.h"

#include "components/data/memory/MemPins.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/MessageBox.h"

REGISTER_COMPONENT_CLASS(CInstMsgBox, CreateComponentOf<CInstMsgBox>);

UINT CInstMsgBox::StyleOf(int icon, int buttons)
{
    const UINT buttonStyle = buttons == 1 ? MB_OKCANCEL : buttons == 2 ? MB_YESNO : MB_OK;
    constexpr UINT kIcons[] = {MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONERROR};
    // Icon numbers start at 1: 3 picks kIcons[2], the warning, while 0 or 5 shows no icon.
    const UINT iconStyle = icon >= 1 && icon <= 4 ? kIcons[icon - 1] : 0;
    return buttonStyle | iconStyle;
}

void CInstMsgBox::L2R_TriggerId(int id, short index)
{
    if (index != 0 || !GetEngine())
        return;
    const CString text = PullString(*this, 1, id);
    CString caption = PullString(*this, 2, id);
    const int icon = PullInt(*this, 3, id);
    const int buttons = PullInt(*this, 4, id);
    // A linked caption that is empty stays empty.
    if (caption.IsEmpty() && !GetInput(2)->HasLinks())
        caption = GetProductName();
    CSynth* synth = SynthOf(GetEngine());
    // Without a window no box appears and the previous answer stays, yet output 0 still fires.
    if (HWND window = synth ? synth->GetViewWindow() : nullptr)
        m_answer = MessageBoxA(window, text, caption, StyleOf(icon, buttons));
    Fire(*this, 0, id);
}

bool CInstMsgBox::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return m_answer == IDOK || m_answer == IDYES;
}

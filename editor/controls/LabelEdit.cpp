/*
 * Reads the text while the window still exists, closes it, then reports; each OnCreate resets the
 * flag that stops repeats.
 */
#include "editor/controls/LabelEdit.h"

int CLabelEdit::OnCreate()
{
    const int result = CInPlaceEdit::OnCreate();
    m_ended = false;
    return result;
}

void CLabelEdit::Close(bool byTab, bool byClick)
{
    const CString text = GetWindowText();
    if (m_ended)
        return;
    m_ended = true;
    CInPlaceEdit::Close(byTab, byClick);
    if (m_onEnd)
        m_onEnd(text, byTab, byClick);
}

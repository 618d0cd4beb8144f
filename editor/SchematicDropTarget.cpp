/*
 * Forwards the steps of a drag to the owning window and turns its yes or no on enter and over into
 * a copy effect or none. Entering clears the remembered answer, so a new drag starts with a fresh
 * question.
 */
#include "editor/SchematicDropTarget.h"

#include "editor/SchematicWnd.h"

void CSchematicDropTarget::ClearCache()
{
    m_lastKeyState = 0;
    m_lastX = m_lastY = kNoPoint;
    m_lastAnswer = DROPEFFECT_NONE;
}

DROPEFFECT CSchematicDropTarget::OnDragEnter(HWND /*window*/, COleDataObject* data, DWORD /*keyState*/, CPoint point)
{
    ClearCache();
    return m_owner->OnDropEnter(data, point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CSchematicDropTarget::OnDragOver(HWND /*window*/, COleDataObject* data, DWORD keyState, CPoint point)
{
    if (keyState == m_lastKeyState && point.x == m_lastX && point.y == m_lastY)
        return m_lastAnswer;
    m_lastAnswer = m_owner->OnDropOver(data, point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    // The key state is not passed to the window; a change in it only causes the window to be asked
    // again.
    m_lastKeyState = keyState;
    m_lastX = point.x;
    m_lastY = point.y;
    return m_lastAnswer;
}

bool CSchematicDropTarget::OnDrop(HWND /*window*/, COleDataObject* data, DROPEFFECT /*effect*/, CPoint point)
{
    return m_owner->OnDrop(data, point);
}

void CSchematicDropTarget::OnDragLeave(HWND /*window*/)
{
    m_owner->OnDropLeave();
}

#pragma once

// CSchematicDropTarget: the schematic window's drop target. It hands each
// step of a drag from another program to the window's drop handlers, which
// decide what is taken, and keeps the last drag-over answer: while the key
// state and the point stay the same, the window is not asked again (its
// handler hit-tests the components and tells the one under the pointer
// about the files each time).
//
// Threads: the window layer's thread.

#include "platform/DropTarget.h"

class CSchematicWnd;

class CSchematicDropTarget : public COleDropTarget {
public:
    explicit CSchematicDropTarget(CSchematicWnd* owner) : m_owner(owner) {}

    DROPEFFECT OnDragEnter(HWND window, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(HWND window, COleDataObject* data, DWORD keyState, CPoint point) override;
    bool OnDrop(HWND window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    void OnDragLeave(HWND window) override;

private:
    // No real point after a drag-enter equals these.
    static constexpr int kNoPoint = -999;
    void ClearCache();

    CSchematicWnd* m_owner; // not owned
    DWORD m_lastKeyState = 0;
    int m_lastX = kNoPoint;
    int m_lastY = kNoPoint;
    DROPEFFECT m_lastAnswer = DROPEFFECT_NONE;
};

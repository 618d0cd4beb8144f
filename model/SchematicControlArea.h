#pragma once

// CSchematicControlArea: where an area of a view lies in a window, the
// answer of a window-area request (R2L_GetWndArea) that the view's source
// gives: its owner (the source that answered, compared with the engine's
// mouse source), the rectangle in the window's pixels, the accumulated
// drawing scale and the window that native controls over the area are
// children of.

#include "model/InstTypes.h"
#include "platform/Handles.h"

class CSchematicControlArea {
public:
    explicit CSchematicControlArea(CInst* owner) : m_owner(owner) {}

    CInst* GetOwner() const { return m_owner; }
    void SetRect(const RectF& rect) { m_rect = rect; }
    RectF GetRect() const { return m_rect; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetWindow(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }

private:
    CInst* m_owner; // not owned
    RectF m_rect;
    float m_scale = 1.0f;
    HWND m_window = nullptr; // not owned
};

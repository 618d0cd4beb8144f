#pragma once

// CInstViewWindow (1189): a top-level window of its own whose client area
// is the view at its View output: views, primitives, mouse components and
// controls linked below draw into it and get its mouse input as on a front
// panel, at a fixed zoom of 8 pixels per grid unit. Its inputs show or hide
// it and set its client size, frame style and title; output 1 tells
// whether it is visible. The window exists, hidden, from construction on
// (on the display, framed by its window manager, from its first show once
// a display is open); it is also the parent of the native controls opened
// over its view.
//
// Threads: the GUI thread (window messages, paints and updates).

#include "model/Inst.h"
#include "model/SchematicControlArea.h"
#include "platform/Wnd.h"

#include <memory>

class CInstViewWindow : public CInst {
public:
    static constexpr short kTypeId = 1189;
    static constexpr float kZoom = 8.0f;

    CInstViewWindow(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstViewWindow() override;

    void L2R_TriggerId(int id, short index) override;
    bool IsInputActive(int /*index*/) override { return false; }
    bool R2L_GetBoolean(int id, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;

    class CViewWindow : public CWnd {
    public:
        explicit CViewWindow(CInstViewWindow& owner) : m_owner(owner) {}

    protected:
        void OnPaint() override;
        BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
        void OnSize(UINT type, int width, int height) override;
        void OnLButtonDown(UINT flags, CPoint point) override;
        void OnLButtonDblClk(UINT flags, CPoint point) override;
        void OnLButtonUp(UINT flags, CPoint point) override;
        void OnRButtonDown(UINT flags, CPoint point) override;
        void OnRButtonDblClk(UINT flags, CPoint point) override;
        void OnRButtonUp(UINT flags, CPoint point) override;
        void OnMouseMove(UINT flags, CPoint point) override;
        void OnMouseLeave() override;
        BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
        BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
        void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
        LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        bool HasCapture() const { return ::GetCapture() == m_hWnd; }

        CInstViewWindow& m_owner;
        bool m_leavePending = false;                   // a leave notice was asked for and has not come
        std::unique_ptr<Gdiplus::Bitmap> m_backBitmap; // the last paint's picture
    };

    CViewWindow& GetWindow() { return *m_window; }
    bool IsVisible() const { return m_visible; }
    // The event at a client pixel, sent to the view below (with an engine
    // and while visible); wheel in notches.
    void SendMouse(int kind, CPoint pixel, float wheel = 0.0f);
    void VisibilityChanged(bool shown);
    RectF ClientArea() const;

private:
    void Update(int id);

    bool m_visible = false;
    RectF m_viewArea;
    CSchematicControlArea m_wndArea{this};
    std::unique_ptr<CViewWindow> m_window;
};

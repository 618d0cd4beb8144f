#pragma once

// CToolTip: the editor's own tooltip, a small top-level window that shows a
// text of one or more lines near the pointer once the pointer has rested for
// a second over the tool rectangle its owner gave, and goes away when the
// pointer moves, a button is pressed, the wheel turns, or after a minute.
// A text of several lines has its first line as a bold title. The owner
// passes its mouse messages on (RelayEvent) and hears WM_NOTIFY with
// kToolTipShowNotification just before the tip shows.
//
// Threads: the window layer's thread (the owner's).

#include "platform/CString.h"
#include "platform/Wnd.h"

#include <vector>

inline constexpr UINT_PTR kToolTipShowNotification = 99003;

struct CToolTipShowHeader {
    HWND from = nullptr; // the tip window
    UINT_PTR controlId = 0;
    UINT code = 0;
};

class CToolTip : public CWnd {
public:
    static constexpr UINT_PTR kWaitTimer = 1;
    static constexpr UINT_PTR kShowTimer = 2;
    static constexpr UINT kInitialDelayMs = 1000;
    static constexpr UINT kAutoHideDelayMs = 60000;

    explicit CToolTip(CWnd* owner) : m_owner(owner) {}
    ~CToolTip() override;

    // Creates the (hidden, empty) tip window; the owner calls it when it is
    // created itself.
    bool Create(CWnd* owner);
    // toolRect in the owner's client pixels.
    void Show(const CString& text, const RECT& toolRect);
    void SetText(const CString& text);
    void Activate();
    void Hide();
    // The owner's mouse messages: a move tracks the pointer, a button or the
    // wheel dismisses the tip.
    void RelayEvent(UINT message);

    bool IsActive() const { return m_active; }
    bool IsShowing() const { return m_timer == kShowTimer; }
    const std::vector<CString>& GetLines() const { return m_lines; }
    const RECT& GetToolRect() const { return m_toolRect; }
    // The tip window's size for its lines (pixels).
    SIZE Measure();

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    void Track();
    void StopTimer();
    void Dismiss();
    bool IsTitle(std::size_t line) const { return line == 0 && m_lines.size() > 1; }

    CWnd* m_owner; // borrowed: the window the tip serves
    bool m_active = false;
    UINT_PTR m_timer = 0; // 0, kWaitTimer or kShowTimer
    RECT m_toolRect{};
    POINT m_rest{}; // screen position of the pointer when the wait last started
    std::vector<CString> m_lines;
};

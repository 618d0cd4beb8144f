#pragma once

// CToolboxFrame: the toolbox's window, holding its panes: the search box
// across the top (39 pixels), the tag bar at the left below it, the filter
// bar right of the tag bar and the list panel below the filter bar. When
// a bar is shown, hidden or resized the frame approaches the new layout in
// up to 16 passes, each covering three quarters of the remaining distance,
// the last one snapping to it; messages pending between passes are handled
// so that the passes show as an animation.
//
// Threads: the GUI thread.

#include "platform/Wnd.h"

#include <vector>

class CToolbox;

class CToolboxFrame : public CWnd {
public:
    static constexpr int kPasses = 16;
    static constexpr float kApproach = 0.75f;
    static constexpr int kBottomMargin = 6;

    // toolbox: borrowed; owns the frame and the panes.
    explicit CToolboxFrame(CToolbox* toolbox) : m_toolbox(toolbox) {}

    // Makes the frame and its panes' windows.
    bool Create(HWND parent, int x, int y, int width, int height);
    // Lays the panes out; returns the number of passes made.
    int Layout();
    // Writes the "Show Tag Bar" preference and lays out again.
    void SetShowTagBar(bool show);
    // The widths the tag bar took in the passes of the last layout.
    const std::vector<int>& GetTagWidthSteps() const { return m_tagWidthSteps; }

protected:
    void OnSize(UINT type, int width, int height) override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnPaint() override;

private:
    CToolbox* m_toolbox;
    std::vector<int> m_tagWidthSteps;
};

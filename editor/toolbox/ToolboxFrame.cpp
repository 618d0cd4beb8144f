/*
 * Creates the toolbox's panes as child windows and moves them step by step to the layout the
 * preferences ask for. Layout keeps no animation state of its own: each pass reads the present
 * sizes back from the windows, computes the next step with Approach and applies it with Place.
 * Resizing the frame and switching the tag bar both lay out the tag bar's buttons first and then
 * run Layout.
 */
#include "editor/toolbox/ToolboxFrame.h"

#include "editor/toolbox/Toolbox.h"
#include "engine/Preferences.h"
#include "platform/MessageLoop.h"

#include <climits>
#include <cmath>

namespace {

// Caps the messages handled after one pass, so that a steady stream of them cannot hold up the
// layout.
constexpr int kPumpedMessages = 50;

int WindowWidth(const CWnd& window)
{
    RECT r{};
    if (window.GetSafeHwnd())
        window.GetClientRect(&r);
    return r.right - r.left;
}

int WindowHeight(const CWnd& window)
{
    RECT r{};
    if (window.GetSafeHwnd())
        window.GetClientRect(&r);
    return r.bottom - r.top;
}

// One pass's step from current towards target: the whole way once the
// step would be a pixel or less.
int Approach(int current, int target, float factor, bool& settled)
{
    // From 0 to 100 with factor 0.75 the passes give 75, 93, 98 and 99; the next step would be
    // 0.75, so the fifth returns 100 and leaves settled as it was. With factor 1 the target is
    // reached at once.
    const float d = static_cast<float>(target - current) * factor;
    if (std::fabs(d) > 1) {
        settled = false;
        return current + static_cast<int>(d);
    }
    return target;
}

void Place(CWnd& pane, int left, int top, int right, int bottom, bool showWhenNotEmpty)
{
    if (!pane.GetSafeHwnd())
        return;
    pane.MoveWindow(left, top, right - left, bottom - top, TRUE);
    // The search box passes false, which leaves its visibility alone; the other panes are hidden
    // while they have no area.
    if (showWhenNotEmpty)
        pane.ShowWindow(right > left && bottom > top ? SW_SHOW : SW_HIDE);
}

} // namespace

bool CToolboxFrame::Create(HWND parent, int x, int y, int width, int height)
{
    if (!CreateEx(0, nullptr, "Toolbox", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, 0))
        return false;
    const int h = CToolboxSearchBox::kHeight;
    // The frame's window must exist by now, as it is the parent. The two bars start empty and get
    // their size from Layout; the first pane that fails ends the chain.
    return m_toolbox->GetSearchBox().Create(m_hWnd, 0, 0, width, h) && m_toolbox->GetTagBar().Create(m_hWnd, 0, h, 0, 0)
           && m_toolbox->GetFilterBar().Create(m_hWnd, 0, h, 0, 0)
           && m_toolbox->GetListPanel().Create(m_hWnd, 0, h, width, height - h);
}

int CToolboxFrame::Layout()
{
    CToolboxTagBar& tagBar = m_toolbox->GetTagBar();
    CToolboxFilterBar& filterBar = m_toolbox->GetFilterBar();
    const CPreferences& preferences = CPreferences::Get();
    const int top = CToolboxSearchBox::kHeight;
    m_tagWidthSteps.clear();
    int passes = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const float factor = pass < kPasses - 1 ? kApproach : 1.0f;
        RECT client{};
        // Read anew on each pass, since messages handled in between may have resized the frame.
        if (m_hWnd)
            GetClientRect(&client);
        client.bottom -= kBottomMargin;
        if (client.right <= client.left || client.bottom <= client.top)
            break;
        ++passes;
        bool settled = true;
        const int tagTarget = preferences.m_showTagBar ? static_cast<int>(tagBar.GetRight()) : 0;
        const int tagWidth = Approach(WindowWidth(tagBar), tagTarget, factor, settled);
        m_tagWidthSteps.push_back(tagWidth);
        // The bar's height depends on how its buttons wrap in the width left by the tag bar, so
        // this comes before GetHeight.
        filterBar.LayoutButtons(client.right - tagWidth);
        const int filterTarget = preferences.m_showFilterPane ? filterBar.GetHeight() : 0;
        const int filterHeight = Approach(WindowHeight(filterBar), filterTarget, factor, settled);

        Place(tagBar, 0, top, tagWidth, client.bottom, true);
        Place(m_toolbox->GetSearchBox(), 0, 0, client.right, top, false);
        Place(filterBar, tagWidth, top, client.right, top + filterHeight, true);
        Place(m_toolbox->GetListPanel(), tagWidth, top + filterHeight, client.right, client.bottom, true);
        tagBar.Redraw();
        filterBar.Redraw();
        m_toolbox->GetListPanel().Redraw();
        for (int i = 0; i < kPumpedMessages && GetGuiLoop().PumpOne(UINT_MAX); ++i) {
        }
        if (settled)
            break;
    }
    return passes;
}

void CToolboxFrame::SetShowTagBar(bool show)
{
    CPreferences& preferences = CPreferences::Get();
    preferences.m_showTagBar = show;
    preferences.Save();
    // Layout takes its target width from the tag bar's GetRight, so the buttons are placed first.
    m_toolbox->GetTagBar().LayoutButtons(false, false);
    Layout();
}

void CToolboxFrame::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    m_toolbox->GetTagBar().LayoutButtons(false, false);
    Layout();
}

void CToolboxFrame::OnPaint()
{
    // Constructing the paint DC validates the window; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
}

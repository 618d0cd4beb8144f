/*
 * Shows the toolbox entries as a scrolling column and turns mouse and keyboard input into a
 * current entry, an insertion or a drop. Layout stacks the entries from y = 0 in list coordinates;
 * m_scroll, which is 0 or negative, is added to get panel coordinates and subtracted to find what
 * the mouse is over. Painting goes through a buffer: Redraw discards it and draws at once, while a
 * plain paint message can reuse it. Modules far from the visible part are unloaded after scrolling
 * and are loaded again when their preview is drawn. Insertions and drops are passed to the
 * toolbox.
 */
#include "editor/toolbox/ToolboxItemsWnd.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/Preferences.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>

using namespace Gdiplus;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kEmptyFontId = 21;
constexpr float kEmptyFontSize = 11;
constexpr float kWheelStep = 40; // pixels per notch

// Written as negated comparisons so that negative sizes, which Intersection gives for rectangles
// that are apart, and NaN count as empty too.
bool IsEmptyArea(const RectF& r)
{
    return !(r.Width > kEpsilon) || !(r.Height > kEpsilon);
}

// Does not check for overlap: spans 0 to 10 and 20 to 30 give a width of -10, so the result has to
// go through IsEmptyArea.
RectF Intersection(const RectF& a, const RectF& b)
{
    const float left = std::max(a.X, b.X), top = std::max(a.Y, b.Y);
    const float right = std::min(a.GetRight(), b.GetRight()), bottom = std::min(a.GetBottom(), b.GetBottom());
    return RectF(left, top, right - left, bottom - top);
}

RectF Moved(RectF r, float dy)
{
    r.Y += dy;
    return r;
}

} // namespace

bool CToolboxItemsWnd::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Toolbox list", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, 0) != FALSE;
}

// Compares pointers and does not touch the entry, so it can be asked about one that has left the
// list.
bool CToolboxItemsWnd::IsListed(const CGOToolboxItem* item) const
{
    return item && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

// The -1 for an entry that is not listed, null included, is relied on by OnKeyDown.
int CToolboxItemsWnd::IndexOf(const CGOToolboxItem* item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// Resets the insert count even when the entry stays the same, so SelectItem calls it only for a
// change. The former entry is still accessed here and must be alive.
void CToolboxItemsWnd::SetCurrent(CGOToolboxItem* item)
{
    if (m_current)
        m_current->SetHot(false);
    m_current = item;
    m_insertCount = 1;
}

void CToolboxItemsWnd::SetInsertCount(int count)
{
    m_insertCount = std::max(count, 0);
    Redraw();
}

// The entries of the former list are accessed until this returns, both by Layout, which may clear
// the current one, and by the loop below, so they must not be destroyed earlier. It does not call
// Redraw.
void CToolboxItemsWnd::SetItems(const std::vector<CGOToolboxItem*>& items)
{
    std::vector<CGOToolboxItem*> old = std::move(m_items);
    m_items = items;
    Layout();
    UnloadHiddenItems();
    const std::unordered_set<const CGOToolboxItem*> listed(m_items.begin(), m_items.end());
    // UnloadHiddenItems sees only the new list, so modules of entries that dropped out are
    // unloaded here.
    for (CGOToolboxItem* item : old)
        if (item->GetModuleEntry() && !listed.count(item))
            item->GetModuleEntry()->Unload();
}

// An entry that is not listed, or null, clears the selection. Choosing the current entry again
// keeps its insert count. Each path ends in a redraw.
void CToolboxItemsWnd::SelectItem(CGOToolboxItem* item, bool animate)
{
    if (!IsListed(item)) {
        if (m_current)
            SetCurrent(nullptr);
        Redraw();
        return;
    }
    if (item != m_current)
        SetCurrent(item);
    ScrollIntoView(item, animate);
}

// Moves the list just far enough to show the entry. In a 300 high panel at scroll 0, an entry from
// 350 to 400 gives the target 300 - 400 = -100. An entry already in view leaves the target at the
// present scroll, but the list is still redrawn.
void CToolboxItemsWnd::ScrollIntoView(CGOToolboxItem* item, bool animate)
{
    const RectF r = item->GetRect();
    const float b = m_scroll;
    float target = b;
    if (b + r.Y < 0)
        target = -r.Y;
    else if (m_height < r.Y + r.Height + b)
        target = m_height - (r.Y + r.Height);
    // Distances up to 10 pixels are covered in one jump. The difference is positive when the
    // scroll value has to fall, which is the sign AnimateScroll expects.
    if (animate && std::fabs(b - target) > 10) {
        AnimateScroll(b - target, (b - target) / 10);
        return;
    }
    SetScroll(target);
    UnloadHiddenItems();
    Redraw();
}

// The scroll at which the last entry ends at the panel's bottom: -700 for a 1000 high list in a
// 300 high panel, and 0 when everything fits. It needs entries already placed by Layout.
float CToolboxItemsWnd::GetMinScroll() const
{
    if (m_items.empty())
        return 0;
    return std::min(0.0f, m_height - m_items.back()->GetRect().GetBottom());
}

// Both values are 0 or negative, so the quotient runs from 0 at the top to 1 at the end: -350 /
// -700 = 0.5. A list that cannot scroll gives 0 and avoids the division.
float CToolboxItemsWnd::GetScrollFraction(float value) const
{
    const float least = GetMinScroll();
    if (m_items.empty() || least == 0)
        return 0;
    return std::clamp(value / least, 0.0f, 1.0f);
}

// Sets the scroll and the thumb's position together so that they agree. The clamp is valid because
// GetMinScroll is at most 0.
void CToolboxItemsWnd::SetScroll(float value)
{
    m_scroll = std::clamp(value, GetMinScroll(), 0.0f);
    m_scrollbarPosition = GetScrollFraction(m_scroll);
}

// Runs all frames before it returns, and a positive distance lowers the scroll. A distance of 100
// with step 10 moves 20 per frame, so remaining goes 100, 80, 60, 40, 20, 0. The result is the
// signed change of the scroll.
float CToolboxItemsWnd::AnimateScroll(float distance, float step)
{
    float remaining = std::fabs(distance);
    step = std::fabs(step);
    const float direction = distance < 0 ? 1.0f : -1.0f;
    float total = 0;
    while (remaining > 0) {
        const float s = std::min(remaining, step);
        if (s == 0 || m_items.empty())
            break;
        const float old = m_scroll;
        // Twice the step: with the tenth of ScrollIntoView, five frames.
        SetScroll(old + direction * 2 * s);
        UnloadHiddenItems();
        Redraw();
        const float applied = std::fabs(m_scroll - old);
        total += m_scroll - old;
        // SetScroll stopped at an end of the list; without this check remaining would not shrink
        // and the loop would not end.
        if (applied < 0.00001f)
            break;
        remaining -= applied;
    }
    return total;
}

// Places the entries and derives the values that depend on the list's height. Without a window the
// panel counts as 0 by 0.
void CToolboxItemsWnd::Layout()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    m_width = static_cast<float>(client.right - client.left);
    m_height = static_cast<float>(client.bottom - client.top);
    if (m_current && !IsListed(m_current))
        SetCurrent(nullptr);
    // Entries measure their texts with a graphics of the screen's kind.
    Bitmap measureBitmap(1, 1, PixelFormat32bppPARGB);
    Graphics measure(&measureBitmap);
    const bool plainRows = m_toolbox && m_toolbox->IsShowingSelectionItems();
    const float scale = CPreferences::Get().m_toolboxScale;
    float y = 0;
    for (CGOToolboxItem* item : m_items) {
        // Set before the entry's layout, which takes the buttons into account when it measures.
        item->GetFavouriteButton().SetVisible(!plainRows);
        item->GetTagsPart().SetVisible(!plainRows);
        item->Layout(&measure, PointF(0, y), m_width, scale);
        y += item->GetRect().Height;
    }
    m_scrollbarRect = RectF(m_width - kScrollbarWidth, 0, kScrollbarWidth, m_height);
    // The visible share of the list, 300 / 1000 = 0.3 for instance; 1 means that no thumb is
    // drawn.
    const float proportion = y > 0 ? std::clamp(m_height / y, 0.0f, 1.0f) : 1.0f;
    if (proportion != m_thumbProportion)
        m_thumbProportion = proportion;
    // How many entries of average height fill the panel: 20 entries in 1000 pixels average 50, so
    // a 300 high panel holds 6.
    m_pageSize = m_items.empty() || y <= 0 ? 0 : m_height / (y / static_cast<float>(m_items.size()));
    // The range may have changed with the new heights, so the old scroll is clamped again once the
    // entries are placed.
    SetScroll(m_scroll);
}

// The margin of one panel height on both sides keeps short scrolls from loading the same modules
// again. For a 300 high panel the band runs from -300 to 600.
void CToolboxItemsWnd::UnloadHiddenItems()
{
    const RectF band(-1e9f, -m_height, 2e9f, 3 * m_height); // from one panel height above to one below
    const float s = std::trunc(m_scroll);
    for (CGOToolboxItem* item : m_items) {
        CModule* module = item->GetModuleEntry();
        if (!module)
            continue;
        if (IsEmptyArea(Intersection(Moved(item->GetRect(), s), band)))
            module->Unload(); // an entry without a file keeps its module
    }
}

// Draws at once and does not wait for a paint message, which is what makes the single frames of
// AnimateScroll visible. In a hidden window only the buffer is dropped, and the next paint fills
// it.
void CToolboxItemsWnd::Redraw()
{
    m_buffer.Release();
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CToolboxItemsWnd::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CToolboxItemsWnd::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    Layout();
    Redraw();
}

// Both 0 and 1 hide the progress line, since Paint draws it only strictly between them.
void CToolboxItemsWnd::SetProgress(float progress)
{
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    Redraw();
}

// Uses the size of the last Layout, not the window's present one.
void CToolboxItemsWnd::Paint(Graphics* target)
{
    const int width = static_cast<int>(m_width), height = static_cast<int>(m_height);
    if (width <= 0 || height <= 0)
        return;
    m_buffer.SetSize(width, height);
    // A picture still in the buffer is copied as it is, so a change of state shows only after
    // Redraw has released it.
    if (m_buffer.DrawCachedTo(target))
        return;
    Graphics* g = m_buffer.GetGraphics();
    if (!g)
        return;
    ++m_paintCount;
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0.0f, 0.0f, m_width, m_height);
    const RectF client(0, 0, m_width, m_height);
    if (m_items.empty()) {
        CGraphicsQualityScope quality(g, true);
        const std::unique_ptr<Font> font(CreateUiFont(kEmptyFontId, kEmptyFontSize));
        DrawTextInRect(g, client, GetEmptyText(), font.get(), Color(kEmptyText), StringAlignmentCenter,
                       StringAlignmentCenter, true);
    } else {
        // Whole pixels only; ItemAt cuts the scroll off the same way, so a click meets the entry
        // drawn there.
        const float s = std::trunc(m_scroll);
        const PointF offset(0, s);
        bool drawn = false;
        for (CGOToolboxItem* item : m_items) {
            if (IsEmptyArea(Intersection(Moved(item->GetRect(), s), client))) {
                if (drawn)
                    break; // the entries below are all outside too
                continue;
            }
            drawn = true;
            item->Paint(g, 1, &offset);
        }
    }
    // The scrollbar: its thumb, where the list is longer than the panel.
    if (m_thumbProportion < 1) {
        const float thumbHeight = std::max(m_height * m_thumbProportion, 8.0f);
        // The thumb travels over what its own height leaves free: 90 high in a 300 high panel, at
        // fraction 0.5 its top is 210 * 0.5 = 105.
        const float top = (m_height - thumbHeight) * m_scrollbarPosition;
        SolidBrush thumb{Color(0x50000000)};
        g->FillRectangle(&thumb, RectF(m_scrollbarRect.X + 2, top, m_scrollbarRect.Width - 4, thumbHeight));
    }
    if (m_progress > 0 && m_progress < 1) {
        SolidBrush line{Color(kProgressLine)};
        g->FillRectangle(&line, RectF(0, 0, m_width * m_progress, kProgressHeight));
    }
    m_buffer.DrawCachedTo(target);
}

CGOToolboxItem* CToolboxItemsWnd::ItemAt(CPoint point) const
{
    const PointF p(static_cast<float>(point.x), static_cast<float>(point.y) - std::trunc(m_scroll));
    for (CGOToolboxItem* item : m_items)
        if (item->GetRect().Contains(p))
            return item;
    return nullptr;
}

// A click on the favourite button flips it and starts no drag, but the entry becomes the current
// one either way.
void CToolboxItemsWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    SetFocus();
    CGOToolboxItem* item = ItemAt(point);
    if (!item)
        return;
    const PointF p(static_cast<float>(point.x), static_cast<float>(point.y) - std::trunc(m_scroll));
    CGOToolboxItemFavouriteBtn& favourite = item->GetFavouriteButton();
    if (favourite.IsVisible() && favourite.GetRect().Contains(p)) {
        favourite.SetPressed(!favourite.IsPressed());
    } else {
        // The entry may be dragged out of the panel.
        m_pressed = item;
        m_pressPoint = point;
        m_dragging = false;
        // With the capture, moves and the release still arrive here once the mouse has left the
        // panel.
        if (m_hWnd)
            SetCapture();
    }
    SelectItem(item, true);
    Redraw();
}

// Once the distance is exceeded the drag stays on until the release, even if the mouse comes back
// to where it started.
void CToolboxItemsWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_pressed || !(flags & MK_LBUTTON))
        return;
    if (std::abs(point.x - m_pressPoint.x) > kDragDistance || std::abs(point.y - m_pressPoint.y) > kDragDistance)
        m_dragging = true;
}

void CToolboxItemsWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    // Fetched first, because the next lines clear the drag state.
    CGOToolboxItem* dragged = GetDraggedItem();
    m_pressed = nullptr;
    m_dragging = false;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    // The entry may have left the list while it was being dragged.
    if (!dragged || !m_toolbox || !IsListed(dragged))
        return;
    POINT screen{point.x, point.y};
    if (m_hWnd)
        ClientToScreen(&screen);
    m_toolbox->DropItemAt(dragged, CPoint(screen.x, screen.y));
}

// Selects without animation, so the insertion follows at once; an entry already current keeps its
// insert count.
void CToolboxItemsWnd::OnLButtonDblClk(UINT /*flags*/, CPoint point)
{
    CGOToolboxItem* item = ItemAt(point);
    if (item && m_toolbox) {
        SelectItem(item, false);
        m_toolbox->InsertCurrent();
    }
}

BOOL CToolboxItemsWnd::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    // Windows reports 120 per notch, so a notch forward adds 40 and moves towards the top, and a
    // delta of 60 adds 20.
    SetScroll(m_scroll + kWheelStep * delta / 120.0f);
    UnloadHiddenItems();
    Redraw();
    return TRUE;
}

void CToolboxItemsWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    // Without a current entry the index is -1: Down then selects the first entry and Up does
    // nothing.
    const int index = IndexOf(m_current);
    if (key == VK_RETURN && m_toolbox)
        m_toolbox->InsertCurrent();
    else if (key == VK_DOWN && index + 1 < static_cast<int>(m_items.size()))
        SelectItem(m_items[index + 1], true);
    else if (key == VK_UP && index > 0)
        SelectItem(m_items[index - 1], true);
}

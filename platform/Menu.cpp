/*
 * Keeps menus as lists of items, each popup item owning its submenu, and shows them in windows of
 * their own without blocking the caller. A single tracker, held by OpenMenu(), owns a stack of
 * open levels; the level windows pass painting and input on to it, the pointer in screen
 * coordinates. The first level's window holds capture and focus for the whole stack. Ending a menu
 * hides its windows at once, while a posted call later destroys the tracker and then runs the
 * callback with the chosen id, or 0 for no choice.
 */
#include "platform/Menu.h"

#include "platform/Gdiplus.h"
#include "platform/MessageLoop.h"
#include "platform/Monitors.h"
#include "platform/Utf16.h"
#include "platform/Wnd.h"

#include <algorithm>
#include <cmath>

// ---- CMenu ----------------------------------------------------------------------------------

void CMenu::AppendMenu(UINT flags, UINT id, const CString& text)
{
    // Both flags are masked off because the tracker acts on them: an owner-drawn item needs the
    // data that AppendOwnerDrawn stores, and a popup needs a submenu.
    m_items.push_back(Item{flags & ~(MF_POPUP | MF_OWNERDRAW), id, text, nullptr});
}

void CMenu::AppendOwnerDrawn(UINT flags, UINT id, UINT_PTR data)
{
    m_items.push_back(Item{(flags | MF_OWNERDRAW) & ~MF_POPUP, id, CString(), nullptr, data});
}

// A width of 0 leaves the column at its minimum width. It also counts as measured, since only
// negative widths are replaced by a text's width.
void CMenu::MeasureItem(MEASUREITEMSTRUCT& measure) const
{
    measure.itemWidth = 0;
    measure.itemHeight = static_cast<UINT>(qm::MenuItemHeight());
}

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE: return 0x00F2F2F2; // the menus' face
    case COLOR_BTNHIGHLIGHT: return 0x00FFFFFF;
    case COLOR_3DLIGHT: return 0x00E3E3E3;
    default: return 0;
    }
}

CMenu* CMenu::AppendPopup(UINT flags, const CString& text)
{
    // The submenu lives on the heap, so the returned pointer stays good when m_items grows and
    // moves its items. The parent item owns it.
    m_items.push_back(Item{flags | MF_POPUP, 0, text, std::make_unique<CMenu>()});
    return m_items.back().submenu.get();
}

// Searches depth first and returns the first match. An item with a submenu is searched but never
// matched itself, and separators are passed over, so an id they share with a command does no harm.
// The pointer holds only until items are added to the menu it was found in.
CMenu::Item* CMenu::FindCommand(UINT id)
{
    for (Item& item : m_items) {
        if (item.submenu) {
            if (Item* found = item.submenu->FindCommand(id))
                return found;
        } else if (item.id == id && !(item.flags & MF_SEPARATOR)) {
            return &item;
        }
    }
    return nullptr;
}

// Returns the earlier MF_CHECKED bit, or -1 when no command has the id. Only the check bit of the
// item changes, whatever else check contains.
int CMenu::CheckMenuItem(UINT id, UINT check)
{
    Item* item = FindCommand(id);
    if (!item)
        return -1;
    const int previous = static_cast<int>(item->flags & MF_CHECKED);
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

// ---- Tracking -------------------------------------------------------------------------------

namespace {

constexpr int kRowHeight = 20;
constexpr int kFrame = 2;
constexpr int kTextLeft = 22;  // the check mark's room
constexpr int kTextRight = 24; // the submenu arrow's room
constexpr float kFontPixels = 12.0f;
constexpr Gdiplus::ARGB kBack = 0xFFF2F2F2, kHot = 0xFF3272C8, kText = 0xFF000000, kHotText = 0xFFFFFFFF,
                        kGreyText = 0xFF909090, kLine = 0xFFB4B4B4, kFrameColour = 0xFF646464;

// Items with a submenu count as selectable too; callers that want a command must test submenu as
// well.
bool IsSelectable(const CMenu::Item& item)
{
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The work area of the primary monitor. Menu windows are placed inside it, and their shown rows
// and columns are limited by it.
CRect ScreenArea()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    return CRect(info.rcWork);
}

class CMenuTracker;

// The window of one open menu level; the tracker does all the work.
class CMenuWindow : public CWnd {
public:
    CMenuWindow(CMenuTracker& tracker, int level) : m_tracker(tracker), m_level(level) {}

protected:
    void OnPaint() override;
    // Paint fills the whole client area, so erasing first would only add flicker.
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnCaptureChanged(HWND window) override;

private:
    // The first level's window has the capture, so it also receives pointer messages that lie over
    // submenus or outside the menu. Screen coordinates let the tracker compare such a point with
    // every level's window.
    POINT Screen(CPoint point)
    {
        POINT p = point;
        ClientToScreen(&p);
        return p;
    }

    CMenuTracker& m_tracker;
    int m_level;
};

// One open level: its items laid out in columns, the part of them shown,
// its hot item and its window.
struct MenuLevel {
    // Borrowed, and read on each paint and input. The vectors below are sized when the level
    // opens, so the menu must stay alive and keep its item count until the tracker is gone.
    const CMenu* menu = nullptr;
    // Ascending and starting with 0; ColumnOf's binary search relies on both.
    std::vector<int> columnStart; // the first item of each column
    std::vector<int> itemWidth;   // text widths, -1 until measured
    std::vector<int> rowHeight;   // each item's
    int tallest = 0;              // rows of the longest column
    // The scroll position. firstRow applies to all columns alike, so they scroll up and down
    // together.
    int firstColumn = 0, firstRow = 0;
    int shownRows = 0;
    // An index into the menu's items, -1 for none.
    int hot = -1;
    int opener = -1; // the item of the level before that opened this one
    std::unique_ptr<CMenuWindow> window;

    // The last column that starts at or before the item. With columnStart {0, 5, 9}, item 6 has
    // the upper bound at index 2, which gives column 1.
    int ColumnOf(int item) const
    {
        return static_cast<int>(std::upper_bound(columnStart.begin(), columnStart.end(), item) - columnStart.begin())
               - 1;
    }
    // One past the column's last item; the last column ends with the menu.
    int ColumnEnd(int column) const
    {
        return column + 1 < static_cast<int>(columnStart.size()) ? columnStart[column + 1] : menu->GetItemCount();
    }
    // How far below the column's first shown row the row starts (rows
    // counted from the column's first item).
    int RowOffset(int column, int row) const
    {
        // Rows can differ in height when they are owner-drawn, so the heights are added up. The
        // first shown row, or one above it, gives 0.
        int y = 0;
        for (int r = firstRow; r < row; ++r)
            y += rowHeight[columnStart[column] + r];
        return y;
    }
    // The height of the column's shown rows.
    int ColumnHeight(int column) const
    {
        const int start = columnStart[column];
        return RowOffset(column, std::min(firstRow + shownRows, ColumnEnd(column) - start));
    }
};

// Runs one menu from opening to choice. Once Open has succeeded there is at least one level, which
// the input methods and Finish rely on.
class CMenuTracker {
public:
    CMenuTracker(std::function<void(UINT)> done, HWND owner)
        : m_done(std::move(done)), m_owner(owner), m_serial(++s_serials)
    {
        // A one-pixel bitmap suffices, as its graphics object only measures text and never draws.
        m_measure = std::make_unique<Gdiplus::Bitmap>(1, 1);
        m_graphics = std::make_unique<Gdiplus::Graphics>(m_measure.get());
        m_font = std::make_unique<Gdiplus::Font>(u"Arial", kFontPixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    }
    ~CMenuTracker()
    {
        for (auto& level : m_levels)
            if (level->window)
                level->window->DestroyWindow();
    }

    bool Open(const CMenu& menu, POINT screen)
    {
        // Must be read before SetFocus below moves the focus to the menu; Finish gives it back.
        m_previousFocus = ::GetFocus() ? ::GetFocus() : m_owner;
        if (!OpenLevel(menu, screen, -1))
            return false;
        // With the capture here, a press outside the menu still reaches the tracker and can close
        // it.
        m_levels[0]->window->SetCapture();
        m_levels[0]->window->SetFocus();
        return true;
    }

    // Answers null as soon as the menu is finished, although the hidden windows exist until the
    // posted call runs.
    HWND WindowOf(int level) const
    {
        return level >= 0 && level < static_cast<int>(m_levels.size()) && !m_finished
                   ? m_levels[level]->window->GetSafeHwnd()
                   : nullptr;
    }

    // Ends the tracking: the windows go at once from the screen, the
    // tracker and the callback run once the message being handled is done.
    void Finish(UINT command);
    bool IsFinished() const { return m_finished; }
    std::function<void(UINT)> TakeDone() { return std::move(m_done); }
    unsigned Serial() const { return m_serial; }

    // ---- Input (screen coordinates) ----------------------------------------------
    void PointerMoved(POINT screen)
    {
        int item = -1;
        const int level = LevelAt(screen, item);
        // Off the menu nothing changes: the highlight and the open submenus stay as they are.
        if (level < 0)
            return;
        m_armed = true;
        // Comes before OpenSubmenu, which opens the submenu of the hot item.
        SetHot(level, item);
        const CMenu::Item* entry = item >= 0 ? &Items(level)[item] : nullptr;
        if (entry && entry->submenu && IsSelectable(*entry)) {
            // A submenu already open for this item is left alone; otherwise each small movement
            // over the item would close and reopen it.
            if (level + 1 >= static_cast<int>(m_levels.size()) || m_levels[level + 1]->opener != item)
                OpenSubmenu(level, false);
        } else {
            CloseBelow(level);
        }
    }

    // A press outside all levels ends the menu without a choice. One inside only arms it, as the
    // choice is made on release.
    void Pressed(POINT screen)
    {
        int item = -1;
        if (LevelAt(screen, item) < 0)
            Finish(0);
        else
            m_armed = true;
    }

    void Released(POINT screen)
    {
        int item = -1;
        const int level = LevelAt(screen, item);
        // Until it is armed, a release is ignored, so letting go of the button that opened the
        // menu does not choose the item that happens to lie under the pointer.
        if (level < 0 || !m_armed || item < 0)
            return;
        const CMenu::Item& entry = Items(level)[item];
        // A release on a submenu's item or a disabled one leaves the menu open.
        if (!entry.submenu && IsSelectable(entry))
            Finish(entry.id);
    }

    // Scrolls the deepest level only: by one column when it has several, else by three rows. That
    // level has no submenu open beside it that would lose its place.
    void Wheel(short delta)
    {
        MenuLevel& level = *m_levels.back();
        const int steps = delta > 0 ? -3 : 3;
        // With 40 rows of which 30 are shown, firstRow is kept within 0 to 10, so the last page
        // stays full.
        if (level.columnStart.size() > 1)
            level.firstColumn =
                std::clamp(level.firstColumn + (steps > 0 ? 1 : -1), 0, static_cast<int>(level.columnStart.size()) - 1);
        else
            level.firstRow = std::clamp(level.firstRow + steps, 0, std::max(level.tallest - level.shownRows, 0));
        Layout(static_cast<int>(m_levels.size()) - 1);
    }

    // Keys act on the deepest open level, though the first level's window has the focus.
    void Key(UINT key)
    {
        const int deepest = static_cast<int>(m_levels.size()) - 1;
        MenuLevel& level = *m_levels[deepest];
        const int count = level.menu->GetItemCount();
        switch (key) {
        case VK_ESCAPE:
            if (deepest > 0)
                CloseBelow(deepest - 1);
            else
                Finish(0);
            return;
        case VK_RETURN:
            if (level.hot >= 0) {
                const CMenu::Item& entry = Items(deepest)[level.hot];
                if (entry.submenu)
                    OpenSubmenu(deepest, true);
                else if (IsSelectable(entry))
                    Finish(entry.id);
            }
            return;
        // Without a hot item, Down begins at the first item and Up at the last. Stepping past
        // either end is allowed here, since MoveHot wraps the index.
        case VK_DOWN: MoveHot(deepest, level.hot < 0 ? 0 : level.hot + 1, 1); return;
        case VK_UP: MoveHot(deepest, level.hot < 0 ? count - 1 : level.hot - 1, -1); return;
        case VK_HOME: MoveHot(deepest, 0, 1); return;
        case VK_END: MoveHot(deepest, count - 1, -1); return;
        case VK_RIGHT:
            if (level.hot >= 0 && Items(deepest)[level.hot].submenu && IsSelectable(Items(deepest)[level.hot]))
                OpenSubmenu(deepest, true);
            else
                StepColumn(deepest, 1);
            return;
        case VK_LEFT:
            // In a submenu, Left goes back to the parent only from the first column; from a later
            // column it first steps through the columns.
            if (deepest > 0 && !(level.columnStart.size() > 1 && level.ColumnOf(std::max(level.hot, 0)) > 0))
                CloseBelow(deepest - 1);
            else
                StepColumn(deepest, -1);
            return;
        default: return;
        }
    }

    // ---- Painting ----------------------------------------------------------------
    void Paint(int index, Gdiplus::Graphics& g, int width, int height)
    {
        MenuLevel& level = *m_levels[index];
        Gdiplus::SolidBrush back{Gdiplus::Color(kBack)};
        g.FillRectangle(&back, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        const auto& items = level.menu->GetItems();
        int x = kFrame;
        // Starts at the first shown column and stops at the window's edge. The offsets and row
        // heights here must match those in LevelAt, or clicks would land on other items than the
        // ones painted.
        for (int column = level.firstColumn; column < static_cast<int>(level.columnStart.size()) && x < width;
             ++column) {
            const int columnWidth = ColumnWidth(level, column);
            const int start = level.columnStart[column], end = level.ColumnEnd(column);
            // Only MF_MENUBARBREAK draws a dividing line; MF_MENUBREAK starts a column without
            // one. The first shown column has nothing to its left to divide.
            if (column > level.firstColumn && (items[start].flags & MF_MENUBARBREAK)) {
                Gdiplus::Pen bar{Gdiplus::Color(kLine), 1.0f};
                g.DrawLine(&bar, x - 1.5f, 2.0f, x - 1.5f, static_cast<float>(height - 2));
            }
            int y = kFrame;
            for (int row = level.firstRow; row < level.firstRow + level.shownRows && start + row < end; ++row) {
                const int h = level.rowHeight[start + row];
                PaintItem(g, *level.menu, start + row, start + row == level.hot,
                          RectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(columnWidth),
                                static_cast<float>(h)));
                y += h;
            }
            x += columnWidth;
        }
        Gdiplus::Pen frame{Gdiplus::Color(kFrameColour), 1.0f};
        g.DrawRectangle(&frame, RectF(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f));
    }

private:
    const std::vector<CMenu::Item>& Items(int level) const { return m_levels[level]->menu->GetItems(); }

    // Builds and shows one more level on top of the stack. opener is the item of the level before
    // it, or -1 for the first level. On failure the stack is as it was before.
    bool OpenLevel(const CMenu& menu, POINT screen, int opener)
    {
        auto level = std::make_unique<MenuLevel>();
        level->menu = &menu;
        level->opener = opener;
        level->itemWidth.assign(menu.GetItemCount(), -1);
        level->rowHeight.assign(menu.GetItemCount(), kRowHeight);
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const CMenu::Item& item = menu.GetItems()[i];
            // Text items keep width -1 and are measured when first shown; owner-drawn items are
            // asked for their size now.
            if (!(item.flags & MF_OWNERDRAW))
                continue;
            MEASUREITEMSTRUCT measure;
            measure.itemID = item.id;
            measure.itemData = item.data;
            menu.MeasureItem(measure);
            level->itemWidth[i] = static_cast<int>(measure.itemWidth);
            // At least one pixel, so that every row has an area the pointer can hit.
            level->rowHeight[i] = std::max(static_cast<int>(measure.itemHeight), 1);
        }
        level->columnStart.push_back(0);
        // Begins at item 1 because column 0 always starts at item 0, even if that item has a break
        // flag. Breaks at items 5 and 9 of 12 give {0, 5, 9} and a tallest column of 5 rows.
        for (int i = 1; i < menu.GetItemCount(); ++i)
            if (menu.GetItems()[i].flags & (MF_MENUBARBREAK | MF_MENUBREAK))
                level->columnStart.push_back(i);
        for (std::size_t c = 0; c < level->columnStart.size(); ++c)
            level->tallest = std::max(level->tallest, level->ColumnEnd(static_cast<int>(c)) - level->columnStart[c]);
        const CRect screenArea = ScreenArea();
        // Counts rows of the standard height: a work area 1040 pixels high gives (1040 - 4) / 20 =
        // 51. The inner max keeps the upper bound from falling below 1, which std::clamp does not
        // allow, when the menu is empty.
        level->shownRows = std::clamp((screenArea.Height() - 2 * kFrame) / kRowHeight, 1, std::max(level->tallest, 1));
        const int index = static_cast<int>(m_levels.size());
        level->window = std::make_unique<CMenuWindow>(*this, index);
        // The level has to be on the stack before SizeOf, which looks it up by index; a failed
        // window creation therefore takes it off again.
        m_levels.push_back(std::move(level));
        const CSize size = SizeOf(index);
        POINT at = screen;
        if (opener >= 0) {
            // A submenu opens beside its item, on the left when the right has no room.
            RECT parent{};
            m_levels[index - 1]->window->GetWindowRect(&parent);
            // The windows overlap by the frame's width. A parent reaching from 1800 to 1900 puts
            // the submenu at 1898; if that is 150 wide and the area ends at 1920, it goes to 1800
            // - 150 + 2 = 1652 instead.
            at.x = parent.right - kFrame;
            if (at.x + size.cx > screenArea.right)
                at.x = std::max(parent.left - size.cx + kFrame, static_cast<LONG>(screenArea.left));
        }
        // The left and top limits are applied last, so a menu larger than the work area keeps its
        // upper left corner in view.
        at.x = std::max(std::min(at.x, screenArea.right - size.cx), screenArea.left);
        at.y = std::max(std::min(at.y, screenArea.bottom - size.cy), screenArea.top);
        if (!m_levels[index]->window->CreateEx(WS_EX_TOPMOST, "QmMenu", "", WS_POPUP, at.x, at.y, size.cx, size.cy,
                                               nullptr, 0)) {
            m_levels.pop_back();
            return false;
        }
        // Shown without being activated, so opening a submenu does not take the focus from the
        // first level.
        m_levels[index]->window->ShowWindow(SW_SHOWNA);
        return true;
    }

    // Needs a hot item with a submenu in the level. hotFirst is set when a key opened it, so that
    // the keyboard has an item to go on from; the pointer brings its own.
    void OpenSubmenu(int level, bool hotFirst)
    {
        // Stays valid while levels are closed and opened below, because the stack holds pointers
        // and CloseBelow keeps this level.
        MenuLevel& from = *m_levels[level];
        const CMenu* submenu = Items(level)[from.hot].submenu.get();
        CloseBelow(level);
        RECT window{};
        from.window->GetWindowRect(&window);
        const int column = from.ColumnOf(from.hot);
        const int row = from.hot - from.columnStart[column];
        // The y passed leaves out the parent's frame: the submenu adds its own frame of equal
        // width, which puts its first row level with the opening item. OpenLevel works out x anew
        // from the parent's window.
        if (!OpenLevel(*submenu, POINT{window.right, window.top + from.RowOffset(column, row)}, from.hot))
            return;
        if (hotFirst)
            MoveHot(level + 1, 0, 1);
    }

    // Closes the levels deeper than level, the deepest first; level itself stays open.
    void CloseBelow(int level)
    {
        while (static_cast<int>(m_levels.size()) > level + 1) {
            m_levels.back()->window->DestroyWindow();
            m_levels.pop_back();
        }
    }

    int ColumnWidth(MenuLevel& level, int column)
    {
        // Only rows that are shown are measured; a column grows as more of it shows.
        int widest = 60;
        const int start = level.columnStart[column], end = level.ColumnEnd(column);
        for (int row = level.firstRow; row < level.firstRow + level.shownRows && start + row < end; ++row) {
            // A reference, so the measured width is stored and each text is measured only once per
            // opening.
            int& width = level.itemWidth[start + row];
            if (width < 0)
                width = TextWidth(level.menu->GetItems()[start + row].text);
            widest = std::max(widest, width);
        }
        // A widest text of 85 pixels gives 85 + 22 + 24 = 131; narrow columns are at least 60 + 46
        // = 106 wide.
        return widest + kTextLeft + kTextRight;
    }

    int TextWidth(const CString& text)
    {
        const std::u16string wide = Cp1252ToUtf16(text);
        Gdiplus::RectF box;
        // The layout box is far wider than a menu text is likely to be, so that the text is
        // measured on one line.
        m_graphics->MeasureString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<Gdiplus::INT>(wide.size()),
                                  m_font.get(), Gdiplus::RectF(0, 0, 100000.0f, 1000.0f), nullptr, &box);
        return static_cast<int>(std::ceil(box.Width));
    }

    // The window size for the columns that fit from the first shown one on. It changes with the
    // scroll position, since only shown rows are measured.
    CSize SizeOf(int index)
    {
        MenuLevel& level = *m_levels[index];
        const CRect screen = ScreenArea();
        int width = 2 * kFrame;
        int height = 0;
        for (int column = level.firstColumn; column < static_cast<int>(level.columnStart.size()); ++column) {
            const int w = ColumnWidth(level, column);
            // With a screen 1000 wide and three columns of 400, the width goes 4, 404, 804 and the
            // third column is left out. The first shown column is taken even if it is too wide;
            // the result is then cut to the screen.
            if (column > level.firstColumn && width + w > screen.Width())
                break;
            width += w;
            height = std::max(height, level.ColumnHeight(column));
        }
        // An otherwise empty level still gets the height of one row.
        return CSize(std::min(width, screen.Width()), std::max(height, kRowHeight) + 2 * kFrame);
    }

    // Lays the level out again after its shown part moved.
    void Layout(int index)
    {
        MenuLevel& level = *m_levels[index];
        const CSize size = SizeOf(index);
        RECT r{};
        level.window->GetWindowRect(&r);
        // The window is resized only when the size really changed; its upper left corner stays
        // where it is.
        if (r.right - r.left != size.cx || r.bottom - r.top != size.cy)
            level.window->SetWindowPos(nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        level.window->Invalidate(FALSE);
    }

    void SetHot(int index, int item)
    {
        MenuLevel& level = *m_levels[index];
        // The highlight never rests on a separator, but it may rest on a greyed item under the
        // pointer, so a hot item need not be selectable.
        if (item >= 0 && (Items(index)[item].flags & MF_SEPARATOR))
            item = -1;
        if (level.hot == item)
            return;
        level.hot = item;
        level.window->Invalidate(FALSE);
    }

    // The next selectable item from start in the direction, wrapping round.
    void MoveHot(int index, int start, int direction)
    {
        MenuLevel& level = *m_levels[index];
        const int count = level.menu->GetItemCount();
        for (int n = 0; n < count; ++n) {
            // The remainder of a negative number is negative in C++, hence the second step: with 5
            // items, start -1 gives (-1 + 5) % 5 = 4. An empty menu never gets here, so count is
            // not 0. If no item is selectable, the loop ends after one round and the highlight
            // stays.
            const int item = ((start + direction * n) % count + count) % count;
            if (IsSelectable(Items(index)[item])) {
                SetHot(index, item);
                ShowItem(index, item);
                return;
            }
        }
    }

    // Moves to the same row of the neighbouring column and does not wrap at the outer columns.
    // Without a hot item it counts from item 0.
    void StepColumn(int index, int direction)
    {
        MenuLevel& level = *m_levels[index];
        const int columns = static_cast<int>(level.columnStart.size());
        if (columns < 2)
            return;
        const int column = level.ColumnOf(std::max(level.hot, 0));
        const int row = std::max(level.hot, 0) - level.columnStart[column];
        const int target = column + direction;
        if (target < 0 || target >= columns)
            return;
        // A shorter column gives its last item: with columns starting at 0, 5 and 9, item 4 in row
        // 4 leads to min(5 + 4, 8) = 8. If that item cannot be selected, MoveHot searches on in
        // the same direction.
        const int item = std::min(level.columnStart[target] + row, level.ColumnEnd(target) - 1);
        MoveHot(index, item, direction);
    }

    void ShowItem(int index, int item)
    {
        MenuLevel& level = *m_levels[index];
        const int column = level.ColumnOf(item), row = item - level.columnStart[column];
        bool moved = false;
        if (row < level.firstRow || row >= level.firstRow + level.shownRows) {
            // Scrolls no further than needed. With 10 shown rows from row 0, row 12 gives 12 - 10
            // + 1 = 3, so rows 3 to 12 show.
            level.firstRow = row < level.firstRow ? row : row - level.shownRows + 1;
            moved = true;
        }
        if (column < level.firstColumn) {
            level.firstColumn = column;
            moved = true;
        }
        const CRect screen = ScreenArea();
        // Drops columns on the left until the item's column fits on the screen, or is itself the
        // first, which ends the loop even for an overwide column. This follows the row scrolling
        // because a column's width depends on the rows shown.
        for (;;) {
            int x = 2 * kFrame;
            for (int c = level.firstColumn; c <= column; ++c)
                x += ColumnWidth(level, c);
            if (x <= screen.Width() || level.firstColumn == column)
                break;
            ++level.firstColumn;
            moved = true;
        }
        if (moved)
            Layout(index);
    }

    // The deepest level whose window holds the point, and the item there (-1 for none).
    int LevelAt(POINT screen, int& item)
    {
        // Submenus overlap their parent's frame and may cover more of it, so the deepest window
        // has to be asked first.
        for (int index = static_cast<int>(m_levels.size()) - 1; index >= 0; --index) {
            MenuLevel& level = *m_levels[index];
            RECT r{};
            level.window->GetWindowRect(&r);
            if (!CRect(r).PtInRect(screen))
                continue;
            // Stays -1 for a point on the frame or below the end of a short column; the level
            // still counts as hit. When no window holds the point, item is left untouched.
            item = -1;
            int x = r.left + kFrame;
            for (int column = level.firstColumn; column < static_cast<int>(level.columnStart.size()); ++column) {
                const int w = ColumnWidth(level, column);
                if (screen.x >= x && screen.x < x + w) {
                    const int start = level.columnStart[column], end = level.ColumnEnd(column);
                    int y = r.top + kFrame;
                    for (int row = level.firstRow; row < level.firstRow + level.shownRows && start + row < end; ++row) {
                        const int h = level.rowHeight[start + row];
                        if (screen.y >= y && screen.y < y + h) {
                            item = start + row;
                            break;
                        }
                        y += h;
                    }
                    break;
                }
                x += w;
            }
            return index;
        }
        return -1;
    }

    void PaintItem(Gdiplus::Graphics& g, const CMenu& menu, int index, bool hot, const RectF& box)
    {
        const CMenu::Item& item = menu.GetItems()[index];
        // The menu draws such an item entirely, highlight included; it gets the state flags and
        // its box, and nothing is painted here first.
        if (item.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT draw;
            draw.itemID = item.id;
            draw.itemState = (hot ? ODS_SELECTED : 0) | (item.flags & MF_GRAYED ? ODS_GRAYED : 0)
                             | (item.flags & MF_DISABLED ? ODS_DISABLED : 0);
            draw.graphics = &g;
            draw.rcItem = RECT{static_cast<LONG>(box.X), static_cast<LONG>(box.Y), static_cast<LONG>(box.X + box.Width),
                               static_cast<LONG>(box.Y + box.Height)};
            draw.itemData = item.data;
            menu.DrawItem(draw);
            return;
        }
        if (item.flags & MF_SEPARATOR) {
            Gdiplus::Pen line{Gdiplus::Color(kLine), 1.0f};
            // The middle of the row on a half pixel: a box at 22 with height 20 gives 32.5.
            const float y = std::floor(box.Y + box.Height / 2) + 0.5f;
            g.DrawLine(&line, box.X + 4.0f, y, box.X + box.Width - 4.0f, y);
            return;
        }
        if (hot) {
            Gdiplus::SolidBrush highlight{Gdiplus::Color(kHot)};
            g.FillRectangle(&highlight, box);
        }
        // The greyed colour wins over the hot one, so an unavailable item under the pointer still
        // looks unavailable.
        const Gdiplus::Color ink(!IsSelectable(item) ? kGreyText : hot ? kHotText : kText);
        Gdiplus::SolidBrush brush(ink);
        const std::u16string wide = Cp1252ToUtf16(item.text);
        g.DrawString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<Gdiplus::INT>(wide.size()), m_font.get(),
                     Gdiplus::RectF(box.X + kTextLeft, box.Y + 3.0f, box.Width - kTextLeft - kTextRight, box.Height),
                     nullptr, &brush);
        if (item.flags & MF_CHECKED) {
            Gdiplus::Pen tick(ink, 2.0f);
            g.DrawLine(&tick, box.X + 6.0f, box.Y + 10.0f, box.X + 9.0f, box.Y + 14.0f);
            g.DrawLine(&tick, box.X + 9.0f, box.Y + 14.0f, box.X + 15.0f, box.Y + 6.0f);
        }
        if (item.submenu) {
            Gdiplus::GraphicsPath arrow;
            const float x = box.X + box.Width - 14.0f, y = box.Y + box.Height / 2;
            const Gdiplus::PointF points[] = {{x, y - 4.0f}, {x + 4.0f, y}, {x, y + 4.0f}};
            arrow.AddLines(points, 3);
            arrow.CloseFigure();
            g.FillPath(&brush, &arrow);
        }
    }

    // Whoever takes this with TakeDone destroys the tracker before calling it, so the callback may
    // open another menu.
    std::function<void(UINT)> m_done;
    HWND m_owner; // borrowed; may be null: the focus goes back to it when nothing had it
    HWND m_previousFocus = nullptr;
    // Index 0 is the menu first opened; each further level is a submenu of the one before.
    std::vector<std::unique_ptr<MenuLevel>> m_levels;
    std::unique_ptr<Gdiplus::Bitmap> m_measure; // the surface texts are measured on
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    std::unique_ptr<Gdiplus::Font> m_font;
    bool m_armed = false; // the pointer was over the menu or a button was pressed since it opened
    bool m_finished = false;
    // Tells the posted call of Finish whether the open menu is still the one it was posted for.
    unsigned m_serial;
    static inline unsigned s_serials = 0;
};

// The open menu; one at a time.
std::unique_ptr<CMenuTracker>& OpenMenu()
{
    return MadeAfterGuiLoop<std::unique_ptr<CMenuTracker>>();
}

// Can be called again without effect. The flag is set before the capture is released, because that
// can bring OnCaptureChanged, which would otherwise end the menu a second time.
void CMenuTracker::Finish(UINT command)
{
    if (m_finished)
        return;
    m_finished = true;
    if (::GetCapture() == m_levels[0]->window->GetSafeHwnd())
        ::ReleaseCapture();
    for (auto& level : m_levels)
        level->window->ShowWindow(SW_HIDE);
    // The window that had the focus may have been destroyed while the menu was open.
    if (m_previousFocus && ::IsWindow(m_previousFocus))
        ::SetFocus(m_previousFocus);
    // The windows go once the message that ended the menu has been handled.
    GetGuiLoop().PostCall([serial = m_serial, command] {
        // By now TrackPopupMenuAsync may have removed this tracker and put another in its place,
        // which must not be closed.
        if (!OpenMenu() || OpenMenu()->Serial() != serial)
            return;
        // Taking the tracker out leaves OpenMenu() empty, and its windows are gone before the
        // callback runs, so the callback can open a new menu.
        std::unique_ptr<CMenuTracker> ending = std::move(OpenMenu());
        std::function<void(UINT)> done = ending->TakeDone();
        ending.reset();
        if (done)
            done(command);
    });
}

void CMenuWindow::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    RECT client{};
    GetClientRect(&client);
    m_tracker.Paint(m_level, g, client.right, client.bottom);
}

// Here and in the handlers below, input that arrives between Finish and the posted call is
// dropped.
void CMenuWindow::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (!m_tracker.IsFinished())
        m_tracker.PointerMoved(Screen(point));
}

void CMenuWindow::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (!m_tracker.IsFinished())
        m_tracker.Pressed(Screen(point));
}

void CMenuWindow::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (!m_tracker.IsFinished())
        m_tracker.Released(Screen(point));
}

BOOL CMenuWindow::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    if (!m_tracker.IsFinished())
        m_tracker.Wheel(delta);
    return TRUE;
}

void CMenuWindow::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (!m_tracker.IsFinished())
        m_tracker.Key(key);
}

// Only the first level holds the capture, so the other levels ignore this message.
void CMenuWindow::OnCaptureChanged(HWND window)
{
    // Another window took the mouse: the menu closes without a choice.
    if (m_level == 0 && window != m_hWnd && !m_tracker.IsFinished())
        m_tracker.Finish(0);
}

} // namespace

namespace qm {

int MenuItemHeight()
{
    return kRowHeight;
}

// Returns as soon as the menu is shown; done runs later from the message loop, with the chosen id
// or 0. When the result is false, done is dropped without being called. The menu is borrowed and
// must outlive the tracking.
bool TrackPopupMenuAsync(const CMenu& menu, POINT screen, HWND owner, std::function<void(UINT)> done)
{
    // Ending the old menu first returns the focus to where it was, so the new tracker remembers
    // that window and not a menu window about to go.
    EndMenu();
    if (OpenMenu()) {
        // The closing menu's callback runs first, then this one opens.
        auto closing = std::move(OpenMenu());
        std::function<void(UINT)> previous = closing->TakeDone();
        closing.reset();
        if (previous)
            previous(0);
    }
    // An empty menu is not opened, but a menu that was open before has been closed by then.
    if (menu.GetItemCount() == 0)
        return false;
    OpenMenu() = std::make_unique<CMenuTracker>(std::move(done), owner);
    if (!OpenMenu()->Open(menu, screen)) {
        OpenMenu().reset();
        return false;
    }
    return true;
}

// Only hides the menu: its tracker stays in OpenMenu() until the posted call has run.
void EndMenu()
{
    if (OpenMenu())
        OpenMenu()->Finish(0);
}

// Level 0 is the first menu, 1 its open submenu and so on; null for a level that is not open.
HWND GetMenuWindow(int level)
{
    return OpenMenu() ? OpenMenu()->WindowOf(level) : nullptr;
}

} // namespace qm

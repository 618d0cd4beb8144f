/*
 * Keeps one entry per history module and paints the entries as a scrolling strip. Each change
 * first matches the entries to the modifier's history, then clamps the scroll, then paints,
 * because the scroll range depends on the entry count and the panel size. Thumbnails are rendered
 * once into bitmaps and reused until their size changes or they are released. Painting, hit
 * testing and scrolling to a cell share the same cell arithmetic and must change together.
 */
#include "editor/history/ModuleHistoryPanel.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "editor/SchematicModifier.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr ARGB kBackground = 0xFFF0F0F0;
constexpr ARGB kCurrentCell = 0xFFFAFAFA;
constexpr ARGB kOtherCell = 0xFFE6E6E6;
constexpr ARGB kCellFrame = 0xFFD7D7D7;
constexpr ARGB kCurrentName = 0xFF6496DC;
constexpr ARGB kOtherName = 0xFF6E6E6E;
constexpr ARGB kKeyText = 0xFF404040;
constexpr ARGB kMarkerFill = 0x60FFFFFF;
constexpr ARGB kMarkerLine = 0xFFA0A0A0;
constexpr ARGB kOutsideVisible = 0x14808080;
constexpr ARGB kVisibleFrame = 0x4B4078FF;
constexpr ARGB kEmptyNote = 0xFF808080;
// The texts of strings 19232 to 19234.
constexpr const char* kRootName = "Top";
constexpr const char* kShortEmptyNote = "Empty";
constexpr const char* kLongEmptyNote = "Empty module";

RectF Scaled(const RectF& r, float scale)
{
    return RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
}

} // namespace

// ---- ModuleHistoryEntry ----------------------------------------------------------------------

bool ModuleHistoryEntry::IsEmpty() const
{
    return m_module && m_module->GetContents().GetComponentCount() == 0;
}

SizeF ModuleHistoryEntry::GetExtent() const
{
    // Components reaching to (100, 20) give 105 x 39: the width gets its margin of 5, while 25 is
    // raised to the minimum height.
    const PointF far = m_module ? m_module->GetContents().GetExtent() : PointF();
    return SizeF(std::max(far.X + 5, kMinExtentWidth), std::max(far.Y + 5, kMinExtentHeight));
}

float ModuleHistoryEntry::GetScale(const SizeF& size) const
{
    const SizeF extent = GetExtent();
    // The smaller ratio makes the whole extent fit. A 149 x 97 thumbnail of the minimum extent 55
    // x 39 gives min(2.71, 2.49) = 2.49. The lower bound keeps the scale positive for a size of
    // zero or less.
    const float scale = std::min(size.Width / extent.Width, size.Height / extent.Height);
    return scale > 0.00001f ? scale : 0.00001f;
}

CString ModuleHistoryEntry::EmptyNote(float width, float height)
{
    if (width < 55 || height < 12)
        return CString();
    return width >= 110 ? kLongEmptyNote : kShortEmptyNote;
}

void ModuleHistoryEntry::Render(Graphics* g, float width, float height)
{
    CGraphicsQualityScope quality(g, false);
    if (IsEmpty()) {
        const CString note = EmptyNote(width, height);
        if (!note.IsEmpty())
            DrawTextInRectNamedFontW(g, RectF(0, 0, width, height), note, u"Tahoma", 10.5f, FontStyleRegular,
                                     Color(kEmptyNote), StringAlignmentCenter, StringAlignmentCenter, true);
        return;
    }
    m_module->DrawContentsAt(*g, GetScale(SizeF(width, height)), 0, 0, {}, {}, false, 0, false, false, false);
}

void ModuleHistoryEntry::DrawPreview(Graphics* graphics, const RectF& rect)
{
    const int w = static_cast<int>(rect.Width), h = static_cast<int>(rect.Height);
    // A bitmap of another size is dropped before the size test below, so the DrawImage at the end
    // is reached only with a bitmap of the wanted size.
    if (m_preview && (static_cast<int>(m_preview->GetWidth()) != w || static_cast<int>(m_preview->GetHeight()) != h))
        m_preview.reset();
    if (!m_preview) {
        if (w <= 0 || h <= 0)
            return;
        m_preview = std::make_unique<Bitmap>(w, h, PixelFormat32bppPARGB);
        Graphics into(m_preview.get());
        Render(&into, static_cast<float>(w), static_cast<float>(h));
    }
    graphics->DrawImage(m_preview.get(), rect.X, rect.Y);
}

// ---- CModuleHistoryPanel ---------------------------------------------------------------------

CModuleHistoryPanel::~CModuleHistoryPanel()
{
    SetModifier(nullptr);
}

bool CModuleHistoryPanel::Create(HWND parent, int x, int y, int width, int height)
{
    return CreateEx(0, nullptr, "Module history", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, 0) != FALSE;
}

// Rebuilds the list by position: when the history goes from A, B, C to A, B, D, the entries of A
// and B move over with their thumbnails and D starts without one. Call it before using indices or
// the scroll range after a history change.
void CModuleHistoryPanel::SyncEntries()
{
    std::vector<CModuleRef> history;
    if (m_modifier)
        history = m_modifier->GetHistory();
    std::vector<ModuleHistoryEntry> entries;
    for (std::size_t i = 0; i < history.size(); ++i) {
        auto* module = static_cast<CInstCustom*>(history[i].GetComponent());
        if (!module)
            continue;
        if (i < m_entries.size() && m_entries[i].GetModule() == module)
            entries.push_back(std::move(m_entries[i]));
        else
            entries.emplace_back(module);
    }
    m_entries = std::move(entries);
}

void CModuleHistoryPanel::SetModifier(CSchematicModifier* modifier)
{
    if (modifier == m_modifier)
        return;
    CSchematicModifier* old = m_modifier;
    // The pointer is cleared before the old modifier is told, and set before the new one is told,
    // so a call back into SetModifier with the same value returns at the first test.
    m_modifier = nullptr;
    if (old)
        old->SetPanelHost(nullptr);
    m_modifier = modifier;
    if (modifier)
        modifier->SetPanelHost(this);
    // The entries come first, since ScrollBy takes its limit from their count.
    SyncEntries();
    ReleasePreviews(nullptr);
    ScrollBy(0);
    RepaintNow();
}

void CModuleHistoryPanel::Refresh(bool currentOnly)
{
    SyncEntries();
    if (currentOnly) {
        const int index = m_modifier ? m_modifier->GetHistoryIndex() : -1;
        if (!m_modifier || index < 0 || index >= static_cast<int>(m_entries.size()))
            return;
        m_entries[static_cast<std::size_t>(index)].ReleasePreview();
    } else {
        ReleasePreviews(nullptr);
    }
    // A move by zero still clamps the scroll to the new range and updates the scrollbar position.
    ScrollBy(0);
    RepaintNow();
}

void CModuleHistoryPanel::ReleasePreviews(const ModuleHistoryEntry* entry)
{
    for (ModuleHistoryEntry& e : m_entries)
        if (!entry || &e == entry)
            e.ReleasePreview();
}

float CModuleHistoryPanel::GetCellWidth() const
{
    // Truncating keeps cells on whole pixels: a height of 120 gives 159, not 159.6.
    return std::trunc(m_height * 1.33f);
}

float CModuleHistoryPanel::GetMinScroll() const
{
    const float n = static_cast<float>(m_entries.size());
    const float w = GetCellWidth();
    const float content = w * (n - 1) + 5 + w;
    // The scroll is zero or negative. With a height of 120, four entries take 641 pixels, so a
    // panel 400 wide scrolls down to -246; one 800 wide gives 0, as everything fits.
    return std::min(0.0f, m_width - content - 5);
}

RectF CModuleHistoryPanel::GetCellRect(int index) const
{
    const float w = GetCellWidth();
    // The 15 pixels above hold the name and 8 remain below, hence 23. At a height of 120, cell 1
    // is at x 169 and measures 149 x 97, with a gap of 10 to its neighbours.
    return RectF(w * static_cast<float>(index) + 10, 15, w - 10, m_height - 23);
}

void CModuleHistoryPanel::Layout()
{
    SyncEntries();
    // Without a window the rectangle stays zero, and so do the panel's sizes.
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    m_width = static_cast<float>(client.right - client.left);
    m_height = static_cast<float>(client.bottom - client.top);
    const float n = m_modifier ? static_cast<float>(m_entries.size()) : 0;
    const float w = GetCellWidth();
    const float content = w * (n - 1) + 5 + w;
    // The thumb's share of the bar: 400 pixels of a 641-pixel strip give about 0.62, and a strip
    // that fits gives 1.
    const float proportion = content > 0 ? std::clamp(m_width / content, 0.0f, 1.0f) : 1.0f;
    if (proportion != m_thumbProportion)
        m_thumbProportion = proportion;
}

void CModuleHistoryPanel::UpdateScrollbar()
{
    const float least = GetMinScroll();
    // Both values are zero or negative, so their ratio runs from 0 to 1: -123 of -246 is 0.5. A
    // range of zero is handled apart to avoid dividing by it.
    m_scrollbarPosition = least == 0 ? 0 : std::clamp(m_scroll / least, 0.0f, 1.0f);
}

// Returns the distance really moved and paints nothing. From -200 with a limit of -246, a dx of
// -100 returns -46.
float CModuleHistoryPanel::ScrollBy(float dx)
{
    const float old = m_scroll;
    m_scroll = std::clamp(m_scroll + dx, GetMinScroll(), 0.0f);
    UpdateScrollbar();
    return m_scroll - old;
}

void CModuleHistoryPanel::AnimateScroll(float dx)
{
    std::unique_ptr<CClientDC> dc;
    std::unique_ptr<Graphics> target;
    if (m_hWnd) {
        dc = std::make_unique<CClientDC>(this);
        target = std::make_unique<Graphics>(dc->GetSafeHdc());
    }
    bool last = false;
    // Each step moves half of what is left, and the last repeats the remainder so that the sum is
    // dx: 8 moves by 4, 2, 1 and 1. A dx of 0 still makes one step.
    while (!last) {
        if (std::fabs(dx) > 1)
            dx /= 2;
        else
            last = true;
        const float old = m_scroll;
        m_scroll = std::clamp(m_scroll + dx, GetMinScroll(), 0.0f);
        UpdateScrollbar();
        const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
        if (w > 0 && h > 0) {
            if (!m_backBuffer || static_cast<int>(m_backBuffer->GetWidth()) != w
                || static_cast<int>(m_backBuffer->GetHeight()) != h) {
                m_backBuffer = std::make_unique<Bitmap>(w, h, PixelFormat32bppPARGB);
                // A new bitmap has no picture yet, so it must be painted before it is shown.
                m_repaintPending = true;
            }
            if (m_repaintPending) {
                Graphics into(m_backBuffer.get());
                Paint(&into);
            }
            if (target)
                target->DrawImage(m_backBuffer.get(), 0, 0);
        }
        // The observer gets the change after clamping, which is 0 at the end of the range, and is
        // called even without a window.
        if (m_stepObserver)
            m_stepObserver(m_scroll - old);
    }
}

void CModuleHistoryPanel::EnsureVisible(int index, bool animate)
{
    if (index < 0 || !m_modifier || m_entries.empty() || index >= static_cast<int>(m_entries.size()))
        return;
    const float w = GetCellWidth();
    // This is the cell's left edge as Paint computes it. With a width of 400, cells of 159 and no
    // scroll, cell 3 runs from 482 to 641, so the move is -241.
    const float x = std::trunc(m_scroll) + w * static_cast<float>(index) + 5;
    float move = 0;
    if (x + w > m_width)
        move = m_width - (x + w);
    else if (x < 0)
        move = -x;
    if (animate)
        AnimateScroll(move);
    else
        ScrollBy(move);
    RepaintNow();
}

float CModuleHistoryPanel::ThumbnailScale(int index) const
{
    if (!m_modifier || index < 0 || index >= static_cast<int>(m_entries.size()))
        return 0.1f;
    // The size must match GetCellRect, so that markers and the visible area line up with the
    // thumbnail beneath them.
    const float w = GetCellWidth();
    return m_entries[static_cast<std::size_t>(index)].GetScale(SizeF(w - 10, m_height - 23));
}

RectF CModuleHistoryPanel::GetChildRect(int index) const
{
    // The child is the next history entry, so the last entry has none and gives an empty
    // rectangle.
    if (index < 0 || index + 1 >= static_cast<int>(m_entries.size()))
        return RectF();
    CInst* child = m_entries[static_cast<std::size_t>(index) + 1].GetModule();
    const RectF r = child->GetRect(1);
    // Written as negated comparisons, the tests also reject a NaN size.
    if (!(r.Width > kEpsilon) || !(r.Height > kEpsilon))
        return RectF();
    const float scale = ThumbnailScale(index);
    RectF scaled = Scaled(r, scale);
    // The margin is scaled with the module: 5 grid units at a scale of 2 add 10 pixels on each
    // side.
    scaled.Inflate(5 * scale, 5 * scale);
    return scaled;
}

void CModuleHistoryPanel::Paint(Graphics* g)
{
    m_repaintPending = false;
    SolidBrush background{Color(kBackground)};
    g->FillRectangle(&background, 0.0f, 0.0f, m_width, m_height);
    if (!m_modifier)
        return;
    const float w = GetCellWidth();
    // Whole pixels again, so cached bitmaps are not drawn at fractional positions during a scroll.
    const float s = std::trunc(m_scroll);
    const int current = m_modifier->GetHistoryIndex();
    int first = -1, lastPainted = -1;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const float cellX = s + w * static_cast<float>(i) + 5;
        // Only cells that overlap the panel are painted. They are adjacent, so first and
        // lastPainted bound them all for the passes below.
        if (!(cellX + w > 0 && cellX < m_width))
            continue;
        if (first < 0)
            first = i;
        lastPainted = i;
        RectF preview = GetCellRect(i);
        preview.X += s;
        SolidBrush fill{Color(i == current ? kCurrentCell : kOtherCell)};
        g->FillRectangle(&fill, preview);
        ModuleHistoryEntry& entry = m_entries[static_cast<std::size_t>(i)];
        entry.DrawPreview(g, preview);
        CInstCustom* module = entry.GetModule();
        const CString name = module->GetParent() ? module->GetLabel() : CString(kRootName);
        if (!name.IsEmpty()) {
            CGraphicsQualityScope quality(g, true);
            const std::unique_ptr<Font> font(CreateUiFont(22, 9));
            DrawTextInRect(g, RectF(cellX + 5, 0, w - 10, 15), name, font.get(),
                           Color(i == current ? kCurrentName : kOtherName), StringAlignmentCenter, StringAlignmentFar,
                           true);
        }
        const CString key = m_modifier->GetHistoryKeyText(i);
        if (!key.IsEmpty()) {
            CGraphicsQualityScope quality(g, true);
            const std::unique_ptr<Font> font(CreateUiFont(23, 8));
            RectF inner = preview;
            inner.Inflate(-2, -2);
            DrawTextInRect(g, inner, key, font.get(), Color(kKeyText), StringAlignmentFar, StringAlignmentFar, true);
        }
        // The frame lies one pixel outside the preview and leaves the thumbnail uncovered.
        Pen frame(Color(kCellFrame), 1);
        g->DrawRectangle(&frame, RectF(preview.X - 1, preview.Y - 1, preview.Width + 1, preview.Height + 1));
    }
    // Markers need a second pass: a connecting line reaches into the next cell, whose fill would
    // otherwise cover it. With no cell painted, first is -1 and the loop ends at once.
    for (int j = first; j >= 0 && j <= lastPainted; ++j) {
        RectF preview = GetCellRect(j);
        preview.X += s;
        RectF r = GetChildRect(j);
        if (r.Width <= 0 || r.Height <= 0)
            continue;
        r.X += preview.X;
        r.Y += preview.Y;
        // The circle takes the longer side as its diameter: a 30 x 20 rectangle gives a radius of
        // 15.
        const float radius = std::max(r.Width, r.Height) / 2;
        const float cx = std::round(r.X + r.Width / 2), cy = std::round(r.Y + r.Height / 2);
        {
            CClipRectScope clip(g, preview);
            CGraphicsQualityScope quality(g, false);
            SolidBrush fill{Color(kMarkerFill)};
            g->FillEllipse(&fill, RectF(cx - radius, cy - radius, 2 * radius, 2 * radius));
            Pen outline(Color(kMarkerLine), 1);
            g->DrawEllipse(&outline, RectF(cx - radius, cy - radius, 2 * radius, 2 * radius));
        }
        // The line to the next cell, where that module is shown.
        Pen line(Color(kMarkerLine), 1);
        // The next preview starts at preview.X + w, so the line crosses the gap and ends just
        // inside it. It is drawn after the clip scope has closed, since the clip would cut it off
        // at the preview's edge.
        g->DrawLine(&line, cx + radius, cy, preview.X + w + 1, cy);
    }
    if (current >= first && current <= lastPainted && first >= 0) {
        RectF preview = GetCellRect(current);
        preview.X += s;
        RectF v = Scaled(m_modifier->GetVisibleArea(), ThumbnailScale(current));
        v.X += preview.X;
        v.Y += preview.Y;
        v.Inflate(1, 1);
        {
            CClipRectScope clip(g, preview);
            SolidBrush outside{Color(kOutsideVisible)};
            // Four bands shade what lies above, below, left and right of the visible area. They do
            // not overlap, as the translucent colour would be darker where it was applied twice.
            g->FillRectangle(&outside, RectF(preview.X, preview.Y, preview.Width, v.Y - preview.Y));
            g->FillRectangle(&outside,
                             RectF(preview.X, v.GetBottom(), preview.Width, preview.GetBottom() - v.GetBottom()));
            g->FillRectangle(&outside, RectF(preview.X, v.Y, v.X - preview.X, v.Height));
            g->FillRectangle(&outside, RectF(v.GetRight(), v.Y, preview.GetRight() - v.GetRight(), v.Height));
            Pen frame(Color(kVisibleFrame), 1);
            g->DrawRectangle(&frame, v);
        }
        // Same rectangle as the grey frame from the first pass, so the highlight replaces it.
        Pen frame(Color(kCurrentName), 1);
        g->DrawRectangle(&frame, RectF(preview.X - 1, preview.Y - 1, preview.Width + 1, preview.Height + 1));
    }
    if (m_thumbProportion < 1) {
        // The thumb is at least 8 pixels wide, and the position spreads over the space it leaves
        // free: a 250-pixel thumb in a width of 400 at position 0.5 starts at 75.
        const float thumb = std::max(m_width * m_thumbProportion, 8.0f);
        SolidBrush brush{Color(0x50000000)};
        g->FillRectangle(&brush, RectF((m_width - thumb) * m_scrollbarPosition, m_height - kScrollbarHeight + 2, thumb,
                                       kScrollbarHeight - 4));
    }
}

void CModuleHistoryPanel::RepaintNow()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CModuleHistoryPanel::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    // Layout must come first, because the clamp uses the new width and height.
    Layout();
    ScrollBy(0);
}

void CModuleHistoryPanel::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    Paint(&g);
}

void CModuleHistoryPanel::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (!m_modifier)
        return;
    const float w = GetCellWidth();
    if (w <= 0)
        return;
    // Inverts Paint's cell position: with cells of 159 and no scroll, x 330 gives 325 / 159, so
    // cell 2. The floor turns a click left of the strip into -1, where a plain cast would give
    // cell 0.
    const int index = static_cast<int>(std::floor((static_cast<float>(point.x) - std::trunc(m_scroll) - 5) / w));
    if (index >= 0 && index < static_cast<int>(m_entries.size()))
        m_modifier->GoToHistory(index);
}

/*
 * Shows a list of option rows that are toggled by clicking, and keeps, saves and restores which
 * are chosen. In single-select mode the choice is one index, m_chosen, with -1 for none; otherwise
 * m_flags holds a byte per option, 1 for chosen. A press goes from OnItemClick through
 * ToggleOption to SelectOption or DeselectOption, and loading goes through SelectOption too; both
 * change the selection under the engine lock. Hit testing and row drawing take their boxes from
 * GetRowBox, so clickable and painted rows agree.
 */
#include "sound/devices/InstOptionSelector.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/SymbolPieces.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "sound/EngineMutex.h"
#include "sound/SoundEngine.h"

#include <algorithm>
#include <memory>

using namespace Gdiplus;

namespace {

constexpr float kMinimumWidth = 6.0f;
constexpr float kRowPitch = 2.0f;
constexpr float kRowTop = 2.2f;
constexpr float kRowHeight = 1.6f;
constexpr float kFontSize = 1.1f;
constexpr float kMeasureWidth = 1024.0f;
// The first file version whose selector records carry size and selection.
constexpr WORD kFirstVersionWithRecord = 13;
constexpr ARGB kShadowColour = 0x80808080;
constexpr ARGB kRowColour = 0xFF808080;
constexpr ARGB kDisabledRowColour = 0xFF737373;
constexpr ARGB kDisabledTextColour = 0xFFC0C0C0;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;

int RowsFor(std::size_t optionCount)
{
    // One option needs 2 * 1 + 3 = 5 rows, and an empty list takes the same height; four options
    // give 11.
    return optionCount < 2 ? 5 : 2 * static_cast<int>(optionCount) + 3;
}

std::unique_ptr<Font> ArialFont(float zoom, bool bold)
{
    return std::unique_ptr<Font>(CreateGdiplusFont("Arial", kFontSize * zoom, bold ? FontStyleBold : FontStyleRegular));
}

} // namespace

CInstOptionSelector::CInstOptionSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstOptionSelector::~CInstOptionSelector() = default;

// ---- Selection -------------------------------------------------------------------------

bool CInstOptionSelector::IsSelected(int index) const
{
    if (m_singleSelect)
        return index == m_chosen;
    // The flags grow only when an option is selected, so there may be fewer of them than options;
    // an index past the end counts as not selected.
    return index >= 0 && static_cast<std::size_t>(index) < m_flags.size() && m_flags[index] == 1;
}

int CInstOptionSelector::GetSelectedIndex() const
{
    if (m_singleSelect)
        return m_chosen;
    // With several chosen, the lowest index wins: flags 0, 1, 1 give 1.
    const auto first = std::find(m_flags.begin(), m_flags.end(), BYTE{1});
    return first == m_flags.end() ? -1 : static_cast<int>(first - m_flags.begin());
}

int CInstOptionSelector::CountSelected() const
{
    if (m_singleSelect)
        return m_chosen != -1 ? 1 : 0;
    return static_cast<int>(std::count(m_flags.begin(), m_flags.end(), BYTE{1}));
}

// The selection changes under EngineMutex: a driver's audio thread reads it
// for each block (which device or channels it plays).
void CInstOptionSelector::SetSelection(int index)
{
    CEngineLock lock;
    if (m_singleSelect) {
        m_chosen = index;
        return;
    }
    // A negative index has no flag to set, whereas single-select mode above stores it, -1 meaning
    // no choice.
    if (index < 0)
        return;
    // New flags start at 0: selecting 3 when only one flag exists extends the vector to four
    // before setting the last.
    if (static_cast<std::size_t>(index) >= m_flags.size())
        m_flags.resize(static_cast<std::size_t>(index) + 1, 0);
    m_flags[index] = 1;
}

// Clicks pass 1 and loading passes 0 as the second argument; this implementation treats both
// alike.
void CInstOptionSelector::SelectOption(int index, int /*byUser*/)
{
    SetSelection(index);
}

void CInstOptionSelector::DeselectOption(int index)
{
    CEngineLock lock;
    if (m_singleSelect) {
        m_chosen = -1;
        return;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < m_flags.size())
        m_flags[index] = 0;
}

void CInstOptionSelector::ToggleOption(int index)
{
    // Only selecting is refused for a disabled option; one that is already selected can still be
    // switched off.
    if (IsSelected(index))
        DeselectOption(index);
    else if (!IsOptionDisabled(index))
        SelectOption(index, 1);
}

// ---- Geometry ---------------------------------------------------------------------------

int CInstOptionSelector::GetVisibleRows()
{
    return RowsFor(m_options.size());
}

RectF CInstOptionSelector::GetRect(float zoom)
{
    return ScaleRect(RectF(static_cast<float>(m_x) - 1.0f, static_cast<float>(m_y), m_width + 2.0f,
                           static_cast<float>(GetVisibleRows())),
                     zoom, true);
}

RectF CInstOptionSelector::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, m_width + 2.0f, 2.0f);
}

void CInstOptionSelector::Resize(float width, float /*height*/)
{
    // The width passed in includes the extra unit on each side that GetRect adds: 10 gives a body
    // of 8, and 7 gives the minimum 6 rather than 5.
    m_width = std::max(kMinimumWidth, width - 2.0f);
    for (int i = 0; i < GetOutputCount(); ++i) {
        CConnectorOut* output = GetOutput(i);
        output->SetIndex(i);
        // Outputs follow the right edge in whole units, so a body width of 8.5 puts them at 8.
        output->SetOffset(static_cast<short>(m_width), output->GetYOffset());
    }
}

RectF CInstOptionSelector::GetRowBox(int index) const
{
    // Boxes are relative to the component and unscaled. With a width of 10, left rows span 0.5 to
    // 8 and right rows 2 to 9.5; row 3 starts at 2.2 + 6 = 8.2.
    const float left = m_optionsLeft ? 0.5f : 2.0f;
    return RectF(left, kRowTop + kRowPitch * static_cast<float>(index), m_width - 2.5f, kRowHeight);
}

CHitRecord* CInstOptionSelector::HitTestItem(const PointF& point)
{
    if (m_options.empty())
        return nullptr;
    const RectF first = GetRowBox(0);
    const RectF last = GetRowBox(static_cast<int>(m_options.size()) - 1);
    // One rectangle covers all rows and the gaps between them; OnItemClick finds the row, so a
    // press in a gap is accepted but toggles nothing.
    const RectF all(first.X, first.Y, first.Width, last.GetBottom() - first.Y);
    if (!all.Contains(point))
        return nullptr;
    m_hitItem.m_item = -1;
    return &m_hitItem;
}

void CInstOptionSelector::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind != CViewMouseEvent::leftPressed)
        return;
    for (int i = 0; i < static_cast<int>(m_options.size()); ++i) {
        RectF box = GetRowBox(i);
        box.Offset(static_cast<float>(m_x), static_cast<float>(m_y));
        if (box.Contains(event.m_point))
            ToggleOption(i);
    }
    if (ISoundEngine* engine = SoundEngineOf(GetEngine()))
        engine->InvalidateView();
}

void CInstOptionSelector::RedrawOptions()
{
    ISoundEngine* engine = SoundEngineOf(GetEngine());
    if (!engine || !IsInViewedModule() || !GetEngine()->GetViewedModule())
        return;
    const float z = GetEngine()->GetViewedModule()->GetZoom();
    const RectF r = GetRect(z);
    const int rows = RowsFor(m_options.size());
    RECT rect{};
    // GetRect begins one unit left of the body, so right-hand rows, 2 units into the body, start 3
    // units in. The mirrored case leaves out the 2 units to the right of left-hand rows.
    rect.left = static_cast<LONG>(m_optionsLeft ? r.X + z : r.X + 3.0f * z);
    rect.right = static_cast<LONG>(m_optionsLeft ? r.X + r.Width - 3.0f * z : r.X + r.Width - z);
    rect.top = static_cast<LONG>(r.Y);
    rect.bottom = static_cast<LONG>(r.Y + static_cast<float>(rows - 1) * z);
    engine->InvalidateView(this, true, rect);
}

// ---- Persistence ------------------------------------------------------------------------

void CInstOptionSelector::SaveData(CArchive& ar)
{
    ar << m_width << m_height;
    if (m_singleSelect) {
        ar << static_cast<int32_t>(m_chosen);
        return;
    }
    // The count comes first so that LoadData knows how many indexes follow: flags 1, 0, 1 are
    // written as 2, 0, 2.
    ar << static_cast<int32_t>(CountSelected());
    for (std::size_t i = 0; i < m_flags.size(); ++i)
        if (m_flags[i] == 1)
            ar << static_cast<int32_t>(i);
}

void CInstOptionSelector::LoadData(CArchive& ar, WORD version)
{
    if (version < kFirstVersionWithRecord)
        return;
    ar >> m_width >> m_height;
    auto restore = [this](int32_t index) {
        // A saved option that is disabled at loading time is left unselected.
        if (!IsOptionDisabled(index))
            SelectOption(index, 0);
    };
    if (m_singleSelect) {
        int32_t index = -1;
        ar >> index;
        restore(index);
    } else {
        int32_t count = 0;
        ar >> count;
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = -1;
            ar >> index;
            // A negative index in a damaged record selects nothing.
            if (index >= 0)
                restore(index);
        }
    }
    // Resize takes the outer width, so the 2 it subtracts is added here; it also applies the
    // minimum width and moves the outputs.
    Resize(m_width + 2.0f, m_height);
}

// ---- Drawing ----------------------------------------------------------------------------

CString CInstOptionSelector::ShortenToFit(Graphics& g, const CString& text, const Font& font, float /*height*/,
                                          float limit)
{
    auto widthOf = [&](const CString& t) { return MeasureText(&g, t, &font, kMeasureWidth).Width; };
    if (widthOf(text) < limit)
        return text;
    // Tries ever shorter beginnings, longest first, measuring with the dots included; the bare
    // dots come back even when they do not fit either.
    for (int length = text.GetLength() - 1; length >= 1; --length) {
        const CString candidate = text.Left(length) + "...";
        if (widthOf(candidate) < limit)
            return candidate;
    }
    return "...";
}

void CInstOptionSelector::DrawAt(Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (zoom == 0.0f)
        return;
    const float X = position.X * zoom;
    const float Y = position.Y * zoom;
    const float W = m_width * zoom;
    const float H = static_cast<float>(GetVisibleRows()) * zoom;
    {
        SolidBrush shadow{Color(kShadowColour)};
        FillRoundRect(&g, &shadow, RectF(X + 0.4f * zoom, Y + 0.4f * zoom, W, H), zoom);
        DrawConnectorsAt(g, position, zoom, true);
    }
    SolidBrush body{Color(kSymbolBodyColour)};
    FillRoundRect(&g, &body, RectF(X, Y, W, H), zoom);
    if (m_options.empty())
        DrawEmptyText(g, position, zoom);
    else
        for (int i = 0; i < static_cast<int>(m_options.size()); ++i)
            DrawRow(g, position, zoom, i);
    DrawConnectorsAt(g, position, zoom, false);

    SolidBrush title{Color(kWhite)};
    FillRoundRect(&g, &title, RectF(X, Y, W, 1.5f * zoom), zoom);
    if (CPrimitiveSymbol* symbol = GetSymbol())
        if (auto font = ArialFont(zoom, false))
            DrawTextInRect(&g, RectF(X, Y + 0.125f * zoom, W, 1.5f * zoom), symbol->GetTitle(), font.get(),
                           Color(kBlack), StringAlignmentCenter, StringAlignmentCenter, false);
    DrawLabel(g, position, zoom);
}

void CInstOptionSelector::DrawRow(Graphics& g, const PointF& p, float z, int i)
{
    const RectF rel = GetRowBox(i);
    const RectF box((p.X + rel.X) * z, (p.Y + rel.Y) * z, rel.Width * z, kRowHeight * z);
    const bool selected = IsSelected(i);
    const bool disabled = IsOptionDisabled(i);
    // Selected is tested first, so an option that was disabled after being chosen still shows as
    // chosen.
    const ARGB fill = selected ? m_selectedFill : disabled ? kDisabledRowColour : kRowColour;

    // The line runs from the middle of the chosen row to the body's right edge at the height of
    // row 0: for row 2, from y 7 to y 3. It is drawn before the tab, which covers its start.
    if (selected && m_selectionLine && m_singleSelect) {
        Pen line(Color(m_outlineColour), 0.4f * z);
        g.DrawLine(&line, box.X + box.Width - 0.25f * z, (p.Y + 3.0f + 2.0f * static_cast<float>(m_chosen)) * z,
                   (p.X + m_width) * z, (p.Y + 3.0f) * z);
    }
    GraphicsPath tab;
    if (m_optionsLeft)
        AddInputTabPath(&tab, box);
    else
        AddOutputTabPath(&tab, box);
    SolidBrush brush{Color(fill)};
    g.FillPath(&brush, &tab);

    auto font = ArialFont(z, selected);
    if (font) {
        const float margin = (selected ? 0.5f : 0.25f) * z;
        // The inset narrows the text box on the side the text is aligned to: left-hand text also
        // needs X shifted, while for right-hand text the smaller width alone moves the edge.
        const float inset = m_textIndent * z + margin;
        RectF text = box;
        text.Width -= inset;
        if (m_optionsLeft)
            text.X += inset;
        const CString shown = ShortenToFit(g, m_options[i], *font, box.Height, text.Width - 0.25f * z);
        text.Y += 0.1f * z;
        const ARGB colour = (!selected && disabled) ? kDisabledTextColour : kWhite;
        DrawTextInRect(&g, text, shown, font.get(), Color(colour),
                       m_optionsLeft ? StringAlignmentNear : StringAlignmentFar, StringAlignmentCenter, false);
    }
    if (selected) {
        Pen outline(Color(m_outlineColour), 0.25f * z);
        g.DrawPath(&outline, &tab);
    }
}

void CInstOptionSelector::DrawEmptyText(Graphics& g, const PointF& p, float z)
{
    auto font = ArialFont(z, false);
    if (!font)
        return;
    const float width = (m_width - 2.0f - m_textIndent) * z;
    const float x = m_optionsLeft ? (p.X + m_textIndent + 0.5f) * z : (p.X + 1.5f) * z;
    // Stands where row 0 would be, since no rows are drawn for an empty list.
    RectF box(x, (p.Y + kRowTop) * z, width, kRowHeight * z);
    const CString shown = ShortenToFit(g, GetEmptyText(), *font, box.Height, box.Width - 0.25f * z);
    box.Y += 0.1f * z;
    DrawTextInRect(&g, box, shown, font.get(), Color(kWhite), StringAlignmentCenter, StringAlignmentCenter, false);
}

/*
 * Holds one ARGB colour in m_colour and lets the input trigger, the property panel, the mouse and
 * restored states change it. Mouse edits pass their finished colour to RecordStateChange as a
 * CColorEditStateData, the same form that GetData hands out and SetData applies. During a slider
 * drag m_colour changes only as a preview, and the start colour is put back before the result is
 * recorded. Changes from outside the panel are reported to it through TellPanel, while the panel's
 * own arrive in OnPropertyChanged.
 */
#include "components/gui/InstColour.h"

#include "components/gui/PanelControls.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawingGeometry.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/PropertyLink.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/ColorDialog.h"
#include "platform/GdiplusGraphics.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT_CLASS(CInstColor, CreateComponentOf<CInstColor>);

namespace {

// The checkerboard under the swatch shows through translucent colours.
constexpr Gdiplus::ARGB kCheckerFore = 0xFFC8C8C8, kCheckerBack = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kSliderColour = 0xFF969696;
// The drawn track runs from 0.75 to 4.25. The hit area reaches 0.375 further at both ends, which
// is half the marker's width, so the marker can be grabbed at alpha 0 and at 255.
constexpr RectF kSliderRect{0.75f, 4.75f, 3.5f, 0.75f};

bool InArea(const RectF& area, const PointF& p)
{
    return p.X >= area.X && p.X < area.X + area.Width && p.Y >= area.Y && p.Y < area.Y + area.Height;
}

} // namespace

CInstColor::CInstColor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, engine, parent, x, y)
{}

CInstColor::~CInstColor() = default;

Gdiplus::Color* CInstColor::R2L_GetColor(int /*id*/, short /*index*/)
{
    return &m_colour;
}

void CInstColor::L2R_TriggerId(int id, short /*index*/)
{
    const Gdiplus::Color* colour = GetInput(0)->GetColor(id);
    // Without a colour at the input the value becomes opaque black, whereas a panel that delivers
    // none keeps the old colour.
    m_colour.SetValue(colour ? colour->GetValue() : 0xFF000000);
    TellPanel();
    GetOutput(0)->Trigger(NewTriggerId());
    RedrawIfOnView();
}

void CInstColor::OnPropertyChanged(int id, int /*index*/)
{
    CPropertyLink* link = GetProperty();
    // A notification with the id handled last is dropped, so one panel event fires the output once
    // even if it arrives repeatedly.
    if (!link || id == m_lastPanelId)
        return;
    m_lastPanelId = id;
    // A panel that delivers no colour leaves the colour as it was.
    if (const Gdiplus::Color* colour = link->GetColor(id, 0))
        m_colour.SetValue(colour->GetValue());
    // The panel is not told here, since the change came from it.
    GetOutput(0)->Trigger(id);
    RedrawIfOnView();
}

void CInstColor::CreatePropertyGui()
{
    CreatePropertyModule(kPanelResource);
}

CStateData* CInstColor::GetData()
{
    // Ownership of the new state passes to the caller.
    return new CColorEditStateData(m_colour.GetValue());
}

void CInstColor::SetData(CStateData* data)
{
    // A null pointer or a state of another type gives null here and is ignored.
    const auto* state = dynamic_cast<const CColorEditStateData*>(data);
    if (!state)
        return;
    m_colour.SetValue(state->colour);
    // Applying a state updates the panel and the output but does not redraw; the mouse code does
    // that itself after recording.
    TellPanel();
    GetOutput(0)->Trigger(NewTriggerId());
}

CHitRecord* CInstColor::HitTestItem(const PointF& point)
{
    // The point is already relative to the component's corner, whereas OnItemClick has to subtract
    // the position first.
    const bool swatch = InArea(kSwatchArea, point);
    if (!swatch && !InArea(kSliderArea, point))
        return nullptr;
    m_hit.m_item = -1;
    m_hit.m_hint = swatch ? "Click to choose the colour" : "Drag to change the opacity";
    return &m_hit;
}

int CInstColor::DraggedAlpha(int startAlpha, float dx)
{
    // Dragging right raises the alpha: from 200, a dx of 1 gives 240, and a dx of 2 gives 280,
    // clamped to 255. A dx of 0.02 is 0.8 of a step and changes nothing. The full range takes
    // 6.375 grid units, more than the track's length, so the marker moves more slowly than the
    // mouse.
    const int alpha = startAlpha - static_cast<int>(std::trunc(dx * -40.0f));
    return std::clamp(alpha, 0, 255);
}

void CInstColor::OnItemClick(CViewMouseEvent& event)
{
    const PointF local(event.m_point.X - GetX(), event.m_point.Y - GetY());
    CSynth* synth = SynthOf(GetEngine());
    // While a drag runs, events end in this branch, so a press over the swatch cannot open the
    // chooser.
    if (m_dragging) {
        const Gdiplus::Color start(m_dragStartColour);
        const auto withAlpha = [&](int alpha) {
            return Gdiplus::Color::MakeARGB(static_cast<BYTE>(alpha), start.GetR(), start.GetG(), start.GetB());
        };
        if (event.m_kind == CViewMouseEvent::moved) {
            // The alpha is worked out from the colour and position at the start of the drag, not
            // from the last move, so truncated fractions do not add up over many small moves.
            m_colour.SetValue(withAlpha(DraggedAlpha(start.GetA(), local.X - m_dragStart.X)));
            RedrawIfOnView();
        } else if (event.m_kind == CViewMouseEvent::pressEnded) {
            // Cleared before the capture is released, so that an event arriving during the release
            // finds no drag to continue.
            m_dragging = false;
            ReleaseCapture();
            // The undo step's earlier state is the colour before the drag.
            const Gdiplus::ARGB dragged = m_colour.GetValue();
            m_colour.SetValue(m_dragStartColour);
            RecordStateChange(std::make_unique<CColorEditStateData>(dragged));
            RedrawIfOnView();
        }
        return;
    }
    if (event.m_kind != CViewMouseEvent::leftPressed)
        return;
    if (InArea(kSwatchArea, local)) {
        std::weak_ptr<int> alive = m_alive;
        qm::ShowColorDialogAsync(
            gui::ArgbToColorRef(m_colour.GetValue()), nullptr, [this, alive](bool ok, COLORREF chosen) {
                // The lifetime test has to come before any use of a member, as the component may
                // be gone by now.
                if (!ok || alive.expired())
                    return;
                // The chooser knows no alpha, so the current one is kept: 0x80112233 with pure red
                // chosen becomes 0x80FF0000. It is read when the answer comes, so a change made
                // while the chooser was open counts.
                const Gdiplus::ARGB colour =
                    (m_colour.GetValue() & 0xFF000000) | (gui::ColorRefToColor(chosen).GetValue() & 0xFFFFFF);
                RecordStateChange(std::make_unique<CColorEditStateData>(colour));
                RedrawIfOnView();
            });
    } else if (InArea(kSliderArea, local)) {
        // Without a synth the drag still starts, only without the capture.
        if (synth)
            synth->CaptureMouse();
        m_dragStart = local;
        m_dragStartColour = m_colour.GetValue();
        m_dragging = true;
    }
}

void CInstColor::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInstProperty::DrawAt(g, position, zoom, value);
    // Moves an area from the component's corner to its place in the schematic, still in grid
    // units, and only then applies the zoom.
    const auto at = [&](const RectF& r) {
        return ScaleRect(RectF(position.X + r.X, position.Y + r.Y, r.Width, r.Height), zoom, true);
    };
    const RectF swatch = at(kSwatchArea);
    Gdiplus::HatchBrush checker(Gdiplus::HatchStyleLargeCheckerBoard, Gdiplus::Color(kCheckerFore),
                                Gdiplus::Color(kCheckerBack));
    // Inset by one on each side so that the pattern does not show past the edge of the colour
    // drawn over it.
    FillRoundRect(&g, &checker, RectF(swatch.X + 1, swatch.Y + 1, swatch.Width - 2, swatch.Height - 2), zoom);
    Gdiplus::SolidBrush fill(m_colour);
    FillRoundRect(&g, &fill, swatch, zoom);

    const RectF slider = at(kSliderRect);
    Gdiplus::Pen line(Gdiplus::Color(kSliderColour), 0.125f * zoom);
    g.DrawLine(&line, slider.X, slider.Y, slider.X + slider.Width, slider.Y);
    // The marker's tip sits at the alpha's share of the track: 0 at the left end, 255 at the
    // right, and 128 about 1.76 of the 3.5 grid units along.
    const float apexX = slider.X + slider.Width * m_colour.GetA() / 255.0f, apexY = slider.Y + 0.125f * zoom;
    const Gdiplus::PointF marker[] = {
        {apexX, apexY}, {apexX - 0.375f * zoom, apexY + 0.75f * zoom}, {apexX + 0.375f * zoom, apexY + 0.75f * zoom}};
    Gdiplus::GraphicsPath triangle;
    triangle.AddLines(marker, 3);
    triangle.CloseFigure();
    Gdiplus::SolidBrush markerFill{Gdiplus::Color(kSliderColour)};
    g.FillPath(&markerFill, &triangle);
}

void CInstColor::LoadData(CArchive& ar, WORD version)
{
    CInstProperty::LoadData(ar, version);
    // Read byte by byte in the order SaveData writes them; both must change together. Loading
    // fires no output.
    BYTE argb[4];
    for (BYTE& b : argb)
        ar >> b;
    m_colour.SetValue(Gdiplus::Color::MakeARGB(argb[0], argb[1], argb[2], argb[3]));
}

void CInstColor::SaveData(CArchive& ar)
{
    CInstProperty::SaveData(ar);
    ar << m_colour.GetA() << m_colour.GetR() << m_colour.GetG() << m_colour.GetB();
}

void CInstColor::RedrawIfOnView()
{
    // Needs both a synth and the component's module on view; otherwise there is nothing to
    // repaint.
    if (CSynth* synth = SynthOf(GetEngine()); synth && IsInViewedModule())
        synth->InvalidateView(this);
}

void CInstColor::TellPanel()
{
    if (IsPropertyOpen() && GetProperty())
        GetProperty()->Trigger(NewTriggerId(), 1);
}

/*
 * Keeps one text state, m_state, and two editors that work on copies of it: m_display paints the
 * component's box, and m_live serves the window opened for editing in place. A click copies
 * m_state into m_live, each change there comes back through OnEditorChange, and the end of the
 * edit reaches OnEditorStateChange, which updates the display and hides the window. Texts from
 * links or MIDI enter through SetText, which holds back while that window is visible. Typed pulls
 * hand the current text to m_pulls, which is marked stale when a new text is stored from a link, a
 * record or typing.
 */
#include "components/gui/InstMultiLineEdit.h"

#include "components/data/ports/ValueTextForms.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawingSwitches.h"
#include "engine/CodeChangeNotification.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ComponentTypeTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPath.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT_CLASS(CInstMultiLineEdit, CreateComponentOf<CInstMultiLineEdit>);

namespace {

// Saved files from this version on keep the line markers as pairs, from
// kMarkerListVersion to it as one value per line.
constexpr WORD kMarkerPairsVersion = 153;
constexpr WORD kMarkerListVersion = 144;

LONG Round(float value)
{
    return static_cast<LONG>(std::lround(value));
}

} // namespace

// The base class gets the id that GetCurrentTypeId returns, while m_createdTypeId keeps the one
// passed in, because LoadData chooses the record layout by it.
CInstMultiLineEdit::CInstMultiLineEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(static_cast<short>(GetCurrentTypeId(typeId)), engine, parent, x, y), m_createdTypeId(typeId), m_live(this),
      m_display(this)
{
    m_hover.m_cursor = 1;
}

// The window goes first: destroying it ends the live editor's in-place state.
CInstMultiLineEdit::~CInstMultiLineEdit()
{
    m_window.reset();
}

// ---- Saved data ---------------------------------------------------------------------

void CInstMultiLineEdit::LoadData(CArchive& ar, WORD version)
{
    // The old record has no size or markers, so the default 10 by 14 stays.
    if (m_createdTypeId == kOldTypeId) {
        ar >> m_state.text;
    } else {
        ar >> m_width >> m_height >> m_state.text;
        if (version >= kMarkerPairsVersion) {
            m_state.markers.clear();
            LONG count = 0;
            ar >> count;
            for (LONG i = 0; i < count; ++i) {
                LONG line = 0, marker = 0;
                ar >> line >> marker;
                m_state.markers[line] = marker;
            }
        } else if (version >= kMarkerListVersion) {
            m_state.markers.clear();
            LONG count = 0;
            ar >> count;
            for (LONG line = 0; line < count; ++line) {
                LONG marker = 0;
                ar >> marker;
                if (marker != 0)
                    m_state.markers[line] = marker;
            }
        }
    }
    // Resize takes the 4 and 2 off again, so 10 by 14 stays as it is; the detour applies the
    // minimum sizes to loaded values and moves the outputs to the right edge.
    Resize(m_width + 4.0f, m_height + 2.0f);
    m_pulls.MarkStale();
    LoadDisplay();
}

void CInstMultiLineEdit::SaveData(CArchive& ar)
{
    // The order and the LONG count must match what LoadData reads from kMarkerPairsVersion on. A
    // component created with the old id is written in this layout too.
    ar << m_width << m_height << m_state.text << static_cast<LONG>(m_state.markers.size());
    for (const auto& [line, marker] : m_state.markers)
        ar << line << marker;
}

// ---- Geometry -----------------------------------------------------------------------

RectF CInstMultiLineEdit::GetRect(float zoom)
{
    return RectF((static_cast<float>(m_x) - 1.0f) * zoom, (static_cast<float>(m_y) - 1.0f) * zoom,
                 (m_width + 4.0f) * zoom, (m_height + 2.0f) * zoom);
}

RectF CInstMultiLineEdit::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, std::trunc(m_width + 4.0f), 2.0f);
}

void CInstMultiLineEdit::Resize(float width, float height)
{
    // The minimums keep the text area positive: a requested width of 3 gives 1, not -1.
    m_width = std::max(width - 4.0f, 1.0f);
    m_height = std::max(height - 2.0f, 2.0f);
    // The outputs stay on the right edge.
    for (int i = 0; CConnectorOut* output = GetOutput(i); ++i) {
        output->SetIndex(i);
        output->SetOffset(static_cast<short>(std::trunc(m_width + 2.0f)), output->GetYOffset());
    }
}

CHitRecord* CInstMultiLineEdit::HitTestItem(const PointF& point)
{
    // Only the white text area counts, not the green frame. The far edges are excluded: at width
    // 10, X = 1 hits and X = 11 does not.
    if (point.X < 1.0f || point.X >= m_width + 1.0f || point.Y < 0.0f || point.Y >= m_height)
        return nullptr;
    return &m_hover;
}

// ---- Drawing ------------------------------------------------------------------------

void CInstMultiLineEdit::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (zoom == 0.0f)
        return;
    // SetText only raises this flag, so several texts arriving between two draws load the display
    // editor once.
    if (m_displayReload) {
        m_displayReload = false;
        LoadDisplay();
    }
    const float x = position.X * zoom;
    const float y = position.Y * zoom;
    const RectF body(x, y - 0.4f * zoom, (m_width + 2.0f) * zoom, (m_height + 0.8f) * zoom);
    // The shadows of body and connectors are painted first, so that the body covers them where
    // they overlap.
    if (GetDrawShadowsFlag()) {
        Gdiplus::SolidBrush shadow(Color(128, 128, 128, 128));
        g.FillRectangle(&shadow, RectF(body.X + 0.4f * zoom, body.Y + 0.4f * zoom, body.Width, body.Height));
        DrawConnectorsAt(g, position, zoom, true);
    }
    Gdiplus::SolidBrush fill(Color(255, 0, 96, 0));
    g.FillRectangle(&fill, body);
    DrawConnectorsAt(g, position, zoom, false);
    const RectF text(x + zoom, y, m_width * zoom, m_height * zoom);
    Gdiplus::SolidBrush white(Color(255, 255, 255, 255));
    g.FillRectangle(&white, text);
    // The editor draws through the world transform, as the body does.
    const RECT area{Round(text.X), Round(text.Y), Round(text.X + text.Width), Round(text.Y + text.Height)};
    m_display.DrawWindowless(&g, area, zoom);
    if (GetEngine())
        DrawScrollMarks(&g, text, zoom, m_state.topLine > 0, m_display.HasLinesBelow());
    DrawLabel(g, position, zoom);
}

// ---- Editing in place ---------------------------------------------------------------

float CInstMultiLineEdit::ModuleZoom() const
{
    return m_parent ? m_parent->GetZoom() : 1.0f;
}

float CInstMultiLineEdit::GetZoom()
{
    return 2.0f * ModuleZoom();
}

bool CInstMultiLineEdit::IsEditing() const
{
    // A finished edit leaves its window hidden but alive, so its existence alone does not mean
    // that the user is editing.
    return m_window && m_window->GetSafeHwnd() && m_window->IsWindowVisible();
}

void CInstMultiLineEdit::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind != CViewMouseEvent::leftPressed || IsEditing())
        return;
    IModelEngine* engine = GetEngine();
    const HWND parent = engine ? engine->GetViewWindow() : nullptr;
    if (!parent)
        return;
    event.m_handled = true;
    const float zoom = ModuleZoom();
    // Grid units are scaled first and the scroll offset is taken off after that, so the offset is
    // in pixels. With m_x = 5, zoom 10 and an offset of 20, left is 6 * 10 - 20 = 40.
    const PointF scroll = m_parent ? m_parent->GetViewOffset() : PointF();
    const float left = (static_cast<float>(m_x) + 1.0f) * zoom - scroll.X;
    const float top = static_cast<float>(m_y) * zoom - scroll.Y;
    const RECT area{Round(left), Round(top), Round(left + m_width * zoom), Round(top + m_height * zoom)};
    // The window of the last edit was only hidden (its editor reported the
    // edit's end from inside its own focus handler); it goes now.
    m_window.reset();
    m_window = std::make_unique<CCodeEditorWnd>(m_live);
    // On failure the pointer is cleared again, so IsEditing stays false; the click still counts as
    // handled.
    if (!m_window->Create(parent, area)) {
        m_window.reset();
        return;
    }
    m_live.SetState(m_state);
    m_window->ShowWindow(SW_SHOW);
    m_window->SetFocus();
    // The press relative to the text area, which starts one unit right of m_x: a click at X = 8.5
    // with m_x = 5 lies 2.5 units in, or 25 pixels at zoom 10.
    const PointF press(event.m_point.X - static_cast<float>(m_x) - 1.0f, event.m_point.Y - static_cast<float>(m_y));
    if (event.m_point.X > 0.0f && event.m_point.Y > 0.0f) {
        // The opening click is replayed to the new window, with x in the low word and y in the
        // high word. The masks keep a negative coordinate from spilling into the other half.
        // SendMessage returns only after the window has handled each message.
        const LPARAM position =
            static_cast<LPARAM>((Round(press.Y * zoom) & 0xFFFF) << 16 | (Round(press.X * zoom) & 0xFFFF));
        m_window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, position);
        m_window->SendMessage(WM_LBUTTONUP, 0, position);
    }
}

void CInstMultiLineEdit::OnEditorChange()
{
    // m_display is left alone while typing goes on; it receives the text when the edit ends.
    m_live.GetState(m_state);
    m_pulls.MarkStale();
    if (GetEngine())
        TriggerOutput(NewTriggerId());
}

void CInstMultiLineEdit::OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after)
{
    m_display.SetState(after);
    // The null checks matter: m_window.reset() clears the pointer before it deletes the window, so
    // a report made during that deletion finds no window here.
    if (m_window && m_window->GetSafeHwnd())
        m_window->ShowWindow(SW_HIDE);
    m_state = after;
    // The schematic window keeps a real change as a step to undo.
    SendCodeChange(SynthOf(GetEngine()), this, m_window ? m_window->GetSafeHwnd() : nullptr, true, before, after);
}

// ---- State --------------------------------------------------------------------------

void CInstMultiLineEdit::LoadDisplay()
{
    m_display.SetState(m_state);
}

void CInstMultiLineEdit::SetData(CStateData* data)
{
    // A null pointer or data of another type fails the cast and changes nothing.
    const auto* state = dynamic_cast<const CMultiLineStateData*>(data);
    if (!state)
        return;
    if (state != &m_state)
        m_state = *state;
    LoadDisplay();
    // The live editor is updated as well, so that an open edit does not go on with the replaced
    // text.
    m_live.SetState(m_state);
    m_pulls.MarkStale();
    TriggerOutput(NewTriggerId());
}

CStateData* CInstMultiLineEdit::GetData()
{
    // A new copy on the heap, which later edits of m_state do not alter.
    return new CMultiLineStateData(m_state);
}

void CInstMultiLineEdit::SetText(const CString& text, int id)
{
    // The comparison also ends feedback: a text that returns unchanged through a link causes no
    // further trigger.
    if (IsEditing() || text == m_state.text)
        return;
    m_state.text = text;
    // Markers and the scroll position refer to line numbers of the old text, so they cannot
    // outlive it.
    m_state.markers.clear();
    m_state.topLine = 0;
    m_displayReload = true;
    m_pulls.MarkStale();
    TriggerOutput(id);
    IModelEngine* engine = GetEngine();
    // The output has fired in any case; a repaint is requested only when the module shown is the
    // one holding this component.
    if (engine && m_parent && engine->GetViewedModule() == m_parent)
        if (CSynth* synth = SynthOf(engine))
            synth->InvalidateView(this);
}

void CInstMultiLineEdit::TriggerOutput(int id)
{
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

// ---- Links --------------------------------------------------------------------------

void CInstMultiLineEdit::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    // The trigger's id is used for the pull and passed on to the output, so the whole chain runs
    // under one id.
    if (CConnectorIn* input = GetInput(0))
        SetText(input->GetString(id), id);
}

void CInstMultiLineEdit::L2R_Midi(int /*id*/, const CMidiMessage& message, short /*index*/)
{
    // A message without a text form leaves the current text in place.
    if (std::optional<CString> text = ValueText::FormatMidi(message))
        SetText(*text, NewTriggerId());
}

CString CInstMultiLineEdit::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_state.text;
}

RectF* CInstMultiLineEdit::R2L_GetArea(int /*id*/, short /*index*/)
{
    return m_pulls.Area(m_state.text);
}

Gdiplus::Color* CInstMultiLineEdit::R2L_GetColor(int /*id*/, short /*index*/)
{
    return m_pulls.Colour(m_state.text);
}

Gdiplus::Pen* CInstMultiLineEdit::R2L_GetPen(int /*id*/, float scale, short /*index*/)
{
    return m_pulls.Pen(m_state.text, scale);
}

Gdiplus::Font* CInstMultiLineEdit::R2L_GetFont(int /*id*/, float scale, short /*index*/)
{
    // A family without a size is ignored here, unlike in the edit box:
    // the font stays Arial at size 1.
    const bool sized = ValueText::SplitList(m_state.text).size() >= 2;
    // A list of one item is passed on as an empty text; with two or more items the whole text goes
    // through.
    return m_pulls.Font(sized ? m_state.text : CString(), scale);
}

Gdiplus::StringFormat* CInstMultiLineEdit::R2L_GetStringFormat(int /*id*/, short /*index*/)
{
    return m_pulls.StringFormat(m_state.text);
}

FloatArray* CInstMultiLineEdit::R2L_GetFloatArray(int /*id*/, short /*index*/)
{
    return m_pulls.Floats(m_state.text);
}

IntArray* CInstMultiLineEdit::R2L_GetIntArray(int /*id*/, short /*index*/)
{
    return m_pulls.Ints(m_state.text);
}

StringArray* CInstMultiLineEdit::R2L_GetStringArray(int /*id*/, short /*index*/)
{
    return m_pulls.Strings(m_state.text);
}

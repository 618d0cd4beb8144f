/*
 * Paints a text itself and hands its area to a real edit control while the user types. OpenControl
 * creates the control and fills it from m_text, OnEditChange copies each change back, and
 * OnEditDone ends the edit and lets go of the pointer. The edit counts as open while m_edit is set
 * and m_ended is not, and the component's own painting pauses for that time. m_suppressChange
 * mutes output 1 for single changes, and m_fireAtEndOnly makes the end of the edit fire it
 * instead.
 */
#include "components/gui/InstGuiEditBox.h"

#include "components/gui/KvGuiEdit.h"
#include "components/gui/PanelControls.h"
#include "drawing/DrawText.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/SchematicControlArea.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/Gdiplus.h"
#include "platform/Utf16.h"

#include <memory>

REGISTER_COMPONENT_CLASS(CInstGuiEdit, CreateComponentOf<CInstGuiEdit>);

namespace {

enum Input : short {
    inView,
    inArea,
    inFont,
    inTextColour,
    inBackColour,
    inString,
    inFireAtEnd,
    inOpen,
    inMultiLine,
    inPassword
};
enum Output : short { outView, outText, outEditing };

constexpr char16_t kPasswordDot = u'\u25CF';
constexpr Gdiplus::INT kDisplayFormatControl = 0x0020;

} // namespace

CInstGuiEdit::CInstGuiEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewBase(typeId, engine, parent, x, y)
{}

CInstGuiEdit::~CInstGuiEdit()
{
    // The control's callbacks hold this component's address, and the control frees itself, so it
    // is told to let go and is not deleted here.
    if (m_edit)
        m_edit->Abandon();
}

bool CInstGuiEdit::IsEditing() const
{
    // m_ended makes this false while OnEditDone is still firing its last trigger, when m_edit is
    // not yet null.
    return m_edit && !m_ended;
}

void CInstGuiEdit::L2R_TriggerId(int id, short index)
{
    // One trigger can arrive by several links with the same id; only its first arrival is acted
    // on.
    if (index == inString && id != m_lastStringId) {
        m_lastStringId = id;
        // A text set from outside (a program or a chunk read back) shows at once.
        const CString text = GetInput(inString)->GetString(id);
        // An equal text costs no redraw, and a new one does not fire output 1.
        if (text != m_text) {
            m_text = text;
            GetInput(inView)->Redraw(id);
        }
    } else if (index == inOpen) {
        OpenControl(id);
    }
}

CString CInstGuiEdit::R2L_GetString(int /*id*/, short index)
{
    return index == outText ? m_text : CString();
}

bool CInstGuiEdit::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outEditing && IsEditing();
}

DWORD CInstGuiEdit::ControlStyle(bool multiLine, bool password)
{
    // Password wins over multi-line when both inputs are true.
    if (password)
        return kPasswordStyle;
    return multiLine ? kMultiLineStyle : kSingleLineStyle;
}

void CInstGuiEdit::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                            const RectF* update)
{
    const RectF* area = GetInput(inArea)->GetArea(id);
    if (!area || IsEditing())
        return;
    const RectF box = gui::TextRect(*area, zoom, x, y);
    Gdiplus::Font* linked = GetInput(inFont)->GetFont(id, 1.0f);
    // Without a linked font the text fills the box, less three eighths of a grid unit: a height of
    // 100 at zoom 8 gives 100 - 4 + 1 = 97.
    float size = box.Height - zoom / 2 + zoom / 8;
    if (linked && linked->GetSize() > 0)
        size = linked->GetSize() * zoom;
    std::unique_ptr<Gdiplus::Font> font(CreateGdiplusFont(gui::FaceOf(linked), size, gui::StyleOf(linked)));
    const Gdiplus::Color* colour = GetInput(inTextColour)->GetColor(id);
    Gdiplus::SolidBrush brush(colour ? *colour : Gdiplus::Color(0xFF000000));
    const bool password = GetInput(inPassword)->GetBoolean(id);
    Gdiplus::INT flags = 0;
    if (password)
        flags = Gdiplus::StringFormatFlagsNoWrap | kDisplayFormatControl;
    else if (!GetInput(inMultiLine)->GetBoolean(id))
        flags = Gdiplus::StringFormatFlagsNoWrap;
    Gdiplus::StringFormat format(flags);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    std::u16string text = Cp1252ToUtf16(m_text);
    // Each character of the code page becomes one UTF-16 unit, so there is one dot per character.
    if (password)
        text.assign(text.size(), kPasswordDot);
    g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<Gdiplus::INT>(text.size()), font.get(), box,
                 &format, &brush);
    GetOutput(outView)->Draw(id, g, x, y, zoom, update);
}

CHitRecord* CInstGuiEdit::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    // Components linked at output 0 lie on top, so they are asked first.
    if (CHitRecord* below = GetOutput(outView)->GetMousePositionInfo(id, point))
        return below;
    const RectF* area = GetInput(inArea)->GetArea(id);
    if (!area || !area->Contains(point))
        return nullptr;
    // The record is a member because the caller receives a pointer that must outlive this call.
    m_hover.m_cursor = 1;
    return &m_hover;
}

void CInstGuiEdit::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    // While a component holds the mouse capture, a press opens nothing and is passed on like other
    // events.
    if (event.m_kind == CViewMouseEvent::leftPressed && !(synth && synth->GetCapturingComponent())) {
        const RectF* area = GetInput(inArea)->GetArea(id);
        if (area && area->Contains(event.m_point)) {
            event.m_handled = true;
            OpenControl(id);
            GetInput(inView)->SetCapture(id);
            return;
        }
    }
    GetOutput(outView)->MouseEvent(id, event);
}

void CInstGuiEdit::OpenControl(int id)
{
    const RectF* area = GetInput(inArea)->GetArea(id);
    CSynth* synth = SynthOf(GetEngine());
    // m_edit stays set until OnEditDone has finished, so a trigger fired from there cannot open a
    // second control.
    if (!synth || !area || m_edit)
        return;
    CWndArea* place = GetInput(inView)->GetWndArea(id, *area, 1.0f);
    if (!place || !place->GetWindow())
        return;
    const bool password = GetInput(inPassword)->GetBoolean(id);
    const DWORD style = ControlStyle(GetInput(inMultiLine)->GetBoolean(id), password);
    const RectF r = place->GetRect();
    // The cut to whole pixels puts the control about one pixel inside the area: X 10 and width 100
    // give left 11 and right 109.
    const RECT rect{static_cast<LONG>(r.X + 1.5f), static_cast<LONG>(r.Y + 1.5f),
                    static_cast<LONG>(r.X + r.Width - 0.5f), static_cast<LONG>(r.Y + r.Height - 0.5f)};
    auto edit = std::make_unique<CKvGuiEdit>([this] { OnEditChange(); }, [this] { OnEditDone(); });
    // Until creation succeeds the unique_ptr owns the control and deletes it on failure;
    // afterwards the control owns itself and m_edit only points to it.
    if (!edit->Create(style, rect, place->GetWindow(), kControlId))
        return;
    m_edit = edit.release();

    if (Gdiplus::Font* font = GetInput(inFont)->GetFont(id, 1.0f)) {
        CInstCustom* shown = synth->GetViewedModule();
        const float moduleZoom = shown ? shown->GetZoom() : 1.0f;
        // The size is in grid units and is brought to pixels here: size 2 at module zoom 8 and
        // scale 1.5 gives 2.25 * 8 * 1.5 = 27.
        m_edit->SetTextFont(gui::FaceOf(font), gui::StyleOf(font),
                            (font->GetSize() + 0.25f) * moduleZoom * place->GetScale());
    } else {
        m_edit->SetTextFont(CString("Arial"), 0, 0.0f);
    }
    m_edit->SetColors(gui::InputColorRef(*this, inTextColour, id, 0),
                      gui::InputColorRef(*this, inBackColour, id, 0xFFFFFF));

    // Filling the control may report a change, which must not fire output 1 as if the user had
    // typed.
    m_suppressChange = true;
    m_edit->SetWindowText(m_text);
    m_edit->SetFocus();
    m_edit->SetSel(0, -1);
    m_fireAtEndOnly = GetInput(inFireAtEnd)->GetBoolean(id);
    // In end-only mode the muting simply stays on for the whole edit.
    m_suppressChange = m_fireAtEndOnly;
    // Reset before the trigger, so whoever pulls output 2 in response reads true.
    m_ended = false;
    GetOutput(outEditing)->Trigger(NewTriggerId());
}

void CInstGuiEdit::OnEditChange()
{
    if (!m_edit)
        return;
    // The text is taken over even while output 1 is muted, so a pull during the edit, and the
    // trigger at its end, give the current text.
    m_text = m_edit->GetWindowText();
    if (!m_suppressChange)
        GetOutput(outText)->Trigger(NewTriggerId());
    if (CSynth* synth = SynthOf(GetEngine()))
        if (ISchematicView* view = synth->GetSchematicView())
            view->RefreshPanelHost(true);
}

void CInstGuiEdit::OnEditDone()
{
    // This fires at the end of the edit whether or not the text has changed.
    if (m_fireAtEndOnly) {
        m_suppressChange = false;
        GetOutput(outText)->Trigger(NewTriggerId());
    }
    // Set before the trigger, so output 2 already reads false when it is pulled.
    m_ended = true;
    GetOutput(outEditing)->Trigger(NewTriggerId());
    // The control frees itself once its window has gone.
    m_edit = nullptr;
    // With the edit over, L2R_Draw paints the text again, which needs a fresh view.
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->InvalidateView();
}

void CInstGuiEdit::LoadData(CArchive& ar, WORD /*version*/)
{
    // The text is the whole record, so this and SaveData have to change together.
    ar >> m_text;
}

void CInstGuiEdit::SaveData(CArchive& ar)
{
    ar << m_text;
}

/*
 * Implements an edit that holds a float, an int, a boolean or a string, chosen by m_editType, next
 * to m_text, the text form of the value. ApplyText turns the text into the typed value and
 * FormatValue turns the value back into text. New values come from typed text, the mouse, the
 * input connector or the property link, and are announced to the output and the link under a
 * trigger id. m_lastFiredId keeps an announcement from being handled again when it comes back,
 * m_lastPullId limits reading the input during pulls, and m_busy keeps ApplyText silent.
 */
#include "components/data/ports/InstAllEdit.h"

#include "components/data/ports/ValueTextForms.h"
#include "engine/EditChangeNotification.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ComponentTypeTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/PropertyLink.h"
#include "model/RunTimeId.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPath.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSymbolFrame = 4.0f; // symbol width less the edit width
constexpr float kSpinnerWidth = 1.0f;

// The -1 for an unknown type is what makes SetEditType refuse it.
short TypeIdOfEditType(int type)
{
    switch (type) {
    case ctString: return CInstAllEdit::kStringEdit;
    case ctFloat: return CInstAllEdit::kFloatEdit;
    case ctInt: return CInstAllEdit::kIntEdit;
    case ctBoolean: return CInstAllEdit::kBooleanEdit;
    default: return -1;
    }
}

int EditTypeOfTypeId(short typeId)
{
    switch (typeId) {
    case CInstAllEdit::kFloatEdit: return ctFloat;
    case CInstAllEdit::kIntEdit: return ctInt;
    case CInstAllEdit::kBooleanEdit: return ctBoolean;
    default: return ctString;
    }
}

float Truncate(float value)
{
    return std::trunc(value);
}

float PowerOfTen(float exponent)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

} // namespace

CInstAllEdit::CInstAllEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstEditBase(static_cast<short>(GetCurrentTypeId(typeId)), engine, parent, x, y)
{
    // The edit takes what the frame leaves of the symbol, at least 1: a symbol 10 wide gives 6,
    // one 4.5 wide gives 1.
    if (m_symbol)
        m_editWidth = std::max(1.0f, m_symbol->GetWidth() - kSymbolFrame);
    SetEditType(EditTypeOfTypeId(m_typeId));
}

CInstAllEdit::~CInstAllEdit() = default;

CString CInstAllEdit::GetName()
{
    switch (m_editType) {
    case ctFloat: return "Float";
    case ctInt: return "Int";
    case ctBoolean: return "Boolean";
    default: return "String";
    }
}

CString CInstAllEdit::GetDescription()
{
    switch (m_editType) {
    case ctFloat: return "A number typed in, turned with the spinner or taken from the input";
    case ctInt: return "A whole number typed in, turned with the spinner or taken from the input";
    case ctBoolean: return "A true or false value, switched by a click or taken from the input";
    default: return "A text typed in or taken from the input";
    }
}

// ---- Saved data ---------------------------------------------------------------------

void CInstAllEdit::LoadData(CArchive& ar, WORD version)
{
    // The reads must mirror SaveData: the base data first, then one value whose stored form
    // depends on m_editType, with a boolean as a single byte. The edit type has to be right before
    // this switch, or the archive is read out of step.
    CInstEditBase::LoadData(ar, version);
    switch (m_editType) {
    case ctFloat: ar >> m_float; break;
    case ctInt: ar >> m_int; break;
    case ctBoolean: {
        BYTE value = 0;
        ar >> value;
        m_bool = value != 0;
        break;
    }
    default: {
        CString value;
        ar >> value;
        SetStringValue(value);
        break;
    }
    }
    // The text is not stored for the numeric and boolean types, so it is rebuilt from the value
    // just read.
    FormatValue();
}

void CInstAllEdit::SaveData(CArchive& ar)
{
    CInstEditBase::SaveData(ar);
    switch (m_editType) {
    case ctFloat: ar << m_float; break;
    case ctInt: ar << m_int; break;
    case ctBoolean: ar << static_cast<BYTE>(m_bool ? 1 : 0); break;
    default: ar << m_string; break;
    }
}

// ---- Types ----------------------------------------------------------------------------

std::vector<int> CInstAllEdit::GetAllowedInputTypes(short index)
{
    if (index != 0)
        return {};
    return {ctFloat, ctInt, ctString, ctBoolean};
}

std::vector<int> CInstAllEdit::GetAllowedOutputTypes(short /*index*/)
{
    return {ctFloat, ctInt, ctString, ctBoolean};
}

void CInstAllEdit::SetEditType(int type)
{
    // An unsupported type or the present one changes nothing.
    const short typeId = TypeIdOfEditType(type);
    if (type == m_editType || typeId < 0)
        return;
    m_typeId = typeId;
    // The present symbol stays when there is none for the new type.
    if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(static_cast<unsigned short>(typeId)))
        m_symbol = symbol;
    // The type must change before ApplyText, which uses it to decide how to read the text. A text
    // that evaluates to 3.7 becomes the int 3 and the text "3" on a change to int.
    m_editType = type;
    // m_busy keeps ApplyText from triggering the link and the output during the change of type.
    // The former value is put back instead of false because the caller may already have set it.
    const bool wasBusy = m_busy;
    m_busy = true;
    ApplyText();
    m_busy = wasBusy;
    // ApplyText may have rewritten the text, so the string value follows it before the connectors
    // take the new type.
    SetStringValue(m_text);
    if (CConnectorIn* input = GetInput(0))
        input->SetType(type);
    if (CConnectorOut* output = GetOutput(0))
        output->SetType(type);
}

// ---- Text forms -----------------------------------------------------------------------

void CInstAllEdit::SetStringValue(const CString& value)
{
    // An equal text returns early, so the pulls are marked stale only by a real change.
    if (value == m_string)
        return;
    m_string = value;
    m_pulls.MarkStale();
}

void CInstAllEdit::FormatValue()
{
    // For a string the value leads and the text follows; for the other types m_text is written
    // anew from the typed field, and m_string is left alone.
    switch (m_editType) {
    case ctFloat: m_text = ValueText::FormatFloat(m_float); break;
    case ctInt: m_text.Format("%d", m_int); break;
    case ctBoolean: m_text = ValueText::FormatBoolean(m_bool); break;
    default:
        if (m_string != m_text) {
            m_text = m_string;
            m_pulls.MarkStale();
        }
        break;
    }
}

void CInstAllEdit::ApplyText()
{
    switch (m_editType) {
    // A text that can't be evaluated counts as 0.
    case ctFloat: m_float = static_cast<float>(ValueText::EvaluateExpression(m_text).value_or(0.0)); break;
    case ctInt: {
        const double value = std::trunc(ValueText::EvaluateExpression(m_text).value_or(0.0));
        // The value is limited before the cast because converting a double outside the range of
        // int is undefined. So 3e9 gives 2147483647, -2.9 was already cut to -2, and an infinity
        // or NaN gives 0.
        m_int = std::isfinite(value) ? static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
        break;
    }
    // Only the exact text "True" is true; anything else is false, and FormatValue then replaces
    // it.
    case ctBoolean: m_bool = m_text == "True"; break;
    default: SetStringValue(m_text); break;
    }
    // Brings what was typed into the standard form of the value, also when m_busy ends the method
    // right after.
    FormatValue();
    if (m_busy)
        return;
    if (CPropertyLink* link = GetProperty())
        link->Trigger(NewTriggerId(), 1);
    FireOutput();
}

void CInstAllEdit::SetData(CStateData* data)
{
    // State of another kind leaves the text as it is, but the text is still applied, with the
    // triggers that brings.
    if (auto* state = dynamic_cast<CEditBaseStateData*>(data))
        m_text = state->text;
    ApplyText();
}

// ---- Reading the input and the panel ------------------------------------------------

void CInstAllEdit::ReadInput(int id)
{
    // Fills only the field of the present type and leaves m_text to the caller, as ReadProperty
    // does.
    CConnectorIn* input = GetInput(0);
    if (!input)
        return;
    switch (m_editType) {
    case ctFloat: m_float = input->GetFloat(id); break;
    case ctInt: m_int = input->GetInt(id); break;
    case ctBoolean: m_bool = input->GetBoolean(id); break;
    default: SetStringValue(input->GetString(id)); break;
    }
}

void CInstAllEdit::ReadProperty(int id)
{
    CPropertyLink* link = GetProperty();
    if (!link)
        return;
    switch (m_editType) {
    case ctFloat: m_float = link->GetFloat(id, 0); break;
    case ctInt: m_int = link->GetInt(id, 0); break;
    case ctBoolean: m_bool = link->GetBoolean(id, 0); break;
    default: SetStringValue(link->GetString(id, 0)); break;
    }
}

bool CInstAllEdit::InViewedModule()
{
    IModelEngine* engine = GetEngine();
    return engine && m_parent && engine->GetViewedModule() == m_parent;
}

void CInstAllEdit::PassOn(int id)
{
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstAllEdit::FireChange()
{
    // The id is stored before anything is triggered. The link may report the change back at once,
    // and OnPropertyChanged drops it by this id; a pull with the same id gets the stored value
    // because PullReadsInput refuses to read the input for it.
    m_lastFiredId = NewTriggerId();
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(m_lastFiredId);
    if (CPropertyLink* link = GetProperty())
        link->Trigger(m_lastFiredId, 1);
}

void CInstAllEdit::L2R_TriggerId(int id, short /*index*/)
{
    // The value is read before the trigger is passed on, so that components pulling in answer to
    // it get the new one. Since the id is remembered, their pulls are served from the stored value
    // without asking the input again.
    m_lastFiredId = id;
    ReadInput(id);
    FormatValue();
    PassOn(id);
    if (CPropertyLink* link = GetProperty())
        link->Trigger(id, 1);
    if (GetEngine() && InViewedModule() && m_editWidth > 1.0f)
        RequestRedraw();
}

void CInstAllEdit::L2R_Midi(int id, const CMidiMessage& message, short /*index*/)
{
    // A message without a text form leaves text and value alone and is still passed on.
    // FormatValue is not called after ReadInput, as it would overwrite the message text.
    if (std::optional<CString> text = ValueText::FormatMidi(message)) {
        m_text = *text;
        ReadInput(id);
    }
    PassOn(id);
    if (InViewedModule())
        RequestRedraw();
}

void CInstAllEdit::OnPropertyChanged(int id, int /*index*/)
{
    // Drops an id that was already handled, including one this component sent through FireChange.
    // The change goes on to the output but not back to the link, which is where it came from.
    if (!GetProperty() || id == m_lastFiredId)
        return;
    m_lastFiredId = id;
    ReadProperty(id);
    FormatValue();
    PassOn(id);
    if (InViewedModule())
        if (CSynth* synth = SynthOf(GetEngine()))
            synth->InvalidateView(this);
}

void CInstAllEdit::CreatePropertyGui()
{
    // Only a boolean edit whose link has no module yet gets this panel; the other cases go to the
    // base class.
    if (m_editType == ctBoolean && GetProperty() && !GetProperty()->GetModule()) {
        CreatePropertyModule(kBooleanPanelResource);
        return;
    }
    CInstEditBase::CreatePropertyGui();
}

// ---- Pulls ----------------------------------------------------------------------------

bool CInstAllEdit::PullReadsInput(int id)
{
    // With two links pulling under id 7, the first pull may read the input and the second gets the
    // stored value. The id is noted even when the other conditions then refuse the reading.
    if (id == m_lastPullId)
        return false;
    m_lastPullId = id;
    CConnectorIn* input = GetInput(0);
    // A true result guarantees that input 0 exists, which is why the R2L getters use it unchecked.
    return id != m_lastFiredId && IsInMultiLinkTrigger() && input && input->GetLinkCount() > 0;
}

bool CInstAllEdit::R2L_GetBoolean(int id, short /*index*/)
{
    if (PullReadsInput(id)) {
        m_bool = GetInput(0)->GetBoolean(id);
        FormatValue();
    }
    return m_bool;
}

int CInstAllEdit::R2L_GetInt(int id, short /*index*/)
{
    if (PullReadsInput(id)) {
        m_int = GetInput(0)->GetInt(id);
        FormatValue();
    }
    return m_int;
}

float CInstAllEdit::R2L_GetFloat(int id, short /*index*/)
{
    if (PullReadsInput(id)) {
        m_float = GetInput(0)->GetFloat(id);
        FormatValue();
    }
    return m_float;
}

CString CInstAllEdit::R2L_GetString(int id, short /*index*/)
{
    if (PullReadsInput(id)) {
        SetStringValue(GetInput(0)->GetString(id));
        FormatValue();
    }
    return m_string;
}

RectF* CInstAllEdit::R2L_GetArea(int id, short index)
{
    // This and the getters below go through R2L_GetString, so they follow the same rule of one
    // input reading per id, and a changed string marks m_pulls stale before the object is asked
    // for.
    return m_pulls.Area(R2L_GetString(id, index));
}

Gdiplus::Color* CInstAllEdit::R2L_GetColor(int id, short index)
{
    return m_pulls.Colour(R2L_GetString(id, index));
}

Gdiplus::Pen* CInstAllEdit::R2L_GetPen(int id, float scale, short index)
{
    return m_pulls.Pen(R2L_GetString(id, index), scale);
}

Gdiplus::Font* CInstAllEdit::R2L_GetFont(int id, float scale, short index)
{
    return m_pulls.Font(R2L_GetString(id, index), scale);
}

Gdiplus::StringFormat* CInstAllEdit::R2L_GetStringFormat(int id, short index)
{
    return m_pulls.StringFormat(R2L_GetString(id, index));
}

FloatArray* CInstAllEdit::R2L_GetFloatArray(int id, short index)
{
    return m_pulls.Floats(R2L_GetString(id, index));
}

IntArray* CInstAllEdit::R2L_GetIntArray(int id, short index)
{
    return m_pulls.Ints(R2L_GetString(id, index));
}

StringArray* CInstAllEdit::R2L_GetStringArray(int id, short index)
{
    return m_pulls.Strings(R2L_GetString(id, index));
}

// ---- Drawing ----------------------------------------------------------------------------

void CInstAllEdit::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInstEditBase::DrawAt(g, position, zoom, value);
    if (HasSpinner() && zoom > 0.0f)
        DrawSpinner(g, position, zoom);
}

// A grey box lighter at the top, a centre line and, when there is room, an
// arrowhead at each end; the line and arrows turn blue while dragging.
void CInstAllEdit::DrawSpinner(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    using Gdiplus::Color;
    const RectF spinner = GetSpinnerBox();
    // Position and spinner box are in schematic units and the zoom turns them into pixels: at x 10
    // with an edit width of 6 and zoom 8, the box starts at pixel 128 and is 8 wide.
    const RectF box((position.X + spinner.X) * zoom, (position.Y + spinner.Y) * zoom, spinner.Width * zoom,
                    spinner.Height * zoom);
    const Color frame(255, 128, 128, 128);
    const Color mark = m_dragging ? Color(255, 64, 128, 230) : Color(255, 64, 64, 64);
    const float thin = zoom * 0.125f;

    // At 270 degrees the gradient runs upwards, so the first colour, the darker one, is at the
    // bottom.
    const Gdiplus::LinearGradientBrush fill(box, frame, Color(255, 231, 231, 231), 270.0f);
    g.FillRectangle(&fill, box);
    const Gdiplus::Pen border(frame, thin);
    Gdiplus::GraphicsPath outline;
    outline.AddRectangle(box);
    g.DrawPath(&border, &outline);

    const float x = box.X + box.Width / 2.0f, top = box.Y, h = box.Height, bottom = top + h;
    const bool roomy = zoom > 5.0f;
    // The larger inset leaves room for the arrows. A box 16 pixels high has its line end 3.2 from
    // the edge, and the arrows reach from there to 1.6.
    const float inset = roomy ? h / 5.0f : h / 10.0f;
    const Gdiplus::Pen line(mark, thin);
    g.DrawLine(&line, x, top + inset, x, bottom - inset);
    if (!roomy)
        return;
    // The lit edge one pixel to the left, then the arrows themselves.
    const auto arrow = [&](const Color& colour, float at, float from, float to) {
        Gdiplus::Pen pen(colour, zoom * 0.3f);
        pen.SetEndCap(Gdiplus::LineCapArrowAnchor);
        g.DrawLine(&pen, at, from, at, to);
    };
    arrow(Color(255, 255, 255, 255), x - 1.0f, top + h / 5.0f, top + h / 10.0f);
    arrow(Color(255, 225, 225, 225), x - 1.0f, bottom - h / 5.0f, bottom - h / 10.0f);
    arrow(mark, x, top + h / 5.0f, top + h / 10.0f);
    arrow(mark, x, bottom - h / 5.0f, bottom - h / 10.0f);
}

// ---- Mouse ----------------------------------------------------------------------------

RectF CInstAllEdit::GetSpinnerBox() const
{
    // The box is relative to the component and starts where the edit ends. Drawing, hit testing
    // and clicks share it, so a change here moves all three together. A symbol without an edit
    // area gives a box 2 high at the top.
    const RectF* area = m_symbol ? m_symbol->GetArea("editArea") : nullptr;
    const float y = area ? area->Y : 0.0f;
    const float height = area ? area->Height : 2.0f;
    return RectF(m_editWidth, y, kSpinnerWidth, height);
}

CHitRecord* CInstAllEdit::HitTestItem(const PointF& point)
{
    if (HasSpinner() && GetSpinnerBox().Contains(point)) {
        // The record is a member because its address is handed out and must outlive this call.
        m_spinnerHit.m_item = 0;
        return &m_spinnerHit;
    }
    return CInstEditBase::HitTestItem(point);
}

void CInstAllEdit::OnItemClick(CViewMouseEvent& event)
{
    if (m_editType == ctString) {
        CInstEditBase::OnItemClick(event);
        return;
    }
    if (m_editType == ctBoolean) {
        if (event.m_kind != CViewMouseEvent::leftPressed)
            return;
        CEditChangeRecord change;
        change.component = this;
        // The text before the click has to be taken before the value flips.
        change.before = m_text;
        m_bool = !m_bool;
        m_text = ValueText::FormatBoolean(m_bool);
        change.after = m_text;
        FireChange();
        // The schematic window records the click as a change to undo.
        m_busy = true;
        SendEditChange(SynthOf(GetEngine()), change);
        m_busy = false;
        return;
    }
    CSynth* synth = SynthOf(GetEngine());
    if (m_dragging) {
        const PointF offset = event.m_point - m_pressPoint;
        // Offsets are in schematic units, so multiplying by the zoom and 0.125 makes one step of 8
        // pixels at any zoom: 5 units at zoom 8 and 2.5 units at zoom 16 are both 5 steps.
        const float factor = event.m_zoom * 0.125f;
        const PointF scaled(offset.X * factor, offset.Y * factor);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        if (event.m_kind == CViewMouseEvent::moved) {
            DragSpinner(scaled, ctrl, shift);
        } else if (event.m_kind == CViewMouseEvent::pressEnded) {
            // The drag ends before the last DragSpinner, so the redraw it asks for shows the
            // spinner in its resting colour.
            m_dragging = false;
            if (synth)
                synth->ReleaseMouseCaptures();
            DragSpinner(scaled, ctrl, shift);
        }
        return;
    }
    if (event.m_kind != CViewMouseEvent::leftPressed)
        return;
    // A press is ignored while another component holds the mouse.
    if (synth && synth->GetCapturingComponent() && synth->GetCapturingComponent() != this)
        return;
    const RectF box = GetSpinnerBox();
    // The event point is in schematic coordinates and the box is relative to the component, hence
    // the subtraction.
    const PointF local(event.m_point.X - m_x, event.m_point.Y - m_y);
    if (!box.Contains(local)) {
        CInstEditBase::OnItemClick(event);
        return;
    }
    if (synth)
        synth->CaptureMouse();
    m_dragging = true;
    // The drag keeps its starting value and point, from which DragSpinner works out the result
    // anew on each move. The step starts at 0, so holding Shift from the beginning changes
    // nothing.
    m_dragStep = 0.0f;
    m_dragStart = m_editType == ctFloat ? m_float : static_cast<float>(m_int);
    m_pressPoint = event.m_point;
}

void CInstAllEdit::DragSpinner(const PointF& offset, bool ctrl, bool shift)
{
    // The vertical offset counts the steps and the horizontal one sets their size. Because the
    // result is always taken from m_dragStart, repeated moves don't add up, and returning to
    // within 1 of the start without Shift restores the first value.
    const float dx = offset.X, dy = offset.Y;
    float step = 0.0f;
    if (std::fabs(dy) > 1.0f) {
        const int whole = static_cast<int>(dx);
        // Ctrl gives whole powers of ten, one for every 4 to the side: 9 to the right is 9 / 4 =
        // 2, a step of 100, and 9 to the left is 0.01. The limits are 100000 and 0.000001.
        if (m_editType == ctFloat && ctrl)
            step = dx > 0.0f   ? std::min(PowerOfTen(static_cast<float>(whole / 4)), 100000.0f)
                   : dx < 0.0f ? 1.0f / std::min(PowerOfTen(static_cast<float>(whole / -4)), 1000000.0f)
                               : 1.0f;
        else if (m_editType == ctFloat)
            step = dx > 0.0f ? dx : dx < 0.0f ? 1.0f / PowerOfTen(std::fabs(dx) / 10.0f) : 0.0f;
        else if (ctrl)
            step = dx > 0.0f ? std::min(PowerOfTen(static_cast<float>(whole / 4)), 100000.0f) : 1.0f;
        else
            step = dx > 0.0f ? std::min(PowerOfTen(dx * 0.25f), 100000.0f) : 1.0f;
    }
    // Shift holds the step last used, so the mouse can wander sideways without changing it.
    if (shift)
        step = m_dragStep;
    m_dragStep = step;
    if (m_editType == ctFloat) {
        // Moving up gives a negative dy and raises the value: from 10 with dy -3.6 and step 0.1
        // the result is 10 + 3 * 0.1 = 10.3.
        m_float = m_dragStart - Truncate(dy) * step;
        FormatValue();
    } else {
        m_int = static_cast<int>(Truncate(m_dragStart - Truncate(Truncate(dy) * step - 0.5f)));
        m_text.Format("%d", m_int);
    }
    CSynth* synth = SynthOf(GetEngine());
    if (synth)
        synth->InvalidateView(this);
    FireChange();
    // The panel is refreshed after FireChange, once the triggered components have had the new
    // value.
    if (ISchematicView* view = synth ? synth->GetSchematicView() : nullptr)
        view->RefreshPanelHost(false);
}

REGISTER_COMPONENT_CLASS(CInstAllEdit, CreateComponentOf<CInstAllEdit>);

// RubyEdit's watches, redraws, mouse capture, key state and views.

#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "model/ConnectorIn.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyHost.h"

namespace qmruby::rubyedit {

namespace {

// Tries parts of names first, then whole names, then the first character. "Left Ctrl" contains
// CTRL and gives VK_CONTROL, and so does "ctrl+a", whose letter is ignored. "a" becomes "A", for
// which a US keyboard layout reports 0x141; less 256 that is 0x41, the key code of A.
int KeyCodeOfText(CString text)
{
    text.MakeUpper();
    constexpr struct {
        const char* part;
        int key;
    } kContained[] = {
        {"CTRL", VK_CONTROL}, {"CONTROL", VK_CONTROL}, {"SHIFT", VK_SHIFT},  {"ALT", VK_MENU},
        {"SPACE", VK_SPACE},  {"RETURN", VK_RETURN},   {"ENTER", VK_RETURN},
    };
    // These must match the whole text, since a short word such as UP could easily occur inside
    // another.
    constexpr struct {
        const char* name;
        int key;
    } kEqual[] = {
        {"UP", VK_UP},     {"ARROW UP", VK_UP},     {"DOWN", VK_DOWN},   {"ARROW DOWN", VK_DOWN},
        {"LEFT", VK_LEFT}, {"ARROW LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT}, {"ARROW RIGHT", VK_RIGHT},
    };
    for (const auto& row : kContained)
        if (text.Find(row.part) >= 0)
            return row.key;
    for (const auto& row : kEqual)
        if (text == row.name)
            return row.key;
    // A letter upper-cased reports its key with Shift; characters typed
    // without Shift come out at 0 or below.
    return VkKeyScanA(text[0]) - 256;
}

// Null when the component has gone or the index is outside the inputs. The area is not copied, so
// callers read it at once.
const RectF* ViewAreaOf(VALUE self, int argc, VALUE* argv)
{
    const int index = OptionalInput(self, argc, argv);
    CInstRubyEdit* component = Peek(self);
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    return input ? input->GetViewArea(component->NewTriggerId()) : nullptr;
}

} // namespace

// Called as (value) or (name, value). Without arguments the value stays nil and is shown as such.
VALUE Watch(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    // False stands for a watch without a name.
    VALUE name = Qfalse, value = Qnil;
    if (argc == 1) {
        value = argv[0];
    } else if (argc >= 2) {
        name = argv[0];
        value = argv[1];
    }
    if (value == Qundef)
        return Qnil;
    // Nil is spelled out because its to_s is an empty text. Other values go through ProtectedToS,
    // which reports a failing to_s by its result; an error raised from here would jump over the
    // CString. On failure no watch is added.
    CString valueText;
    if (NIL_P(value))
        valueText = "nil";
    else if (value == Qfalse)
        valueText = "false";
    else if (!ProtectedToS(value, valueText))
        return Qnil;
    CString nameText;
    // The result is not tested: a name that cannot be converted does not keep the value from being
    // shown.
    if (name != Qfalse && name != Qundef)
        ProtectedToS(name, nameText);
    // A to_s written in Ruby may have released the component.
    if (CInstRubyEdit* component = Peek(self)) {
        component->AddWatch(nameText, valueText);
        component->RedrawStatusPane();
    }
    return Qnil;
}

VALUE Redraw(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const int index = OptionalInput(self, argc, argv);
    RectF area;
    // A second argument that is no rectangle is not an error; the whole input is redrawn instead.
    const bool hasArea = argc >= 2 && RubyToRect(area, argv[1], 1.0f);
    CInstRubyEdit* component = Peek(self);
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    if (!input)
        return Qnil;
    if (hasArea)
        input->RedrawArea(component->NewTriggerId(), area);
    else
        input->Redraw(component->NewTriggerId());
    return Qnil;
}

namespace {

// Captures the mouse for the component (or releases it) in the engine and
// on the input given by index, the first by default.
VALUE ChangeMouseCapture(int argc, VALUE* argv, VALUE self, bool capture)
{
    Checked(self);
    const int index = OptionalInput(self, argc, argv);
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth)
        return Qnil;
    if (capture)
        synth->AddMouseCapture(component);
    else
        synth->RemoveMouseCapture(component);
    // The capture in the engine has already changed by now, so an index outside the inputs skips
    // only the input's part.
    if (CConnectorIn* input = InputAt(*component, index)) {
        if (capture)
            input->SetCapture(component->NewTriggerId());
        else
            input->ReleaseCapture(component->NewTriggerId());
    }
    return Qnil;
}

} // namespace

VALUE CaptureMouse(int argc, VALUE* argv, VALUE self)
{
    return ChangeMouseCapture(argc, argv, self, true);
}

VALUE ReleaseMouse(int argc, VALUE* argv, VALUE self)
{
    return ChangeMouseCapture(argc, argv, self, false);
}

// ---- Keys ------------------------------------------------------------------------------------

VALUE IsKeyPressed(VALUE self, VALUE key)
{
    Checked(self);
    CString text;
    int code = 0;
    // A text that starts with a number is taken as a key code, so "65" asks for key 65; other
    // texts give 0 here and are looked up by name below.
    if (RB_TYPE_P(key, T_STRING)) {
        text = CString(RSTRING_PTR(key));
        code = LeadingInteger(text.GetString());
    } else {
        code = RubyToInt(key);
    }
    // Code 0 from a number, not a text, leaves the text empty and ends in false.
    if (code == 0) {
        if (text.IsEmpty())
            return Qfalse;
        code = KeyCodeOfText(text);
    }
    // KeyCodeOfText gives 0 or less for a character typed without Shift, which is no key code to
    // ask Windows for.
    if (code <= 0)
        return Qfalse;
    // The high bit tells whether the key is down at this moment. The low bit, a press since an
    // earlier call, is masked out.
    return (GetAsyncKeyState(code) & 0x8000) ? Qtrue : Qfalse;
}

// ---- Views -------------------------------------------------------------------------------------

VALUE GetViewSize(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    // The index is resolved and the component fetched again inside ViewAreaOf; no area gives nil
    // rather than a size of zero.
    const RectF* area = ViewAreaOf(self, argc, argv);
    return area ? rb_ary_new_from_args(2, rb_float_new(area->Width), rb_float_new(area->Height)) : Qnil;
}

VALUE GetViewPos(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const RectF* area = ViewAreaOf(self, argc, argv);
    return area ? rb_ary_new_from_args(2, rb_float_new(area->X), rb_float_new(area->Y)) : Qnil;
}

// Called as (size) for the first input or (input, size). The change is queued for the GUI, so
// getViewSize right after it need not show the new size.
VALUE SetViewSize(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 1)
        return Qnil;
    const VALUE size = argv[argc >= 2 ? 1 : 0];
    const int index = argc >= 2 ? OptionalInput(self, argc, argv) : 0;
    if (!RB_TYPE_P(size, T_ARRAY) || RARRAY_LEN(size) < 2)
        return Qnil;
    // An array of four or more is read as x, y, width, height: [10, 20, 300, 200] gives 300 by
    // 200, the same as [300, 200]. With three elements the first two count.
    const long first = RARRAY_LEN(size) >= 4 ? 2 : 0;
    const auto width = static_cast<float>(RubyToDouble(rb_ary_entry(size, first)));
    const auto height = static_cast<float>(RubyToDouble(rb_ary_entry(size, first + 1)));
    // Follows the number conversions and precedes the component, so that whatever can raise is
    // done before native work begins.
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    if (!synth || !input)
        return Qnil;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::make_unique<CTimedEventSetViewSize>(
        synth->GetEngineTime(), input, component->NewTriggerId(), width, height));
    return Qnil;
}

// Called as (flag) for the first input or (input, flag).
VALUE ShowInParent(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 1)
        return Qnil;
    const VALUE flag = argv[argc >= 2 ? 1 : 0];
    const int index = argc >= 2 ? OptionalInput(self, argc, argv) : 0;
    // Only true and false are accepted; nil or 1 queues nothing. The connector is resolved before
    // this test, so an argument that names none by type raises even with an unusable flag.
    if (flag != Qtrue && flag != Qfalse)
        return Qnil;
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    // An input index out of range ends quietly with nil, as in SetViewSize.
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    if (!synth || !input)
        return Qnil;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::make_unique<CTimedEventSetShowInParent>(
        synth->GetEngineTime(), input, component->NewTriggerId(), flag == Qtrue));
    return Qnil;
}

} // namespace qmruby::rubyedit

// The Ruby class RubyEdit: the object that stands for a Ruby component, and
// the methods its code calls without a receiver to talk to the schematic.
// What must happen on another thread or later is packaged as a timed event
// and appended to one of the host's deferred lists, which the poster of the
// running item hands to the engine once the item has run.
//
// Every method first makes the Ruby calls that may raise or run Ruby code
// (argument conversions, connector resolution), and only then takes the
// component from the receiver and does its native work, so that nothing
// with a destructor lives while Ruby may jump out of the method.

#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "model/TimedEventMIDI.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "platform/Gdiplus.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyCall.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyEditGlobals.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"
#include "model/MidiMessage.h"

#include <cstring>

using namespace qmruby;

namespace {

// ---- The receiver and its connectors -------------------------------------------------------

// The component behind the receiver; TypeError for a receiver that wraps
// none (an object not made by the host, or one whose component is gone).
CInstRubyEdit* Checked(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* component = static_cast<CInstRubyEdit*>(DATA_PTR(self));
    if (!component)
        rb_raise(rb_eTypeError, "wrong argument type RubyEdit (no component)");
    return component;
}

// The same without raising, for use after Ruby code may have run.
CInstRubyEdit* Peek(VALUE self)
{
    if (RB_SPECIAL_CONST_P(self) || !RB_TYPE_P(self, T_DATA))
        return nullptr;
    return static_cast<CInstRubyEdit*>(DATA_PTR(self));
}

// A RubyEditConnector gives its index; an Integer is the index; anything
// else is taken as a text and compared with the connectors' names (-1 when
// none matches; TypeError when it is no text).
int ResolveConnector(VALUE self, VALUE value, bool inputs)
{
    if (IsRubyClass(value, "RubyEditConnector"))
        value = rb_funcall(value, rb_intern("index"), 0);
    int index = 0;
    if (RubyIntegerToInt32(value, index))
        return index;
    const char* text = rb_string_value_ptr(&value);
    CInstRubyEdit* component = Checked(self);
    const CString name(text);
    const int count = inputs ? component->GetInputCount() : component->GetOutputCount();
    for (int i = 0; i < count; ++i) {
        const CString connectorName = inputs ? component->GetInput(i)->GetName() : component->GetOutput(i)->GetName();
        if (connectorName == name)
            return i;
    }
    return -1;
}

// An optional input argument: absent, nil or false is input 0.
int OptionalInput(VALUE self, int argc, VALUE* argv)
{
    if (argc < 1 || NIL_P(argv[0]) || argv[0] == Qfalse || argv[0] == Qundef)
        return 0;
    return ResolveConnector(self, argv[0], true);
}

CConnectorIn* InputAt(CInstRubyEdit& component, int index)
{
    return index >= 0 && index < component.GetInputCount() ? component.GetInput(index) : nullptr;
}

void CheckDeferredRoom()
{
    if (CRubyHost::GetInstance()->DeferredEventCount() >= CRubyHost::kDeferredListLimit)
        rb_raise(rb_eRangeError, "list<T> too long");
}

// ---- Sending values ---------------------------------------------------------------------------

// The arguments of output and input: (value), (connector, value) or
// (connector, value, time); false without arguments.
struct CSendArguments {
    VALUE connector = INT2FIX(0);
    VALUE value = Qnil;
    bool timed = false;
    double time = 0.0;
};

bool ReadSendArguments(int argc, VALUE* argv, CSendArguments& out)
{
    if (argc == 0)
        return false;
    if (argc == 1) {
        out.value = argv[0];
        return true;
    }
    out.connector = argv[0];
    out.value = argv[1];
    if (argc >= 3) {
        out.timed = true;
        out.time = rb_num2dbl(argv[2]);
    }
    return true;
}

VALUE SendRubyOutput(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    CSendArguments send;
    if (!ReadSendArguments(argc, argv, send))
        return Qnil;
    const int index = ResolveConnector(self, send.connector, false);
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || index < 0 || index >= component->GetOutputCount())
        return Qnil;
    CConnectorOut* output = component->GetOutput(index);
    const double now = synth->GetEngineTime();
    const double time = send.timed ? send.time : now;
    CRubyHost* host = CRubyHost::GetInstance();

    if (output->GetType() == ctMidi) {
        if (const CMidiMessage* message = MidiOf(send.value)) {
            auto event = std::make_unique<CTimedEventMIDI>(nullptr, time);
            event->m_connector = output;
            event->m_message = *message;
            event->m_carriesRubyWork = true;
            host->AppendDeferredValueEvent(std::move(event));
            return Qnil;
        }
    }
    const int id = component->NewTriggerId();
    component->KeepValue(id, send.value);
    if (output->GetType() == ctValue || time > now) {
        if (time == now)
            component->SetOutputValue(index, send.value);
        auto event = std::make_unique<CTimedEventRubyValue>(component, time);
        event->m_connector = output;
        event->m_number = index;
        event->SetValue(send.value);
        event->m_valueId.Own(component->GetAnchor(), id);
        event->m_carriesRubyWork = true;
        host->AppendDeferredValueEvent(std::move(event));
        return Qnil;
    }
    component->SetOutputValue(index, send.value);
    if (auto* synchronous = component->GetSynchronousOutputs()) {
        synchronous->emplace_back(index, id);
        return Qnil;
    }
    auto trigger = std::make_unique<CTimedEventRubyTrigger>();
    trigger->m_time = time;
    trigger->m_connector = output;
    trigger->m_value = send.value;
    trigger->m_output = index;
    trigger->m_valueId.Own(component->GetAnchor(), id);
    trigger->m_carriesRubyWork = true;
    host->AppendDeferredGuiEvent(std::move(trigger));
    return Qnil;
}

VALUE SendRubyInput(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    CSendArguments send;
    if (!ReadSendArguments(argc, argv, send))
        return Qnil;
    const int index = ResolveConnector(self, send.connector, true);
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || index < 0 || index >= component->GetInputCount())
        return Qnil;
    const double time = send.timed ? send.time : synth->GetEngineTime();
    const int id = component->NewTriggerId();
    component->KeepValue(id, send.value);
    auto event = std::make_unique<CTimedEventRubyValue>(component, time);
    event->m_index = static_cast<short>(index);
    event->m_number = index;
    event->SetValue(send.value);
    event->m_valueId.Own(component->GetAnchor(), id);
    event->m_carriesRubyWork = true;
    CRubyHost::GetInstance()->AppendDeferredValueEvent(std::move(event));
    return Qnil;
}

// ---- Watches, redraws, the mouse ---------------------------------------------------------------

VALUE Watch(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    VALUE name = Qfalse, value = Qnil;
    if (argc == 1) {
        value = argv[0];
    } else if (argc >= 2) {
        name = argv[0];
        value = argv[1];
    }
    if (value == Qundef)
        return Qnil;
    CString valueText;
    if (NIL_P(value))
        valueText = "nil";
    else if (value == Qfalse)
        valueText = "false";
    else if (!ProtectedToS(value, valueText))
        return Qnil;
    CString nameText;
    if (name != Qfalse && name != Qundef)
        ProtectedToS(name, nameText);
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

VALUE CaptureMouse(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const int index = OptionalInput(self, argc, argv);
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth)
        return Qnil;
    synth->AddMouseCapture(component);
    if (CConnectorIn* input = InputAt(*component, index))
        input->SetCapture(component->NewTriggerId());
    return Qnil;
}

VALUE ReleaseMouse(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const int index = OptionalInput(self, argc, argv);
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth)
        return Qnil;
    synth->RemoveMouseCapture(component);
    if (CConnectorIn* input = InputAt(*component, index))
        input->ReleaseCapture(component->NewTriggerId());
    return Qnil;
}

VALUE Time(VALUE self)
{
    CSynth* synth = SynthOf(Checked(self)->GetEngine());
    return synth ? rb_float_new(synth->GetEngineTime()) : Qnil;
}

// ---- Keys ------------------------------------------------------------------------------------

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

VALUE IsKeyPressed(VALUE self, VALUE key)
{
    Checked(self);
    CString text;
    int code = 0;
    if (RB_TYPE_P(key, T_STRING)) {
        text = CString(RSTRING_PTR(key));
        code = LeadingInteger(text.GetString());
    } else {
        code = RubyToInt(key);
    }
    if (code == 0) {
        if (text.IsEmpty())
            return Qfalse;
        code = KeyCodeOfText(text);
    }
    if (code <= 0)
        return Qfalse;
    return (GetAsyncKeyState(code) & 0x8000) ? Qtrue : Qfalse;
}

// ---- Views -------------------------------------------------------------------------------------

const RectF* ViewAreaOf(VALUE self, int argc, VALUE* argv)
{
    const int index = OptionalInput(self, argc, argv);
    CInstRubyEdit* component = Peek(self);
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    return input ? input->GetViewArea(component->NewTriggerId()) : nullptr;
}

VALUE GetViewSize(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const RectF* area = ViewAreaOf(self, argc, argv);
    return area ? rb_ary_new_from_args(2, rb_float_new(area->Width), rb_float_new(area->Height)) : Qnil;
}

VALUE GetViewPos(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    const RectF* area = ViewAreaOf(self, argc, argv);
    return area ? rb_ary_new_from_args(2, rb_float_new(area->X), rb_float_new(area->Y)) : Qnil;
}

VALUE SetViewSize(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 1)
        return Qnil;
    const VALUE size = argv[argc >= 2 ? 1 : 0];
    const int index = argc >= 2 ? OptionalInput(self, argc, argv) : 0;
    if (!RB_TYPE_P(size, T_ARRAY) || RARRAY_LEN(size) < 2)
        return Qnil;
    const long first = RARRAY_LEN(size) >= 4 ? 2 : 0;
    const auto width = static_cast<float>(RubyToDouble(rb_ary_entry(size, first)));
    const auto height = static_cast<float>(RubyToDouble(rb_ary_entry(size, first + 1)));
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

VALUE ShowInParent(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 1)
        return Qnil;
    const VALUE flag = argv[argc >= 2 ? 1 : 0];
    const int index = argc >= 2 ? OptionalInput(self, argc, argv) : 0;
    if (flag != Qtrue && flag != Qfalse)
        return Qnil;
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    CConnectorIn* input = component ? InputAt(*component, index) : nullptr;
    if (!synth || !input)
        return Qnil;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::make_unique<CTimedEventSetShowInParent>(
        synth->GetEngineTime(), input, component->NewTriggerId(), flag == Qtrue));
    return Qnil;
}

// ---- The component's own state -------------------------------------------------------------------

VALUE ClearEvents(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->ClearEvents();
    return Qnil;
}

VALUE SetupInputVariables(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->SetupInputVariables();
    return Qnil;
}

VALUE ClearErrors(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->ClearErrors();
    return Qnil;
}

VALUE ScheduleMethod(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 2)
        return Qnil;
    const VALUE method = argv[0];
    const double time = RubyToDouble(argv[argc - 1]);
    const VALUE arguments = rb_ary_new_from_values(argc - 2, argv + 1);
    CheckDeferredRoom();
    const CString name = RubyToCString(method);
    CInstRubyEdit* component = Peek(self);
    if (name.IsEmpty() || !component)
        return Qnil;
    const int id = component->NewTriggerId();
    component->KeepValue(id, arguments);
    auto event = std::make_unique<CTimedEventScheduledMethod>(component, time);
    event->m_method = name;
    event->m_arguments = arguments;
    event->m_valueId.Own(component->GetAnchor(), id);
    event->m_carriesRubyWork = true;
    CRubyHost::GetInstance()->AppendDeferredValueEvent(std::move(event));
    return Qnil;
}

VALUE Caption(VALUE self)
{
    return ToRubyString(Checked(self)->GetLabel());
}

VALUE Parent(VALUE self)
{
    CInstCustom* parent = Checked(self)->GetParent();
    return parent ? NewCustomModule(parent) : Qnil;
}

VALUE SetTimeout(VALUE self, VALUE milliseconds)
{
    CInstRubyEdit* component = Checked(self);
    const int value = RB_TYPE_P(milliseconds, T_STRING) ? -1 : RubyToInt(milliseconds);
    component->SetTimeLimit(value < 0 ? CInstRubyEdit::kPreferenceTimeLimit : value);
    return INT2NUM(component->GetEffectiveTimeLimit());
}

VALUE Timeout(VALUE self)
{
    return INT2NUM(Checked(self)->GetEffectiveTimeLimit());
}

VALUE NilState(VALUE self)
{
    Checked(self);
    return Qnil;
}

VALUE NilLoadState(VALUE self, VALUE /*state*/)
{
    Checked(self);
    return Qnil;
}

VALUE OstwRunMethod(VALUE self, VALUE record)
{
    Checked(self);
    return RunPreparedCall(record);
}

// ---- Edit boxes and drop lists --------------------------------------------------------------------

FontCopy CopyFont(const Gdiplus::Font* font)
{
    FontCopy copy(nullptr, FontCopyDeleter{[](Gdiplus::Font* f) { delete f; }});
    if (font)
        copy.reset(font->Clone());
    return copy;
}

VALUE CreateEdit(int argc, VALUE* argv, VALUE self)
{
    CInstRubyEdit* checked = Checked(self);
    if (!SynthOf(checked->GetEngine()) || argc < 3)
        return Qfalse;
    const int index = OptionalInput(self, argc, argv);
    const int id = RubyToInt(argv[1]);
    RectF area;
    if (!RubyToRect(area, argv[2], 1.0f))
        return Qfalse;
    DWORD textColour = 0xFF000000, backColour = 0xFFFFFFFF;
    if (argc > 5)
        ColorOf(argv[5], textColour);
    if (argc > 6)
        ColorOf(argv[6], backColour);
    const bool multiLine = argc > 7 && argv[7] == Qtrue;
    const bool password = argc > 8 && argv[8] == Qtrue;
    const Gdiplus::Font* font = argc > 4 && IsRubyClass(argv[4], "Font") ? FontOf(argv[4]) : nullptr;
    const VALUE textValue = argc > 3 ? argv[3] : Qnil;
    CheckDeferredRoom();
    const CString text = RubyToCString(textValue);
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || !InputAt(*component, index))
        return Qfalse;
    auto event = std::make_unique<CTimedEventCreateEdit>();
    event->m_time = synth->GetEngineTime();
    event->m_input = index;
    event->m_id = id;
    event->m_area = area;
    event->m_text = text;
    event->m_font = CopyFont(font);
    event->m_textColour = textColour;
    event->m_backColour = backColour;
    event->m_multiLine = multiLine;
    event->m_password = password;
    event->m_component = component;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::move(event));
    return Qtrue;
}

VALUE CreateDropList(int argc, VALUE* argv, VALUE self)
{
    CInstRubyEdit* checked = Checked(self);
    if (!SynthOf(checked->GetEngine()) || argc < 4)
        return Qfalse;
    const int index = OptionalInput(self, argc, argv);
    const int id = RubyToInt(argv[1]);
    PointF point;
    if (!RubyToPoint(point, argv[2], 1.0f))
        return Qfalse;
    const int selected = argc > 4 ? RubyToInt(argv[4]) : -1;
    const VALUE itemsValue = argv[3];
    const VALUE styleValue = argc > 5 ? argv[5] : Qnil;
    const VALUE disabledValue = argc > 6 ? argv[6] : Qnil;
    CheckDeferredRoom();
    const CString items = RubyToCString(itemsValue);
    const CString style = RubyToCString(styleValue);
    std::vector<int> disabled;
    if (!RubyToIntVector(disabled, disabledValue)
        && (RB_FLOAT_TYPE_P(disabledValue) || RB_INTEGER_TYPE_P(disabledValue)) && RubyToInt(disabledValue) >= 0)
        disabled.push_back(RubyToInt(disabledValue));
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || !InputAt(*component, index))
        return Qfalse;
    auto event = std::make_unique<CTimedEventCreateDropList>();
    event->m_time = synth->GetEngineTime();
    event->m_input = index;
    event->m_id = id;
    event->m_x = point.X;
    event->m_y = point.Y;
    event->m_items = items;
    event->m_selected = selected;
    event->m_disabled = std::move(disabled);
    event->m_style = style;
    event->m_component = component;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::move(event));
    return Qtrue;
}

// ---- The Ruby source of the class --------------------------------------------------------------

constexpr const char* kRubyEditSource = R"(
class RubyEdit
  private :setupInputVariables, :clearErrors, :ostwRunMethod

  def doSave
    Marshal.dump([@ins, @outs, saveState])
  end

  def doLoad(data)
    return nil unless data.is_a?(String)
    state = Marshal.load(data)
    $intern_ins = state[0]
    $intern_outs = state[1]
    $intern_in = $intern_ins[0] if $intern_ins.is_a?(Array)
    if respond_to?(:init)
      setupInputVariables
      begin
        init
      rescue Exception
      end
    end
    loadState(state[2]) if state.size > 2
  end

  def parse(text, lineFormat)
  end

  def methodArgCount(name)
    respond_to?(name) ? method(name).arity : -999
  end

  def marshal_dump
  end

  def marshal_load(state)
  end

  def ostwRunMethodTimeout(record, seconds)
    call = Thread.new do
      Thread.current.report_on_exception = false
      ostwRunMethod(record)
    end
    call.priority = 100
    if call.join(seconds)
      [call.value]
    else
      call.kill
    end
  end

  def ostwEvalProc
    instance_eval(&@intern_ostwEvalProc) unless @intern_ostwEvalProc.nil?
  end

  private :doSave, :doLoad, :ostwRunMethodTimeout, :ostwEvalProc
end
)";

} // namespace

namespace qmruby {

void DefineRubyEditClass(CRubyClassHandles& classes)
{
    const VALUE rubyEdit = rb_define_class("RubyEdit", rb_cObject);
    rb_define_method(rubyEdit, "output", SendRubyOutput, -1);
    rb_define_method(rubyEdit, "input", SendRubyInput, -1);
    rb_define_method(rubyEdit, "watch", Watch, -1);
    rb_define_method(rubyEdit, "redraw", Redraw, -1);
    rb_define_method(rubyEdit, "captureMouse", CaptureMouse, -1);
    rb_define_method(rubyEdit, "releaseMouse", ReleaseMouse, -1);
    rb_define_method(rubyEdit, "time", Time, 0);
    rb_define_method(rubyEdit, "isKeyPressed", IsKeyPressed, 1);
    rb_define_method(rubyEdit, "getViewSize", GetViewSize, -1);
    rb_define_method(rubyEdit, "clearEvents", ClearEvents, -1);
    rb_define_method(rubyEdit, "setViewSize", SetViewSize, -1);
    rb_define_method(rubyEdit, "showInParent", ShowInParent, -1);
    rb_define_method(rubyEdit, "setupInputVariables", SetupInputVariables, -1);
    rb_define_method(rubyEdit, "clearErrors", ClearErrors, -1);
    rb_define_method(rubyEdit, "scheduleMethod", ScheduleMethod, -1);
    rb_define_method(rubyEdit, "getViewPos", GetViewPos, -1);
    rb_define_method(rubyEdit, "caption", Caption, 0);
    rb_define_method(rubyEdit, "parent", Parent, 0);
    rb_define_method(rubyEdit, "createEdit", CreateEdit, -1);
    rb_define_method(rubyEdit, "createDropList", CreateDropList, -1);
    rb_define_method(rubyEdit, "ostwRunMethod", OstwRunMethod, 1);
    rb_define_method(rubyEdit, "setTimeout", SetTimeout, 1);
    rb_define_method(rubyEdit, "timeout", Timeout, 0);
    rb_define_method(rubyEdit, "saveState", NilState, 0);
    rb_define_method(rubyEdit, "loadState", NilLoadState, 1);
    classes.rubyEdit = rubyEdit;
    DefineCallRecordClass();
    DefineRubyEditGlobals();
    int state = 0;
    EvalRubyString(kRubyEditSource, state);
    if (state != 0)
        ClearPendingError();
}

} // namespace qmruby

// ---- The component globals --------------------------------------------------------------------------

namespace {

CInstRubyEdit* g_bound = nullptr; // Ruby thread only

VALUE GetThis(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->GetRubyObject() : Qnil;
}

void IgnoreWrite(VALUE /*value*/, ID /*id*/, VALUE* /*data*/) {}

VALUE GetIn(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->InputValueField() : Qnil;
}

void SetIn(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound)
        g_bound->InputValueField() = value;
}

VALUE GetIns(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->InputArrayField() : Qnil;
}

void SetIns(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_ARRAY))
        g_bound->InputArrayField() = value;
}

VALUE GetOuts(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->OutputArrayField() : Qnil;
}

void SetOuts(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_ARRAY))
        g_bound->OutputArrayField() = value;
}

VALUE GetValueTable(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->ValueTableField() : Qnil;
}

void SetValueTable(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_HASH))
        g_bound->ValueTableField() = value;
}

} // namespace

namespace qmruby {

void DefineRubyEditGlobals()
{
    rb_define_virtual_variable("$intern_this", GetThis, IgnoreWrite);
    rb_define_virtual_variable("$intern_in", GetIn, SetIn);
    rb_define_virtual_variable("$intern_ins", GetIns, SetIns);
    rb_define_virtual_variable("$intern_outs", GetOuts, SetOuts);
    rb_define_virtual_variable("$intern_fouts", GetValueTable, SetValueTable);
}

void BindRubyEditGlobals(CInstRubyEdit* component)
{
    g_bound = component;
}

void UnbindRubyEditGlobals(CInstRubyEdit* component)
{
    if (g_bound == component)
        g_bound = nullptr;
}

} // namespace qmruby

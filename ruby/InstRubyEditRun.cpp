// Running a Ruby component's code: posting its work, compiling and running
// the code, calling its handler methods by their arity, errors and the off
// state.

#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyCall.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyEditGlobals.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyMemoryCap.h"
#include "ruby/RubyWorkItems.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

using namespace qmruby;

namespace {

constexpr const char* kSwitchedOffMessage = "Switched off: the Ruby code did not finish in time";
// The lines in front of the user's code in the compiled text: the encoding
// comment and the line that opens the Proc.
constexpr int kCodeLineOffset = 3;

// Ruby components with a Ruby object, per engine (Ruby thread only). Never
// destroyed: the Ruby thread lives until the process ends, and may still
// release an object while the exit handlers run.
std::map<const CSynth*, int>& ObjectsPerEngine()
{
    static auto* counts = new std::map<const CSynth*, int>;
    return *counts;
}

// Serves as saveState until the code defines its own.
VALUE NilMethod0(VALUE /*self*/)
{
    return Qnil;
}

VALUE NilMethod1(VALUE /*self*/, VALUE /*state*/)
{
    return Qnil;
}

VALUE CallBacktrace(VALUE error)
{
    return rb_funcall(error, rb_intern("backtrace"), 0);
}

// Protect hands its callback one pointer, so the arguments travel in a struct.
struct CArityQuery {
    VALUE object;
    VALUE name;
};

// The arity of the public method of that name; -999 when there is none.
int MethodArgCount(VALUE object, const char* method)
{
    // In the encoding of the code, which defined the method under that name.
    CArityQuery query{object, ToRubyString(CString(method))};
    // A failed query, or an answer that is no small integer, counts as arity 0, and the method is
    // then called without arguments.
    int state = 0;
    const VALUE arity = Protect(
        +[](CArityQuery* q) -> VALUE { return rb_funcall(q->object, rb_intern("methodArgCount"), 1, q->name); }, &query,
        state);
    // Keeps the name string visible to the collector until the call has finished; the compiler
    // could otherwise drop it from the stack early.
    RB_GC_GUARD(query.name);
    if (state != 0) {
        ClearPendingError();
        return 0;
    }
    return FIXNUM_P(arity) ? static_cast<int>(FIX2LONG(arity)) : 0;
}

// The method's symbol, in the encoding the code was compiled in; false when
// the interpreter refused the name.
bool InternMethodName(const CString& name, ID& method)
{
    // Interning can raise, for example on bytes that are invalid in the encoding, so it runs
    // protected. On false, the caller's ID is left as it was.
    int state = 0;
    const VALUE symbol = Protect(
        +[](const CString* text) -> VALUE {
            return rb_id2sym(rb_intern3(text->GetString(), text->GetLength(), Windows1252()));
        },
        &name, state);
    if (state != 0) {
        ClearPendingError();
        return false;
    }
    method = rb_sym2id(symbol);
    return true;
}

// Takes out the singleton methods an earlier run of the code defined, and
// gives the object the hooks a class may leave out.
VALUE ResetSingletonMethods(VALUE* object)
{
    // ostwEvalProc is spared because RunCode calls it next to run the compiled code.
    UndefineSingletonMethodsExcept(*object, "ostwEvalProc");
    rb_define_singleton_method(*object, "saveState", NilMethod0, 0);
    rb_define_singleton_method(*object, "loadState", NilMethod1, 1);
    return Qnil;
}

struct CConversion {
    const CTypedValue* values;
    int count;
    VALUE* out;
};

// Converts carriers into Ruby values under rb_protect.
bool ToRubyValues(const CTypedValue* values, int count, VALUE* out)
{
    // ToRuby can raise halfway and leave the output partly filled, so on false the caller must not
    // use any of it.
    CConversion conversion{values, count, out};
    int state = 0;
    Protect(
        +[](CConversion* c) -> VALUE {
            for (int i = 0; i < c->count; ++i)
                c->out[i] = c->values[i].ToRuby();
            return Qnil;
        },
        &conversion, state);
    if (state != 0)
        ClearPendingError();
    return state == 0;
}

struct CInstanceVariables {
    VALUE object;
    std::vector<std::pair<std::string, VALUE>>* variables;
};

// The text between the first occurrence of a prefix and the rest.
bool CutPrefix(CString& text, const char* prefix)
{
    // Removes the prefix at the start of the text alone. "eval:12: x" without "eval:" becomes "12:
    // x"; a text that does not begin with it is left unchanged and gives false.
    const int length = static_cast<int>(std::strlen(prefix));
    if (text.Left(length) != prefix)
        return false;
    text = text.Mid(length);
    return true;
}

} // namespace

// ---- Posting ------------------------------------------------------------------------------

bool CInstRubyEdit::PostRubyEvent(std::unique_ptr<CTimedEventBase>& item)
{
    if (!item)
        return false;
    const CString name = item->GetName();
    // A switched-off component may still have text parsed and, if the preference allows it, its
    // state loaded or saved. Everything else is refused before it reaches the Ruby thread.
    if (m_off) {
        const bool allowed =
            name == "RunRubyParseText" || (CPreferences::Get().m_allowSaveIoWhenRubyOff && name == "RunRubyLoadSave");
        if (!allowed)
            return false;
    }
    CString noted;
    {
        std::lock_guard lock(m_textMutex);
        // Taken before the clearing below, so that an error already shown can be told from one
        // this item causes.
        noted = m_errorText;
        // An error is cleared when the kind of item that caused it is posted again. One left by
        // RunRubyLoadSave goes at the next RunRubyLoadSave, but stays while RunRubyParseText runs.
        if (name == m_lastErrorItemName) {
            m_errorText.Empty();
            m_errorLine = -1;
        }
    }
    // The mutex must not be held here: the Ruby thread takes it to set the error and result texts,
    // and this thread is waiting for it.
    const bool ran = CRubyHost::GetInstance()->PostAndWait(item);
    {
        std::lock_guard lock(m_textMutex);
        if (!m_errorText.IsEmpty() && m_errorText != noted)
            m_lastErrorItemName = name;
    }
    MarkParentError();
    return ran;
}

bool CInstRubyEdit::PostRubyEvent(std::unique_ptr<CTimedEventBase>&& item)
{
    // For callers that need nothing back from the item; what is left of it is destroyed on return.
    std::unique_ptr<CTimedEventBase> held = std::move(item);
    return PostRubyEvent(held);
}

void CInstRubyEdit::PostRunCode(bool callInit)
{
    auto item = std::make_unique<CTimedEventRunRuby>(this);
    item->m_callInit = callInit;
    item->m_systemModule = InSystemModule();
    PostRubyEvent(std::move(item));
}

// The order matters: the run is waited for and sets the handler flags, so the test for ready sees
// the new code's methods. View inputs are redrawn last, after the code and ready have set up what
// they draw from.
void CInstRubyEdit::Restart()
{
    ClearWatches();
    PostRunCode(true);
    if (HasHandler(RubyHandler::Ready))
        CallMethodSync("ready", 0, nullptr);
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->Redraw(NewTriggerId());
}

CTypedValue CInstRubyEdit::CallMethodSync(const CString& name, int count, const CTypedValue* arguments)
{
    auto made = std::make_unique<CTimedEventRunRubyMethod>(this, name);
    // Arguments beyond the item's capacity are dropped, and a negative count becomes zero. A
    // refused post gives a default value.
    const int n = std::min(count, CTimedEventRunRubyMethod::kMaxArguments);
    for (int i = 0; i < n; ++i)
        made->m_arguments[i] = arguments[i];
    made->m_count = std::max(n, 0);
    std::unique_ptr<CTimedEventBase> item = std::move(made);
    if (!PostRubyEvent(item) || !item)
        return CTypedValue();
    return static_cast<CTimedEventRunRubyMethod&>(*item).m_result;
}

CString CInstRubyEdit::ValueToText(RubyValue value)
{
    std::unique_ptr<CTimedEventBase> item = std::make_unique<CTimedEventRunRubyToS>(value);
    // Goes to the host directly, so it also works for a switched-off component and leaves the
    // error bookkeeping of PostRubyEvent alone.
    if (!CRubyHost::GetInstance()->PostAndWait(item) || !item)
        return CString();
    return static_cast<CTimedEventRunRubyToS&>(*item).m_text;
}

bool CInstRubyEdit::PostParseText(const CString& text, ColourSpanLines& lines)
{
    if (text.IsEmpty())
        return false;
    auto made = std::make_unique<CTimedEventRunRubyParseText>(this);
    made->m_text = text;
    std::unique_ptr<CTimedEventBase> item = std::move(made);
    if (!PostRubyEvent(item) || !item)
        return false;
    ColourSpanLines& parsed = static_cast<CTimedEventRunRubyParseText&>(*item).m_lines;
    // Appends to the caller's lines and does not clear them first.
    lines.insert(lines.end(), parsed.begin(), parsed.end());
    return true;
}

// ---- Texts and the off state ----------------------------------------------------------------

CString CInstRubyEdit::GetErrorText() const
{
    // Returns a copy made under the lock, because the Ruby thread may replace the text at any
    // moment. The getters below do the same.
    std::lock_guard lock(m_textMutex);
    return m_errorText;
}

int CInstRubyEdit::GetErrorLine() const
{
    std::lock_guard lock(m_textMutex);
    return m_errorLine;
}

CString CInstRubyEdit::GetResultText() const
{
    std::lock_guard lock(m_textMutex);
    return m_resultText;
}

bool CInstRubyEdit::HasResult() const
{
    std::lock_guard lock(m_textMutex);
    return m_hasResult;
}

std::map<CString, CString> CInstRubyEdit::GetWatches() const
{
    std::lock_guard lock(m_textMutex);
    return m_watches;
}

// A line of -1 means that no line is known. The editor is refreshed when the line changes, not
// when the text alone does, and the event is scheduled after the lock is released.
void CInstRubyEdit::SetErrorText(const CString& text, int line)
{
    bool lineChanged = false;
    {
        std::lock_guard lock(m_textMutex);
        m_errorText = text;
        if (line != m_errorLine) {
            m_errorLine = line;
            lineChanged = true;
        }
    }
    if (CSynth* synth = Synth(); synth && lineChanged)
        synth->ScheduleGuiEvent(std::make_unique<CTimedEventRefreshRubyEditor>(this, synth->GetEngineTime()));
}

void CInstRubyEdit::SetResultText(const CString& text, bool hasResult)
{
    std::lock_guard lock(m_textMutex);
    m_resultText = text;
    m_hasResult = hasResult;
}

void CInstRubyEdit::ClearErrors()
{
    SetErrorText(CString(), -1);
    SetResultText(CString(), false);
}

void CInstRubyEdit::AddWatch(const CString& name, const CString& text)
{
    std::lock_guard lock(m_textMutex);
    // Watches without a name share one entry, so a later one replaces the earlier.
    m_watches[name.IsEmpty() ? CString("Quick Watch") : name] = text;
}

void CInstRubyEdit::ClearWatches()
{
    std::lock_guard lock(m_textMutex);
    m_watches.clear();
}

void CInstRubyEdit::SetErrorState(bool on, bool showMessage)
{
    if (on) {
        SwitchOff(showMessage ? kSwitchedOffMessage : nullptr);
        return;
    }
    // The exchange lets one caller alone turn off into on. A component that is already on is left
    // untouched, without a needless OnCodeChanged.
    bool expected = true;
    if (!m_off.compare_exchange_strong(expected, false))
        return;
    OnCodeChanged();
    if (CSynth* synth = Synth())
        synth->AddDirtyRect(this, RectF(), true);
}

void CInstRubyEdit::SwitchOff(const char* message)
{
    // The first caller to switch off decides the message; later calls return without changing it.
    // A null message leaves the error text empty.
    bool expected = false;
    if (!m_off.compare_exchange_strong(expected, true))
        return;
    {
        std::lock_guard lock(m_textMutex);
        m_errorText.Empty();
        m_errorLine = -1;
        m_resultText.Empty();
        m_hasResult = false;
        if (message)
            m_errorText = message;
    }
    if (message)
        MarkParentError();
    if (CSynth* synth = Synth())
        synth->AddDirtyRect(this, RectF(), true);
}

void CInstRubyEdit::SwitchOffForMemory(const char* method)
{
    // Formatted first, while the exception is still pending. The text and line are kept in locals
    // because SwitchOff empties both, and are put back after it.
    FormatRubyError(method);
    const CString text = GetErrorText();
    const int line = GetErrorLine();
    SwitchOff(text.IsEmpty() ? kRubyMemoryCapMessage : text.GetString());
    if (!text.IsEmpty())
        SetErrorText(text, line);
    if (NIL_P(m_object))
        return;
    int state = 0;
    Protect(
        +[](VALUE* object) -> VALUE {
            // Drops the object's instance variables so that the collection below can free what
            // they held. The list of names is a separate array, so removing variables does not
            // disturb the loop.
            const VALUE names = rb_obj_instance_variables(*object);
            for (long i = 0; i < RARRAY_LEN(names); ++i) {
                const VALUE name = rb_sym2str(rb_ary_entry(names, i));
                // Names with this prefix stay, among them @intern_ostwEvalProc: it holds the
                // compiled Proc, and m_compiledRevision still counts it as present.
                if (std::strncmp(RSTRING_PTR(name), "@intern_", 8) != 0)
                    rb_obj_remove_instance_variable(*object, rb_ary_entry(names, i));
            }
            return Qnil;
        },
        &m_object, state);
    if (state != 0)
        ClearPendingError();
    rb_gc();
}

bool CInstRubyEdit::OnEventFlood()
{
    SetErrorState(true, true);
    return true;
}

// ---- Ruby thread: the object and its variables ------------------------------------------------

int CInstRubyEdit::CountWithRubyObject(const CSynth* synth)
{
    // Looked up with find, since indexing the map would add an entry for an engine without Ruby
    // components.
    const auto found = ObjectsPerEngine().find(synth);
    return found == ObjectsPerEngine().end() ? 0 : found->second;
}

void CInstRubyEdit::InitValueArrays()
{
    // Returns at once while the arrays exist. Registration has its own flag, so making the arrays
    // again neither registers the addresses nor counts the component twice.
    if (m_arraysCreated)
        return;
    if (!m_registered) {
        // Registered before the first value is made, so that the collector
        // never sees a made value that nothing holds.
        rb_gc_register_address(&m_inValue);
        rb_gc_register_address(&m_ins);
        rb_gc_register_address(&m_outs);
        rb_gc_register_address(&m_object);
        rb_gc_register_address(&m_valueTable);
        m_registered = true;
        const CSynth* synth = Synth();
        // Remembered so that ReleaseRubyObject lowers the same counter, whatever Synth() returns
        // by then.
        m_countedEngine = synth;
        ++ObjectsPerEngine()[synth];
    }
    m_outs = rb_ary_new();
    m_ins = rb_ary_new();
    m_valueTable = rb_hash_new();
    for (auto& input : m_inputs) {
        // Each input starts with an empty or zero value of its type, so the code can read it
        // before anything arrives. Types not listed start as nil.
        VALUE value = Qnil;
        switch (input->GetType()) {
        case ctString: value = ToRubyString(CString()); break;
        case ctFloat: value = rb_float_new(0.0); break;
        case ctInt: value = INT2FIX(0); break;
        case ctBoolean: value = Qfalse; break;
        case ctFloatArray:
        case ctIntArray:
        case ctStringArray: value = rb_ary_new(); break;
        default: break;
        }
        rb_ary_push(m_ins, value);
    }
    // The first input's value; nil when there are no inputs.
    m_inValue = rb_ary_entry(m_ins, 0);
    m_arraysCreated = true;
}

void CInstRubyEdit::CreateRubyObject()
{
    InitValueArrays();
    if (NIL_P(m_object)) {
        // Wrapped without mark and free functions: the Ruby object does not own the component, and
        // its values are kept alive through the registered addresses.
        m_object = rb_data_object_wrap(CRubyHost::GetInstance()->Classes().rubyEdit, this, nullptr, nullptr);
        m_hasRubyObject = true;
    }
    BindRubyEditGlobals(this);
}

void CInstRubyEdit::SetupInputVariables()
{
    if (m_inputs.empty() || !m_arraysCreated || NIL_P(m_object))
        return;
    // The names first, so that nothing with a destructor lives while Ruby runs.
    std::vector<std::pair<std::string, VALUE>> variables;
    variables.emplace_back("@in", m_inValue);
    variables.emplace_back("@ins", m_ins);
    variables.emplace_back("@outs", m_outs);
    variables.emplace_back("@this", m_object);
    auto labelled = [](const CString& label) {
        // Connectors without a label get no variable, and neither do these labels, which would
        // overwrite the variables set above.
        return !label.IsEmpty() && label != "in" && label != "ins" && label != "outs";
    };
    const long inCount = RARRAY_LEN(m_ins);
    // Bounded by the array as well, since it may be shorter than the list of connectors. m_outs
    // starts empty, so an output gets its variable once the array reaches its position.
    for (std::size_t i = 0; i < m_inputs.size() && static_cast<long>(i) < inCount; ++i)
        if (labelled(m_inputs[i]->GetLabel()))
            variables.emplace_back("@" + m_inputs[i]->GetLabel().Str(), rb_ary_entry(m_ins, static_cast<long>(i)));
    const long outCount = RARRAY_LEN(m_outs);
    for (std::size_t i = 0; i < m_outputs.size() && static_cast<long>(i) < outCount; ++i)
        if (labelled(m_outputs[i]->GetLabel()))
            variables.emplace_back("@" + m_outputs[i]->GetLabel().Str(), rb_ary_entry(m_outs, static_cast<long>(i)));
    CInstanceVariables setting{m_object, &variables};
    int state = 0;
    Protect(
        +[](CInstanceVariables* s) -> VALUE {
            // Set in list order, so the later entry wins when names repeat: with an input and an
            // output both labelled x, @x holds the output's value.
            for (const auto& [name, value] : *s->variables)
                rb_ivar_set(s->object, rb_intern3(name.data(), static_cast<long>(name.size()), Windows1252()), value);
            return Qnil;
        },
        &setting, state);
    if (state != 0)
        ClearPendingError();
}

void CInstRubyEdit::CacheHandlerMethods()
{
    // Cleared first, so that a handler the new code no longer defines is not called. Singleton
    // methods alone are searched, which is where the code's own methods are.
    for (auto& handler : m_handlers)
        handler = false;
    std::vector<CString> names;
    GetSingletonMethodNames(m_object, names);
    for (const CString& name : names)
        for (std::size_t h = 0; h < kRubyHandlerCount; ++h)
            if (name == kRubyHandlerNames[h])
                m_handlers[h] = true;
}

// Lets go of the object in order: its globals, its methods, its pointer to the component, then the
// registered values. The component must not be destroyed before this, as the collector would go on
// reading addresses inside it.
void CInstRubyEdit::ReleaseRubyObject(bool engineClosing)
{
    UnbindRubyEditGlobals(this);
    if (!NIL_P(m_object)) {
        // The interpreter's call caches hold the methods they called, and
        // through them the object's singleton class and the object with its
        // values: undefining the methods lets the next collection have them.
        int state = 0;
        Protect(
            +[](VALUE* object) -> VALUE {
                // With null no method is spared, not even ostwEvalProc.
                UndefineSingletonMethodsExcept(*object, nullptr);
                return Qnil;
            },
            &m_object, state);
        if (state != 0)
            ClearPendingError();
        DATA_PTR(m_object) = nullptr; // the object may outlive the component, empty
    }
    // Tells whoever still holds the anchor that the component is gone.
    m_anchor->component = nullptr;
    m_hasRubyObject = false;
    if (!m_registered)
        return;
    rb_gc_unregister_address(&m_inValue);
    rb_gc_unregister_address(&m_ins);
    rb_gc_unregister_address(&m_outs);
    rb_gc_unregister_address(&m_object);
    rb_gc_unregister_address(&m_valueTable);
    m_registered = false;
    m_object = m_ins = m_outs = m_inValue = m_valueTable = Qnil;
    // The entry is erased at zero, so an engine later created at the same address starts afresh.
    // When an engine with three Ruby components closes, the counts left are 2, 1 and 0, and the
    // collection runs at 0.
    const int left = --ObjectsPerEngine()[m_countedEngine];
    if (left <= 0)
        ObjectsPerEngine().erase(m_countedEngine);
    // A closing engine collects once, when its last Ruby component goes.
    if (!engineClosing || left <= 0)
        rb_gc();
}

// ---- Ruby thread: running the code -------------------------------------------------------------

void CInstRubyEdit::RunCode(bool callInit, bool systemModule)
{
    // Clears the old texts, prepares the object and its variables, compiles the text if it
    // changed, runs it, notes its handlers and then calls init. Each step needs the ones before
    // it, and a failure ends the run with its error shown.
    SetErrorText(CString(), -1);
    SetResultText(CString(), false);
    CreateRubyObject();
    SetupInputVariables();
    // The system module keeps its handler flags and the methods of earlier runs.
    if (!systemModule) {
        for (auto& handler : m_handlers)
            handler = false;
        // Raises when the code froze its object.
        int state = 0;
        Protect(ResetSingletonMethods, &m_object, state);
        if (state != 0) {
            FormatRubyError("");
            return;
        }
    }
    if (m_editorState.text.IsEmpty())
        return;

    // Read once, before compiling: if the code changes meanwhile, the stored revision is already
    // behind and the next run compiles again.
    const int revision = m_codeRevision.load();
    if (revision != m_compiledRevision) {
        int state = 0;
        // This evaluation only stores the code in a Proc; the body runs later through
        // ostwEvalProc. The newline before "end" keeps a comment on the user's last line from
        // swallowing it, and the one after "do" is counted in kCodeLineOffset.
        EvalRubyString(CString("$intern_this.instance_eval { @intern_ostwEvalProc = Proc.new do \n")
                           + m_editorState.text + "\n end }",
                       state);
        if (state != 0) {
            // Compiled again at the next run, which reports the error again.
            FormatRubyError("");
            return;
        }
        m_compiledRevision = revision;
    }

    CRubyCallRecord record;
    record.receiver = m_object;
    record.method = rb_intern("ostwEvalProc");
    int state = 0;
    // The system module runs without the time limit.
    VALUE result = systemModule ? Protect(RubyFuncallArgs, &record, state) : RubyCallWithTimeout(*this, record, state);
    // A run stopped by the limit has set its own message, which formatting the exception would
    // overwrite.
    if (m_off)
        return;
    if (state != 0) {
        FormatRubyError("");
        return;
    }
    // The methods exist only after the Proc has run, so the flags are set here and not after
    // compiling.
    CacheHandlerMethods();
    if (callInit && HasHandler(RubyHandler::Init)) {
        CRubyCallRecord init;
        init.receiver = m_object;
        init.method = rb_intern("init");
        RubyCallWithTimeout(*this, init, state);
        // An init stopped by the time limit leaves the switched-off message.
        if (m_off)
            return;
        if (state != 0) {
            // An error text set during the call is kept. The exception is cleared either way, so
            // that it does not stay pending for later Ruby calls.
            if (GetErrorText().IsEmpty())
                FormatRubyError("init");
            else
                ClearPendingError();
            RedrawStatusPane();
            return;
        }
    }
    CString text;
    // A nil result is stored as text but marked as no result. If to_s fails, the result stays
    // empty.
    if (ProtectedToS(result, text))
        SetResultText(text, !NIL_P(result));
    RB_GC_GUARD(result);
    SetErrorText(CString(), -1);
}

void CInstRubyEdit::CallMethod(CTypedValue* result, const CString& name, int count, const CTypedValue* arguments)
{
    // Sets the variables again before each call, so that the method sees the current input values
    // and labels.
    SetupInputVariables();
    if (NIL_P(m_object))
        return;
    const int arity = MethodArgCount(m_object, name.GetString());
    // The code does not define the method, which is no error: the call ends and the result is left
    // as it was.
    if (arity == -999)
        return;
    // Chooses which arguments to pass. When the method takes fewer than there are, the first is
    // dropped, except for event, which loses the last. With two arguments and arity 1, event gets
    // the first and other methods the second. A negative arity also counts as fewer once there are
    // two or more arguments.
    int first = 0, passed = count;
    if (arity == 0) {
        passed = 0;
    } else if (arity >= count || count <= 1) {
        passed = count;
    } else if (name == "event") {
        passed = arity == 1 ? 1 : count - 1;
    } else {
        first = 1;
        passed = count - 1;
    }
    CRubyCallRecord record;
    record.receiver = m_object;
    if (!InternMethodName(name, record.method))
        return;
    // Anything beyond the record's capacity is cut off.
    record.argc = std::clamp(passed, 0, CRubyCallRecord::kMaxArguments);
    if (!ToRubyValues(arguments + first, record.argc, record.argv))
        return;
    int state = 0;
    const VALUE value = RubyCallWithTimeout(*this, record, state);
    // Switched off during the call: the value is discarded and the message already set stays.
    if (m_off) {
        ClearPendingError();
        return;
    }
    if (state == 0) {
        if (result)
            result->FromRuby(value);
        return;
    }
    if (GetErrorText().IsEmpty()) {
        FormatRubyError(name.GetString());
        RedrawStatusPane();
    } else {
        ClearPendingError();
    }
}

void CInstRubyEdit::CallScheduled(const CString& name, RubyValue arguments)
{
    SetupInputVariables();
    if (NIL_P(m_object))
        return;
    const int arity = MethodArgCount(m_object, name.GetString());
    if (arity == -999)
        return;
    CRubyCallRecord record;
    record.receiver = m_object;
    if (!InternMethodName(name, record.method))
        return;
    const long available = RB_TYPE_P(arguments, T_ARRAY) ? RARRAY_LEN(arguments) : 0;
    // A method with optional or rest parameters takes all the arguments.
    const long passed = arity < 0 ? available : std::min<long>(arity, available);
    record.argc = static_cast<int>(std::min<long>(passed, CRubyCallRecord::kMaxArguments));
    for (int i = 0; i < record.argc; ++i)
        record.argv[i] = rb_ary_entry(arguments, i);
    int state = 0;
    RubyCallWithTimeout(*this, record, state);
    if (m_off || state == 0) {
        ClearPendingError();
        return;
    }
    if (GetErrorText().IsEmpty()) {
        FormatRubyError(name.GetString());
        RedrawStatusPane();
    } else {
        ClearPendingError();
    }
}

void CInstRubyEdit::CallLoadSave(std::vector<BYTE>& data, bool load)
{
    // Loading passes the bytes to doLoad as one Ruby string; saving copies the string that doSave
    // returns back into the vector.
    SetupInputVariables();
    if (NIL_P(m_object))
        return;
    CRubyCallRecord record;
    record.receiver = m_object;
    if (load) {
        record.method = rb_intern("doLoad");
        record.argc = 1;
        // Built with an explicit length, because the state may contain zero bytes.
        record.argv[0] = ToRubyStringN(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
    } else {
        record.method = rb_intern("doSave");
    }
    int state = 0;
    VALUE value = RubyCallWithTimeout(*this, record, state);
    if (state != 0) {
        // The error names loadState or saveState, the methods a user writes, and not the one
        // called here.
        if (GetErrorText().IsEmpty())
            FormatRubyError(load ? "loadState" : "saveState");
        else
            ClearPendingError();
        return;
    }
    if (!load) {
        data.clear();
        // Anything but a string counts as no state and leaves the data empty.
        if (RB_TYPE_P(value, T_STRING)) {
            const auto* bytes = reinterpret_cast<const BYTE*>(RSTRING_PTR(value));
            data.assign(bytes, bytes + RSTRING_LEN(value));
        }
    }
    // The bytes are copied through a raw pointer, so the string must stay alive until the copy is
    // done.
    RB_GC_GUARD(value);
}

void CInstRubyEdit::CallParse(const CString& text, ColourSpanLines& lines)
{
    if (NIL_P(m_object))
        return;
    // The format object is made with the address of the caller's lines, which parse fills through
    // it.
    const VALUE format = NewLineFormat(&lines);
    CRubyCallRecord clear;
    clear.receiver = format;
    clear.method = rb_intern("clear");
    int state = 0;
    Protect(RubyFuncallArgs, &clear, state);
    // Parsing is skipped if clearing failed, and the error of clear is reported below. Both calls
    // run protected but without the time limit.
    if (state == 0) {
        CRubyCallRecord parse;
        parse.receiver = m_object;
        parse.method = rb_intern("parse");
        parse.argc = 2;
        parse.argv[0] = ToRubyString(text);
        parse.argv[1] = format;
        Protect(RubyFuncallArgs, &parse, state);
    }
    // Retired on success and on failure alike, because the caller's lines may not live longer than
    // this call.
    RetireLineFormat(format);
    // Tested before anything clears the exception, which SwitchOffForMemory still needs for its
    // message.
    if (state != 0 && IsOutOfMemoryError(rb_errinfo())) {
        SwitchOffForMemory("parse");
        return;
    }
    if (state != 0) {
        if (GetErrorText().IsEmpty())
            FormatRubyError("parse");
        else
            ClearPendingError();
    }
}

void CInstRubyEdit::FormatRubyError(const char* method)
{
    const VALUE error = rb_errinfo();
    // With no exception pending, the error text already set is left alone.
    if (NIL_P(error))
        return;
    CString message;
    ProtectedToS(error, message);
    CString backtraceLine;
    int state = 0;
    const VALUE backtrace = rb_protect(CallBacktrace, error, &state);
    if (state == 0 && RB_TYPE_P(backtrace, T_ARRAY) && RARRAY_LEN(backtrace) > 0)
        ProtectedToS(rb_ary_entry(backtrace, 0), backtraceLine);
    // Cleared once the message and backtrace have been read; this also clears an error raised
    // while fetching the backtrace.
    ClearPendingError();

    int line = -1;
    if (CutPrefix(backtraceLine, "eval:"))
        line = LeadingInteger(backtraceLine.GetString()) - kCodeLineOffset;
    if (CutPrefix(message, "eval:")) {
        if (line < 0)
            line = LeadingInteger(message.GetString()) - kCodeLineOffset;
        // Skips the number, the colon and the space: "5: syntax error" becomes "syntax error".
        const int colon = message.Find(':');
        if (colon >= 0)
            message = message.Mid(colon + 2);
    }
    // The first line of a message only (syntax errors quote the source below it).
    const int newline = message.Find('\n');
    if (newline >= 0)
        message = message.Left(newline);
    message.TrimRight('\r');
    const int object = message.Find("for #<RubyEdit");
    if (object >= 0) {
        // Cuts out the description of the object, up to its closing bracket or, if there is none,
        // to the end of the message.
        const int close = message.Find('>', object);
        message.Delete(object, close >= 0 ? close - object + 1 : message.GetLength() - object);
    }
    message.TrimRight(">^");
    message.Trim();
    if (line >= 0) {
        CString prefixed;
        prefixed.Format("Line %d: %s", line + 1, message.GetString());
        message = prefixed;
    }
    // A null or empty method name, as RunCode passes for the code itself, adds nothing.
    if (method && *method)
        message.AppendFormat(" (in method '%s')", method);
    SetErrorText(message, line >= 0 ? line : -1);
}

void CInstRubyEdit::ClearEvents()
{
    // The engine may be null; the events deferred in the host are cleared in either case.
    if (CSynth* synth = Synth())
        synth->CancelEventsOf(this, true);
    CRubyHost::GetInstance()->ClearDeferredEvents();
}

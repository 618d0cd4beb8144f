// The Ruby component running its code: values through it within a trigger,
// the arity rule of the handlers, error texts, the time limit of the editor
// application, the RubyEdit methods that schedule, deliver, watch and clear,
// the Color and Font texts, and its release on the Ruby thread.

#include "RubyFixture.h"

#include "../support/WaitUntil.h"

#include "engine/TimedEventValue.h"
#include "model/ComponentFactory.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <vector>

namespace qmtest {
namespace {

constexpr short kFloatProbeType = 950; // one Float input, one Float output

// A Float source and sink: it answers its value on output 0 and notes what
// input 0 gives when it is triggered.
class CFloatProbe : public CInst {
public:
    CFloatProbe(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInst(typeId, engine, parent, x, y)
    {}
    float R2L_GetFloat(int, short) override { return value; }
    void L2R_TriggerId(int id, short) override { received.push_back(GetInput(0)->GetFloat(id)); }
    void Send(float sent)
    {
        value = sent;
        GetOutput(0)->Trigger(NewTriggerId());
    }

    float value = 0.0f;
    std::vector<float> received;
};

void EnsureFloatProbe()
{
    static const bool built = [] {
        CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(kFloatProbeType);
        symbol.SetGeometry(-1.0f, 0.0f, 4.0f, 4.0f);
        symbol.AddInputPin(1, ctFloat, "in");
        symbol.AddOutputPin(1, ctFloat, "out");
        RegisterComponentCreator(kFloatProbeType, CreateComponentOf<CFloatProbe>);
        return true;
    }();
    (void)built;
}

class RubyEditRunTest : public RubyTest {
protected:
    RubyEditRunTest() { EnsureFloatProbe(); }

    // source -> ruby (Float in, Float out) -> sink
    CInstRubyEdit* Between(CFloatProbe*& source, CFloatProbe*& sink, const char* code)
    {
        source = Add<CFloatProbe>(kFloatProbeType, 0, 0);
        sink = Add<CFloatProbe>(kFloatProbeType, 80, 0);
        CInstRubyEdit* ruby = AddRuby(code, 20, 0);
        ruby->SetInputType(0, ctFloat);
        ruby->SetOutputType(0, ctFloat);
        Connect(source, 0, ruby, 0);
        Connect(ruby, 0, sink, 0);
        return ruby;
    }
    // Runs the engine's clock on by so many seconds, tick by tick.
    void RunFor(double seconds)
    {
        const int ticks = static_cast<int>(seconds * 1000.0 / CTimedEventScheduler::kTimerPeriodMs + 0.5);
        for (int i = 0; i < ticks; ++i)
            FireDueEvents(clock, synth);
    }
};

TEST_F(RubyEditRunTest, AFloatThroughEventComesOutDoubledWithinTheTrigger)
{
    CFloatProbe *source = nullptr, *sink = nullptr;
    Between(source, sink, "def event(c, v)\n output 0, v * 2\nend");
    source->Send(2.5f);
    EXPECT_EQ(sink->received, (std::vector<float>{5.0f})) << "the sink pulled during the trigger, no tick needed";
    source->Send(-0.75f);
    EXPECT_EQ(sink->received, (std::vector<float>{5.0f, -1.5f}));
    EXPECT_EQ(synth.GetScheduler().GuiEventCount(), 0u) << "nothing went through the GUI heap";
}

TEST_F(RubyEditRunTest, EventReceivesWhatItsArityAsksFor)
{
    const struct {
        const char* parameters;
        const char* seen;
    } cases[] = {
        {"c", "[1]"},                   // the connector only
        {"c, v", "[1, 2.5]"},           // connector and value
        {"*a", "[1, 2.5]"},             // a rest parameter: connector and value
        {"c, v, t", "[1, 2.5, Float]"}, // and the time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        CInstRubyEdit* ruby = AddRuby();
        ruby->SetInputType(0, ctFloat);
        SetCode(ruby,
                (std::string("def event(") + c.parameters + ")\n @seen = [" + c.parameters
                 + "].map { |x| x.is_a?(Float) && x != 2.5 ? Float : x }\nrescue ArgumentError\n @seen = :arity\nend")
                    .c_str());
        ruby->PostEventMethod(1, CTypedValue::Float(2.5f), 0.0);
        EXPECT_EQ(EvalIn(ruby, "@seen.map { |x| x.is_a?(RubyEditConnector) ? x.index : x }"), c.seen);
    }
}

TEST_F(RubyEditRunTest, ErrorsNameTheLineAndTheMethodAndClearOnTheNextGoodRun)
{
    CInstRubyEdit* ruby = AddRuby("def init\n raise 'boom'\nend");
    EXPECT_EQ(ruby->GetErrorText(), "Line 2: boom (in method 'init')");
    EXPECT_EQ(ruby->GetErrorLine(), 1);

    SetCode(ruby, "x = )\n1");
    EXPECT_EQ(ruby->GetErrorText().Left(8), "Line 1: ") << ruby->GetErrorText().GetString();
    EXPECT_EQ(ruby->GetErrorLine(), 0);

    SetCode(ruby, "1 + 2");
    EXPECT_EQ(ruby->GetErrorText(), "");
    EXPECT_EQ(ruby->GetErrorLine(), -1);
    EXPECT_EQ(ruby->GetResultText(), "3");
}

// Code run again first undefines the methods the old code defined, a name
// with a byte outside ASCII too (the code is Windows-1252): this once
// raised where nothing caught it, and the component waited for good.
TEST_F(RubyEditRunTest, MethodsWhoseNamesHoldBytesOutsideAsciiGoWhenTheCodeRunsAgain)
{
    CInstRubyEdit* ruby = AddRuby("def caf\xe9(x)\n x\nend\n1");
    EXPECT_EQ(EvalIn(ruby, "singleton_methods.count { |m| m.to_s.bytes.include?(0xE9) }"), "1");
    SetCode(ruby, "def other\n 2\nend\n3");
    EXPECT_EQ(ruby->GetErrorText(), "");
    EXPECT_EQ(ruby->GetResultText(), "3");
    EXPECT_EQ(EvalIn(ruby, "singleton_methods.count { |m| m.to_s.bytes.include?(0xE9) }"), "0");
    EXPECT_EQ(EvalIn(ruby, "other"), "2");
}

// Code that raises in every handler it has: the first error stays shown
// (the later ones come from other kinds of call and do not replace it), every
// value and call still reaches the code, nothing is sent on, and the
// interpreter goes on serving other components.
TEST_F(RubyEditRunTest, CodeThatRaisesInEveryHandlerKeepsRunningAndHoldsNothingUp)
{
    CFloatProbe *source = nullptr, *sink = nullptr;
    CInstRubyEdit* ruby = Between(source, sink,
                                  "def init\n raise 'no init'\nend\n"
                                  "def event(c, v)\n (@calls ||= []) << v\n raise 'no event'\nend\n"
                                  "def tick\n (@calls ||= []) << :tick\n raise 'no tick'\nend\n"
                                  "def messageBoxFinished(id, answer)\n (@calls ||= []) << answer\n raise 'no'\nend");
    EXPECT_EQ(ruby->GetErrorText(), "Line 2: no init (in method 'init')");
    EvalIn(ruby, "@calls = []"); // what setting the connectors up delivered
    for (int i = 0; i < 50; ++i)
        source->Send(static_cast<float>(i));
    const CTypedValue arguments[] = {CTypedValue::Int(1), CTypedValue::String("yes")};
    ruby->CallMethodSync("tick", 0, nullptr);
    ruby->CallMethodSync("messageBoxFinished", 2, arguments);
    // Every value sent, 0 to 49: 50 of them, adding up to 1225.
    EXPECT_EQ(EvalIn(ruby, "floats = @calls.grep(Float); [floats.size, floats.sum, @calls.last(2)]"),
              "[50, 1225.0, [:tick, \"yes\"]]");
    EXPECT_EQ(ruby->GetErrorText(), "Line 2: no init (in method 'init')");
    EXPECT_FALSE(ruby->IsOff());
    EXPECT_TRUE(sink->received.empty());
    CInstRubyEdit* other = AddRuby("6 * 7");
    EXPECT_EQ(other->GetResultText(), "42");
}

TEST_F(RubyEditRunTest, TheCodeIsCompiledOnceAndRunAgainOnEveryValueWithoutEvent)
{
    CInstRubyEdit* ruby = AddRuby("@runs = (@runs || 0) + 1\n@ins[0].to_s * 2");
    ruby->SetInputType(0, ctString);
    const std::string proc = EvalIn(ruby, "@intern_ostwEvalProc.object_id");
    ruby->PostInputEvent(0, CTypedValue::String("ab"), 0.0);
    ruby->PostInputEvent(0, CTypedValue::String("cd"), 0.0);
    EXPECT_EQ(ruby->GetResultText(), "cdcd");
    EXPECT_EQ(EvalIn(ruby, "@intern_ostwEvalProc.object_id"), proc) << "the same Proc for every run of the same code";
    EXPECT_EQ(EvalIn(ruby, "@runs >= 3"), "true");
}

TEST_F(RubyEditRunTest, ARunawayInitInTheEditorSwitchesTheComponentOffAfterTheTimeLimit)
{
    ScopedRunMode editor(0);
    ScopedPreference timeout(&CPreferences::m_rubyTimeout, 500);
    CInstRubyEdit* ruby = AddRuby("def init\n loop { }\nend");
    EXPECT_TRUE(ruby->IsOff());
    EXPECT_FALSE(ruby->GetErrorText().IsEmpty());
    // The interpreter is free again for other components.
    CInstRubyEdit* other = AddRuby("6 * 7");
    EXPECT_FALSE(other->IsOff());
    EXPECT_EQ(other->GetResultText(), "42");
    // The killed call ends: none of its threads keeps running, taking the
    // interpreter's lock from the components that run after it.
    EXPECT_TRUE(WaitUntil([] { return EvalRuby("Thread.list.size") == "1"; })) << EvalRuby("Thread.list");
}

TEST_F(RubyEditRunTest, ComponentCodeTakesTimeoutsAndTheRaisesAndKillsOfItsThreads)
{
    // In the editor the code runs on a thread of its own under the time
    // limit; in a plug-in it runs on the interpreter's serving thread,
    // which otherwise holds such interrupts back.
    const char* code = R"(require 'timeout'
def init
  @timeout = begin
    Timeout.timeout(0.1) { loop { } }
    :missed
  rescue Timeout::Error
    :raised
  end
  t = Thread.new { Thread.current.report_on_exception = false; sleep }
  Thread.pass until t.status == 'sleep'
  t.raise(ArgumentError, 'stop')
  @raised = begin
    t.join
  rescue ArgumentError => e
    e.message
  end
  k = Thread.new { loop { sleep 0.01 } }
  k.kill
  k.join
  @killed = k.alive?
end)";
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ScopedRunMode runMode(mode);
        ScopedPreference timeout(&CPreferences::m_rubyTimeout, 8000);
        CInstRubyEdit* ruby = AddRuby(code);
        EXPECT_FALSE(ruby->IsOff()) << ruby->GetErrorText().GetString();
        EXPECT_EQ(EvalIn(ruby, "[@timeout, @raised, @killed]"), "[:raised, \"stop\", false]");
        EXPECT_TRUE(WaitUntil([] { return EvalRuby("Thread.list.size") == "1"; })) << EvalRuby("Thread.list");
    }
}

TEST_F(RubyEditRunTest, PlainValuesFromComponentsOutsideRubyArriveAsTheirWords)
{
    CInstRubyEdit* ruby = AddRuby("def event(c, v)\n (@got ||= []) << v\nend");
    ruby->SetInputType(0, ctValue);
    EvalIn(ruby, "@got = []");
    const RubyValue words[] = {kRubyTrue, kRubyFalse, kRubyNil, (7 << 1) | 1,
                               0x1000 /* an object's address: not taken */};
    for (RubyValue word : words) {
        CTimedEventValue event(nullptr, 0.0);
        event.m_rubyValue[0] = static_cast<DWORD>(word);
        ruby->T_Event(&event, 0);
    }
    EXPECT_EQ(EvalIn(ruby, "@got"), "[true, false, nil, 7]");
}

TEST_F(RubyEditRunTest, TypedPullsReadTheOutputsAsTheirConsumersAsk)
{
    CInstRubyEdit* ruby = AddRuby("def set(e)\n @outs[0] = eval(e)\nend");
    auto set = [&](const char* expression) {
        CTypedValue text = CTypedValue::String(expression);
        ruby->CallMethodSync("set", 1, &text);
    };
    const struct {
        const char* value;
        bool boolean;
        int integer;
        float number;
        const char* text;
    } cases[] = {
        {"nil", false, 0, 0.0f, ""},          {"3", true, 3, 3.0f, "3"}, // a Float from an Integer by way of its text
        {"0.0", false, 0, 0.0f, "0.0"},       {"-2.75", true, -2, -2.75f, "-2.75"},
        {"true", true, 1, 1.0f, "true"},      {"false", false, 0, 0.0f, "false"},
        {"'yes'", false, 0, 0.0f, "yes"},     {"'12.5kg'", false, 12, 12.5f, "12.5kg"},
        {"[4, 5]", false, 0, 0.0f, "[4, 5]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        set(c.value);
        EXPECT_EQ(ruby->R2L_GetBoolean(1, 0), c.boolean);
        EXPECT_EQ(ruby->R2L_GetInt(1, 0), c.integer);
        EXPECT_EQ(ruby->R2L_GetFloat(1, 0), c.number);
        EXPECT_EQ(ruby->R2L_GetString(1, 0), c.text);
    }

    set("[1.5, 2, 'a', true, nil]");
    EXPECT_EQ(ruby->R2L_GetStringArray(1, 0), nullptr) << "the output is a String output";
    EXPECT_EQ(ruby->R2L_GetArea(1, 0), nullptr);
    ruby->SetOutputType(0, ctStringArray);
    ASSERT_NE(ruby->R2L_GetStringArray(1, 0), nullptr);
    EXPECT_EQ(*ruby->R2L_GetStringArray(1, 0), (StringArray{"1.5", "2", "a", "True", ""}));
    ruby->SetOutputType(0, ctFloatArray);
    EXPECT_EQ(*ruby->R2L_GetFloatArray(1, 0), (FloatArray{1.5f, 2.0f, 0.0f, 1.0f, 0.0f}));
    ruby->SetOutputType(0, ctArea);
    set("[1, 2.5, 'x']");
    const RectF* area = ruby->R2L_GetArea(1, 0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ((std::vector<float>{area->X, area->Y, area->Width, area->Height}),
              (std::vector<float>{1.0f, 2.5f, 0.0f, 0.0f}));
}

TEST_F(RubyEditRunTest, ScheduledMethodsInputsAndClearedEventsFollowTheEngineClock)
{
    CInstRubyEdit* ruby = AddRuby("def tick(*a)\n (@ticks ||= []) << [a, (time * 100).round]\nend\n"
                                  "def event(c, v)\n (@events ||= []) << [c.index, v]\nend\n"
                                  "def plan\n scheduleMethod 'tick', time + 0.05\n"
                                  " scheduleMethod :tick, 1, 2, time + 0.1\n scheduleMethod 'tick'\n"
                                  " input 0, 'later', time + 0.03\nend\n"
                                  "def planAndClear\n scheduleMethod 'tick', time + 0.05\n clearEvents\nend");
    ruby->CallMethodSync("plan", 0, nullptr);
    RunFor(0.2);
    EXPECT_EQ(EvalIn(ruby, "@ticks"), "[[[], 5], [[1, 2], 10]]");
    EXPECT_EQ(EvalIn(ruby, "@events"), "[[0, \"later\"]]");

    EvalIn(ruby, "@ticks = nil");
    ruby->CallMethodSync("plan", 0, nullptr);
    ruby->CallMethodSync("planAndClear", 0, nullptr);
    RunFor(0.2);
    EXPECT_EQ(EvalIn(ruby, "@ticks"), "nil") << "clearEvents removed the queued ones and the one deferred before it";
    EXPECT_EQ(EvalIn(ruby, "@events"), "[[0, \"later\"]]");
}

TEST_F(RubyEditRunTest, WatchesAndTimeOutsAsRubyCodeSetsThem)
{
    ScopedPreference timeout(&CPreferences::m_rubyTimeout, 1234);
    CInstRubyEdit* ruby = AddRuby();
    EvalIn(ruby, "watch 3; watch 'x', nil; watch :y, [1, 2]; watch 'x', false");
    EXPECT_EQ(ruby->GetWatches(), (std::map<CString, CString>{{"Quick Watch", "3"}, {"x", "false"}, {"y", "[1, 2]"}}));
    EXPECT_EQ(EvalIn(ruby, "[setTimeout(-5), setTimeout('a'), setTimeout(250), timeout]"), "[1234, 1234, 250, 250]");
    EXPECT_EQ(ruby->GetTimeLimit(), 250);
}

TEST_F(RubyEditRunTest, ColorAndFontTextsRoundTripThroughMarshal)
{
    EXPECT_EQ(EvalRuby("Color.new._dump(0)"), "\"255:0:0:0\"");
    EXPECT_EQ(EvalRuby("Color.new(300)._dump(0)"), "\"255:44:44:44\"");
    EXPECT_EQ(EvalRuby("Color._load('10:20:30').getARGB"), "[10, 20, 0, 30]");
    EXPECT_EQ(EvalRuby("Marshal.load(Marshal.dump(Color.new(1, 2, 3, 4))).getARGB"), "[1, 2, 3, 4]");
    EXPECT_EQ(EvalRuby("Font.new('Liberation Sans', 12, 'Bold Underline')._dump(0)"),
              "\"Liberation Sans:12.000000:5\"");
    EXPECT_EQ(EvalRuby("Marshal.load(Marshal.dump(Font.new('Liberation Serif', 9.5, 2)))._dump(0)"),
              "\"Liberation Serif:9.500000:2\"");
}

TEST_F(RubyEditRunTest, ConnectorsCompareWithTheirIndexAndLabelAndModulesGiveTheirCaption)
{
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"c = RubyEditConnector.new(2, 'gain'); [c == 2, c == 'gain', 'gain' == c, c == 3]",
         "[true, true, true, false]"},
        {"c = RubyEditConnector.new(2, 'gain'); case 'gain' when c then :matched else :not end", ":matched"},
        {"[3, 1, 2].map { |i| RubyEditConnector.new(i, '') }.sort.map(&:index)", "[1, 2, 3]"},
        {"c = RubyEditConnector.new(2, 'gain'); [c + 1, c * 2, 10 - c, c - RubyEditConnector.new(1, 'x')]",
         "[3, 4, 8, 1]"},
        {"RubyEditConnector.new(2, 'gain') < 3", "true"},
        {"'gain' == 'gain'", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvalRuby(c.expression), c.result) << c.expression;

    Root()->SetLabel("Synth Panel");
    CInstRubyEdit* ruby = AddRuby();
    EXPECT_EQ(EvalIn(ruby, "[parent.class.name, parent.caption]"), "[\"CustomModule\", \"Synth Panel\"]");
}

TEST_F(RubyEditRunTest, ADeletedComponentIsReleasedOnTheRubyThreadAndItsObjectGoes)
{
    const int before = CInstRubyEdit::CountWithRubyObject(&synth);
    std::vector<CInstRubyEdit*> components;
    for (int i = 0; i < 3; ++i) {
        CInstRubyEdit* ruby = AddRuby("def tick(v)\n @big = v * 1000\nend\n$kept = self", 10, 10 + 10 * i);
        // Handlers called from the host are what the interpreter's call
        // caches remember.
        CTypedValue x = CTypedValue::String("x");
        ruby->CallMethodSync("tick", 1, &x);
        components.push_back(ruby);
    }
    EXPECT_EQ(CInstRubyEdit::CountWithRubyObject(&synth), before + 3);
    EvalRuby("$kept = nil");
    for (CInstRubyEdit* ruby : components) {
        ruby->OnRemoved();
        Root()->GetContents().RemoveComponent(ruby).reset();
    }
    OnRubyThread([] {}); // the release items have run by now
    EXPECT_EQ(CInstRubyEdit::CountWithRubyObject(&synth), before);
    EXPECT_EQ(EvalRuby("[$intern_this, $intern_ins, $intern_outs]"), "[nil, nil, nil]") << "no global is left bound";
    // The conservative scan of the Ruby thread's stack may keep one.
    EXPECT_LE(
        std::stoi(EvalRuby("GC.start; ObjectSpace.each_object(RubyEdit).count { |o| o.instance_variable_get(:@big) }")),
        1);
}

} // namespace
} // namespace qmtest

// The latching switch, the sample-and-hold switch, the select, the trigger
// switch and the trigger blocker.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/switches/InstAllSelect.h"
#include "components/data/switches/InstAllSwitches.h"
#include "components/data/switches/InstAllTriggerGates.h"
#include "drawing/DrawText.h"

#include <memory>

namespace {

using namespace qmtest;

// Ids of two component types that exist just for these tests. The SwitchTest constructor registers
// symbol and creator for both, which has to happen before Add can make them. The draw source feeds
// pens, fonts and formats into the switches, and the echo sends a switch's own trigger back to it.
constexpr short kDrawSourceType = 950; // a source that also offers drawing objects
constexpr short kEchoType = 951;       // triggers a component back when triggered
// The file version handed to LoadInto wherever a saved switch is read back here.
constexpr WORD kVersion = 160;

// The getters hand out plain pointers while the source keeps ownership, and they ignore the scale
// they are given. A pen or font that comes out of a switch scaled was therefore scaled by the
// switch. A member that was never set gives null, which stands for a source without a value.
class CDrawSource : public CSource {
public:
    using CSource::CSource;
    Gdiplus::Pen* R2L_GetPen(int, float, short) override { return Note(), pen.get(); }
    Gdiplus::Font* R2L_GetFont(int, float, short) override { return Note(), font.get(); }
    Gdiplus::StringFormat* R2L_GetStringFormat(int, short) override { return Note(), format.get(); }
    Gdiplus::Bitmap* R2L_GetBitmap(int, short) override { return Note(), nullptr; }

    std::unique_ptr<Gdiplus::Pen> pen;
    std::unique_ptr<Gdiplus::Font> font;
    std::unique_ptr<Gdiplus::StringFormat> format;
};

// Sends every trigger it receives straight back into input 0 of the target
// with a fresh id, as a feedback loop would.
class CEcho : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short) override
    {
        ++received;
        // The limit of five ends the recursion when the target lets the echo through. Adding 1000
        // changes the id, so a target that compares ids alone would not stop it.
        if (target && received < 5)
            target->L2R_TriggerId(id + 1000, 0);
    }
    // Null until a test sets it, so triggers that arrive while the links are being made are
    // counted but not answered.
    CInst* target = nullptr;
    int received = 0;
};

class SwitchTest : public AdaptiveFixture {
protected:
    SwitchTest()
    {
        // The fixture is constructed anew for each test, but a static local is initialised once
        // per process, so the two types are registered a single time.
        static const bool built = [] {
            CPrimitiveSymbol& source = CreatePrimitiveSymbol(kDrawSourceType);
            source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            // The pins are templates, so a test can give them a concrete type with SetType after
            // the component is made.
            source.AddOutputPin(1, ctTemplate, "out");
            RegisterComponentCreator(kDrawSourceType, CreateComponentOf<CDrawSource>);
            CPrimitiveSymbol& echo = CreatePrimitiveSymbol(kEchoType);
            echo.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            echo.AddInputPin(1, ctTemplate, "in");
            RegisterComponentCreator(kEchoType, CreateComponentOf<CEcho>);
            return true;
        }();
        (void)built;
    }
    CDrawSource* DrawSource(int type, const char* name = "")
    {
        auto* source = Add<CDrawSource>(kDrawSourceType);
        // The type must be set before linking, because a switch takes its own pin types from the
        // source linked to it.
        source->GetOutput(0)->SetType(type);
        source->name = name;
        source->log = &log;
        return source;
    }
    CSource* Float(float value, const char* name = "")
    {
        CSource* source = Source(ctFloat, name);
        source->f = value;
        return source;
    }
};

// ---- Latch switch -------------------------------------------------------------------

TEST_F(SwitchTest, LatchOutputsTheInputTriggeredLast)
{
    auto* latch = Add<CInstAllLSwitch>(1054);
    // Before anything is linked or triggered, input 0 counts as the selected one.
    EXPECT_EQ(latch->GetSelectedInput(), 0);
    CSource* a = Float(1.0f);
    CSource* b = Float(2.0f);
    // A new link triggers its input, so input 0 is linked last.
    Link(b, 0, latch, 1);
    Link(a, 0, latch, 0);
    CSink* sink = Sink(latch);
    // Linking a float source turns both inputs and the output into float pins.
    EXPECT_EQ(TypesOf(*latch), (std::vector<int>{ctFloat, ctFloat, ctFloat}));

    EXPECT_EQ(latch->R2L_GetFloat(Id(), 0), 1.0f);
    const int id = Id();
    latch->L2R_TriggerId(id, 1);
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_NE(sink->triggers[0].first, id) << "the trigger goes on with a new id";
    // The latch copied 2 when input 1 was triggered, so changing the source to 3 has no effect
    // until a trigger is accepted again.
    b->f = 3.0f;
    EXPECT_EQ(latch->R2L_GetFloat(Id(), 0), 2.0f) << "pulls do not read the inputs again";

    // The same id on the selected input is dropped; on the other input it counts.
    latch->L2R_TriggerId(id, 1);
    EXPECT_EQ(sink->triggers.size(), 1u);
    // The repeat test looks at id and input together: this id was dropped on input 1 just before,
    // yet it selects input 0 and captures its 1.
    latch->L2R_TriggerId(id, 0);
    EXPECT_EQ(sink->triggers.size(), 2u);
    EXPECT_EQ(latch->R2L_GetFloat(Id(), 0), 1.0f);
    EXPECT_EQ(latch->GetSelectedInput(), 0);

    // Pulls of another type or output give nothing.
    EXPECT_EQ(latch->R2L_GetInt(Id(), 0), 0);
    EXPECT_EQ(latch->R2L_GetFloat(Id(), 1), 0.0f);
}

// The trigger on input 1 makes the latch send, and the echo answers into input 0 before that send
// has returned. In Normal mode the answer is dropped, so the echo receives one trigger and input 1
// stays selected. In High mode it selects input 0 and is sent on again, until the echo reaches its
// limit.
TEST_F(SwitchTest, LatchDropsATriggerThatComesBackWhileItSends)
{
    for (TriggerLimitMode mode : {TriggerLimitMode::Normal, TriggerLimitMode::High}) {
        engine.triggerLimitMode = mode;
        auto* latch = Add<CInstAllLSwitch>(1054);
        Link(Float(2.0f), 0, latch, 1);
        Link(Float(1.0f), 0, latch, 0);
        auto* echo = Add<CEcho>(kEchoType);
        echo->GetInput(0)->SetType(ctTrigger);
        Link(latch, 0, echo, 0);
        // Linking may already have triggered the echo, so the count restarts here. The target is
        // set only after the links are made, which keeps those triggers from being answered.
        echo->received = 0;
        echo->target = latch;
        latch->L2R_TriggerId(Id(), 1);
        // Normal mode: the echo's trigger is dropped. High mode lets it
        // through, so input 0 is taken again.
        if (mode == TriggerLimitMode::Normal) {
            EXPECT_EQ(echo->received, 1);
            EXPECT_EQ(latch->GetSelectedInput(), 1);
        } else {
            // Only a second arrival matters here; the exact count depends on the echo's own limit.
            EXPECT_GT(echo->received, 1);
            EXPECT_EQ(latch->GetSelectedInput(), 0);
        }
    }
}

TEST_F(SwitchTest, LatchKeepsItsSelectedInputOnFile)
{
    auto* latch = Add<CInstAllLSwitch>(1054);
    Link(Float(1.0f), 0, latch, 0);
    Link(Float(2.0f), 0, latch, 1);
    latch->L2R_TriggerId(Id(), 1);
    const std::vector<BYTE> saved = SaveDataOf(*latch);
    // The last saved byte is the number of the selected input.
    EXPECT_EQ(saved.back(), 1);

    auto* copy = LoadInto<CInstAllLSwitch>(1054, saved, kVersion);
    // The copy gets new values, 5 and 6, so a 6 shows that it reads input 1 of its own links and
    // not the 2 held by the original.
    Link(Float(5.0f), 0, copy, 0);
    Link(Float(6.0f), 0, copy, 1);
    EXPECT_EQ(copy->R2L_GetFloat(Id(), 0), 6.0f);
}

TEST_F(SwitchTest, LatchHandsOutPensAndFontsAtTheCallersScale)
{
    auto* latch = Add<CInstAllLSwitch>(1054);
    CDrawSource* pens = DrawSource(ctPen);
    pens->pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFF112233), 1.0f);
    pens->pen->SetDashStyle(Gdiplus::DashStyleDot);
    // The source without a pen is linked first. The link to input 0 then triggers last and leaves
    // the real pen selected.
    Link(DrawSource(ctPen), 0, latch, 1);
    Link(pens, 0, latch, 0);
    Gdiplus::Pen* pen = latch->R2L_GetPen(Id(), 2.0f, 0);
    ASSERT_NE(pen, nullptr);
    // The source ignores the scale, so the latch itself turns width 1 into 2 for a caller at scale
    // 2. Colour and dash style are carried over unchanged.
    EXPECT_FLOAT_EQ(pen->GetWidth(), 2.0f);
    Gdiplus::Color colour;
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0xFF112233u);
    EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDot);

    // Input 1 gives no pen: the default pen description.
    latch->L2R_TriggerId(Id(), 1);
    pen = latch->R2L_GetPen(Id(), 3.0f, 0);
    ASSERT_NE(pen, nullptr);
    // A width of 3 at scale 3 means the default pen is 1 wide here, unlike the 0.2 that a
    // sample-and-hold switch writes before its first capture.
    EXPECT_FLOAT_EQ(pen->GetWidth(), 3.0f);

    auto* fonts = Add<CInstAllLSwitch>(1054);
    CDrawSource* font = DrawSource(ctFont);
    // reset takes ownership of the font that the function returns as a plain pointer.
    font->font.reset(CreateGdiplusFont("Courier", 10.0f, 1));
    Link(DrawSource(ctFont), 0, fonts, 1);
    Link(font, 0, fonts, 0);
    Gdiplus::Font* scaled = fonts->R2L_GetFont(Id(), 0.5f, 0);
    ASSERT_NE(scaled, nullptr);
    // Fonts scale like pens: size 10 at scale 0.5 gives 5, while the style bits stay as they were.
    EXPECT_FLOAT_EQ(scaled->GetSize(), 5.0f);
    EXPECT_EQ(scaled->GetStyle(), 1);
    EXPECT_EQ(fonts->GetHeldValue().font.family, CString("Courier"));
}

// ---- Sample and hold ------------------------------------------------------------------

TEST_F(SwitchTest, SampleAndHoldTakesItsInputAtEachTrigger)
{
    auto* hold = Add<CInstAllTSwitch>(1053);
    CSource* value = Float(1.5f);
    Link(value, 0, hold, 0);
    CSink* sink = Sink(hold);
    EXPECT_EQ(TypesOf(*hold), (std::vector<int>{ctFloat, ctTrigger, ctFloat}));

    // A trigger on the value input neither fires the output nor captures, so the held value is
    // still 0 although the source offers 1.5.
    hold->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(sink->triggers.empty());
    EXPECT_EQ(hold->R2L_GetFloat(Id(), 0), 0.0f);

    const int id = Id();
    // The same id is sent twice on purpose: unlike the latch, this switch does not drop a repeated
    // id.
    hold->L2R_TriggerId(id, 1);
    hold->L2R_TriggerId(id, 1);
    EXPECT_EQ(sink->triggers.size(), 2u) << "every trigger fires, also for an unchanged value";
    // The source changes after the capture, and the pull still gives the 1.5 that was held.
    value->f = 4.0f;
    EXPECT_EQ(hold->R2L_GetFloat(Id(), 0), 1.5f);

    // A type change to Int starts from zero.
    hold->SetInputType(0, ctInt);
    EXPECT_EQ(TypesOf(*hold), (std::vector<int>{ctInt, ctTrigger, ctInt}));
    EXPECT_EQ(hold->R2L_GetInt(Id(), 0), 0);
}

TEST_F(SwitchTest, SampleAndHoldKeepsItsValueOnFileForEveryType)
{
    const int types[] = {ctString,  ctFloat, ctInt,          ctArea,       ctColour,   ctPen,
                         ctBoolean, ctFont,  ctStringFormat, ctFloatArray, ctIntArray, ctStringArray};
    for (int type : types) {
        auto* hold = Add<CInstAllTSwitch>(1053);
        CDrawSource* source = DrawSource(type);
        // All values are filled in for each type, but the switch pulls only the one that fits its
        // pin type, so the loop needs no setup per type.
        source->s = "text";
        source->f = 2.5f;
        source->i = -7;
        source->area = RectF(1, 2, 3, 4);
        source->colour = Gdiplus::Color(0x80FF0000);
        source->b = true;
        source->floats = FloatArray{1.0f, -2.0f};
        source->ints = IntArray{3, 4, 5};
        source->strings = StringArray{"a", "bc"};
        source->pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(0xFF00FF00), 1.5f);
        source->font.reset(CreateGdiplusFont("Courier", 12.0f, 2));
        source->format = std::make_unique<Gdiplus::StringFormat>(4);
        source->format->SetAlignment(Gdiplus::StringAlignmentFar);
        source->format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Link(source, 0, hold, 0);
        // Input 1 is the capture trigger; without it the switch would save its starting value
        // instead of the source's.
        hold->L2R_TriggerId(Id(), 1);

        auto* copy = LoadInto<CInstAllTSwitch>(1053, SaveDataOf(*hold), kVersion);
        // The copy has no links, so its pin type must come from the file too. The pulls below
        // depend on that type, so a mismatch ends the test here.
        ASSERT_EQ(TypesOf(*copy), TypesOf(*hold)) << type;
        const int id = Id();
        switch (type) {
        case ctString: EXPECT_EQ(copy->R2L_GetString(id, 0), CString("text")); break;
        case ctFloat: EXPECT_EQ(copy->R2L_GetFloat(id, 0), 2.5f); break;
        case ctInt: EXPECT_EQ(copy->R2L_GetInt(id, 0), -7); break;
        case ctArea: {
            const RectF* area = copy->R2L_GetArea(id, 0);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(std::vector<float>({area->X, area->Y, area->Width, area->Height}),
                      std::vector<float>({1, 2, 3, 4}));
            break;
        }
        case ctColour: EXPECT_EQ(copy->R2L_GetColor(id, 0)->GetValue(), 0x80FF0000u); break;
        case ctPen: {
            Gdiplus::Pen* pen = copy->R2L_GetPen(id, 2.0f, 0);
            ASSERT_NE(pen, nullptr);
            // The pen was captured 1.5 wide and is pulled at scale 2, which gives 3. The file
            // therefore has to keep the unscaled width.
            EXPECT_FLOAT_EQ(pen->GetWidth(), 3.0f);
            break;
        }
        case ctBoolean: EXPECT_TRUE(copy->R2L_GetBoolean(id, 0)); break;
        case ctFont: {
            Gdiplus::Font* font = copy->R2L_GetFont(id, 1.0f, 0);
            ASSERT_NE(font, nullptr);
            EXPECT_FLOAT_EQ(font->GetSize(), 12.0f);
            EXPECT_EQ(font->GetStyle(), 2);
            EXPECT_EQ(copy->GetHeldValue().font.family, CString("Courier"));
            break;
        }
        case ctStringFormat: {
            Gdiplus::StringFormat* format = copy->R2L_GetStringFormat(id, 0);
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(format->GetFormatFlags(), 4);
            EXPECT_EQ(format->GetAlignment(), Gdiplus::StringAlignmentFar);
            EXPECT_EQ(format->GetLineAlignment(), Gdiplus::StringAlignmentCenter);
            break;
        }
        case ctFloatArray: EXPECT_EQ(*copy->R2L_GetFloatArray(id, 0), (FloatArray{1.0f, -2.0f})); break;
        case ctIntArray: EXPECT_EQ(*copy->R2L_GetIntArray(id, 0), (IntArray{3, 4, 5})); break;
        case ctStringArray: EXPECT_EQ(*copy->R2L_GetStringArray(id, 0), (StringArray{"a", "bc"})); break;
        // A type added to the list without its own case fails here instead of passing unchecked.
        default: FAIL() << type;
        }
    }
}

TEST_F(SwitchTest, SampleAndHoldWritesThePenAsItsFileFormSays)
{
    auto* hold = Add<CInstAllTSwitch>(1053);
    hold->SetInputType(0, ctPen);
    // No capture yet: the default pen is written, width 0.2, opaque black, solid.
    const std::vector<BYTE> saved = SaveDataOf(*hold);
    // The range below starts 12 bytes before the end and would be invalid for a shorter vector, so
    // the test stops here in that case.
    ASSERT_GE(saved.size(), 12u);
    const std::vector<BYTE> tail(saved.end() - 12, saved.end());
    // Three little-endian fields of four bytes each: 0x3E4CCCCD is the float nearest to 0.2,
    // 0xFF000000 is the colour with full alpha, and 0 is the solid dash style.
    EXPECT_EQ(tail, (std::vector<BYTE>{0xCD, 0xCC, 0x4C, 0x3E, 0, 0, 0, 0xFF, 0, 0, 0, 0}));
}

// ---- Select -----------------------------------------------------------------------------

TEST_F(SwitchTest, SelectReadsAndPassesOnlyTheSelectedSide)
{
    auto* select = Add<CInstAllSelect>(1057);
    Link(Float(1.0f, "0"), 0, select, 0);
    Link(Float(2.0f, "1"), 0, select, 1);
    CSource* selector = Source(ctBoolean, "sel");
    Link(selector, 0, select, 2);
    CSink* sink = Sink(select);
    EXPECT_EQ(TypesOf(*select), (std::vector<int>{ctFloat, ctFloat, ctBoolean, ctFloat}));

    // Reads made while linking are not part of the check, so the log starts empty.
    log.clear();
    const int id = Id();
    EXPECT_EQ(select->R2L_GetFloat(id, 0), 1.0f);
    selector->b = true;
    // The second pull repeats the id, so it gives the value already read although the selector has
    // changed. The log confirms this: the selector and side 0 were read once each, and side 1 not
    // at all.
    EXPECT_EQ(select->R2L_GetFloat(id, 0), 1.0f) << "one wave gives one value";
    EXPECT_EQ(log, (std::vector<std::string>{"sel", "0"}));
    EXPECT_EQ(select->R2L_GetFloat(Id(), 0), 2.0f);

    // The rows run in order on one component and depend on each other. A trigger on a side passes
    // if that side is selected. A trigger on the selector passes only if its state differs from
    // the last one seen: the first true on input 2 passes, the second doesn't.
    const struct {
        bool selector;
        short input;
        bool passes;
    } cases[] = {
        {false, 1, false}, {false, 0, true}, {false, 2, false}, {true, 2, true},
        {true, 2, false},  {true, 1, true},  {true, 0, false},  {false, 2, true},
    };
    for (const auto& c : cases) {
        selector->b = c.selector;
        sink->triggers.clear();
        const int trigger = Id();
        select->L2R_TriggerId(trigger, c.input);
        EXPECT_EQ(sink->triggers.size(), c.passes ? 1u : 0u) << c.selector << " " << c.input;
        if (c.passes) {
            // The select passes the trigger on under its own id, where the latch would give it a
            // new one.
            EXPECT_EQ(sink->triggers[0].first, trigger);
        }
    }

    // The last selector state is saved.
    const std::vector<BYTE> saved = SaveDataOf(*select);
    // The last row left the selector false, and its state is the final byte of the data.
    EXPECT_EQ(saved.back(), 0);
    selector->b = true;
    // The trigger makes the select read the changed selector, so the next save ends in 1.
    select->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(SaveDataOf(*select).back(), 1);
}

// ---- Trigger switch and blocker --------------------------------------------------------

TEST_F(SwitchTest, TriggerSwitchPassesValuesAlwaysAndTriggersWhileOpen)
{
    auto* gate = Add<CInstAllTriggerSwitch>(1060);
    Link(Float(7.0f), 0, gate, 0);
    CSource* open = Source(ctBoolean);
    Link(open, 0, gate, 1);
    auto* sink = Add<CSink>(kSinkType);
    sink->GetInput(0)->SetType(ctFloat);
    Link(gate, 0, sink, 0);
    // Triggers caused by making the link are thrown away before counting.
    sink->triggers.clear();
    EXPECT_EQ(TypesOf(*gate), (std::vector<int>{ctFloat, ctBoolean, ctFloat}));

    for (bool state : {false, true}) {
        open->b = state;
        sink->triggers.clear();
        // The value comes through in both states; the switch input affects triggers alone.
        EXPECT_EQ(gate->R2L_GetFloat(Id(), 0), 7.0f);
        // Changing the switch input is never passed on as a trigger, not even while the switch is
        // open.
        gate->L2R_TriggerId(Id(), 1);
        EXPECT_TRUE(sink->triggers.empty());
        const int id = Id();
        gate->L2R_TriggerId(id, 0);
        using Triggers = std::vector<std::pair<int, short>>;
        // An open switch passes the trigger exactly once and with its id unchanged.
        const Triggers expected = state ? Triggers{{id, 0}} : Triggers{};
        EXPECT_EQ(sink->triggers, expected);
    }

    auto* blocker = Add<CInstAllTriggerBlocker>(1056);
    CSource* text = Source(ctString);
    text->s = "through";
    Link(text, 0, blocker, 0);
    CSink* blocked = Sink(blocker);
    // The blocker lets a pulled text through but stops the trigger sent below. A pull of another
    // type than its pins gives 0.
    EXPECT_EQ(blocker->R2L_GetString(Id(), 0), CString("through"));
    EXPECT_EQ(blocker->R2L_GetInt(Id(), 0), 0);
    blocker->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(blocked->triggers.empty());
}

TEST_F(SwitchTest, OlderIdsPresetTheirInputTypes)
{
    // The types column lists just the inputs that an older id presets, starting at input 0, and
    // not all inputs of the component.
    const struct {
        short id;
        short current;
        std::vector<int> types;
    } cases[] = {
        {93, 1054, {ctInt}},
        {404, 1054, {ctColour}},
        {1017, 1054, {ctStringArray}},
        {498, 1053, {ctStringArray}},
        {129, 1053, {ctArea}},
        {293, 1057, {ctInt, ctInt}},
        {94, 1057, {ctString, ctString}},
        {259, 1060, {ctTrigger}},
        {563, 1056, {ctBoolean}},
    };
    for (const auto& c : cases) {
        auto* made = Add<CInstAllBase>(c.id);
        ASSERT_NE(made, nullptr) << c.id;
        // The component reports the current type id but remembers the id it was asked for, so both
        // have to be checked.
        EXPECT_EQ(made->GetTypeId(), c.current) << c.id;
        EXPECT_EQ(made->GetRequestedTypeId(), c.id);
        for (std::size_t k = 0; k < c.types.size(); ++k)
            EXPECT_EQ(made->GetInput(static_cast<int>(k))->GetType(), c.types[k]) << c.id;
        // The two select rows fix both value inputs, the others input 0 alone. A further row for
        // 1057 with two preset inputs would have to be added to this condition.
        EXPECT_EQ(made->GetFixedInputs(), c.id == 293 || c.id == 94 ? (std::vector<int>{0, 1}) : std::vector<int>{0})
            << c.id;
    }
}

} // namespace

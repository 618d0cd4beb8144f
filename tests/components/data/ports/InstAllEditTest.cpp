// The type-adaptive edit box: typing, switching types, saving, reading its
// input, texts pulled as other types, MIDI texts, the spinner and the
// Boolean click.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/ports/InstAllEdit.h"
#include "model/MidiMessage.h"
#include "model/ViewMouseEvent.h"

namespace {

using namespace qmtest;

// Drives the edit box with typed text, triggers, pulls and mouse events, and compares its text,
// its typed value and the triggers that arrive at a linked sink. Typing goes through one helper,
// which sets the text and then applies it. What the edit starts by itself goes out under an id it
// keeps as its last fired one, while a trigger or MIDI message from its input passes on with the
// id it came with. The engine's multi-link depth decides whether a pull reads the input again.
class AllEditTest : public AdaptiveFixture {
protected:
    CInstAllEdit* Edit(short typeId) { return Add<CInstAllEdit>(typeId); }
    // Applying the text is what the tests count as one typing: a linked sink gets exactly one
    // trigger from each call.
    static void Type(CInstAllEdit* edit, const char* text)
    {
        edit->SetText(text);
        edit->ApplyText();
    }
};

TEST_F(AllEditTest, TypedTextIsReadAsTheEditType)
{
    // An Int evaluates the whole formula first and then cuts towards zero, so floor(pi*2)+0.9 is
    // 6.9 and shows 6, and -7.9 shows -7. A text that is no formula gives 0. Booleans compare with
    // case, so "true" reads as False. For 1/3 the shown text is rounded while the stored value
    // keeps full float precision. The value column is not used for strings.
    const struct {
        short typeId;
        const char* typed;
        const char* shown;
        float value;
    } cases[] = {
        {CInstAllEdit::kFloatEdit, "1+2*3", "7", 7.0f},
        {CInstAllEdit::kFloatEdit, "2*3", "6", 6.0f},
        {CInstAllEdit::kFloatEdit, "x", "0", 0.0f},
        {CInstAllEdit::kFloatEdit, "1/3", "0.333333", 1.0f / 3.0f},
        {CInstAllEdit::kIntEdit, "7.9", "7", 7.0f},
        {CInstAllEdit::kIntEdit, "-7.9", "-7", -7.0f},
        {CInstAllEdit::kIntEdit, "1e9+0.5", "1000000000", 1e9f},
        {CInstAllEdit::kIntEdit, "floor(pi*2)+0.9", "6", 6.0f},
        {CInstAllEdit::kFloatEdit, "cos(0)+2^-1", "1.5", 1.5f},
        {CInstAllEdit::kBooleanEdit, "true", "False", 0.0f},
        {CInstAllEdit::kBooleanEdit, "True", "True", 1.0f},
        {CInstAllEdit::kStringEdit, " any text ", " any text ", 0.0f},
    };
    for (const auto& c : cases) {
        // Every row gets a new edit and sink, so the count of one trigger below belongs to this
        // row alone.
        CInstAllEdit* edit = Edit(c.typeId);
        CSink* sink = Sink(edit);
        Type(edit, c.typed);
        EXPECT_EQ(edit->GetText(), c.shown) << c.typed;
        switch (edit->GetEditType()) {
        case ctFloat: EXPECT_FLOAT_EQ(edit->GetFloatValue(), c.value) << c.typed; break;
        case ctInt: EXPECT_EQ(edit->GetIntValue(), static_cast<int>(c.value)) << c.typed; break;
        case ctBoolean: EXPECT_EQ(edit->GetBooleanValue(), c.value != 0.0f) << c.typed; break;
        // Strings are stored as typed, including the blanks at both ends.
        default: EXPECT_EQ(edit->GetStringValue(), c.typed); break;
        }
        // Has to be an ASSERT, since the next line indexes the first trigger.
        ASSERT_EQ(sink->triggers.size(), 1u) << c.typed;
        EXPECT_EQ(sink->triggers[0].first, edit->GetLastFiredId());
    }
}

TEST_F(AllEditTest, IntTextsBeyondTheRangeSaturate)
{
    CInstAllEdit* edit = Edit(CInstAllEdit::kIntEdit);
    // 1e20 is far above 2^31 - 1, so the value stops at the upper limit instead of wrapping round;
    // -1e20 stops at the lower one.
    Type(edit, "1e20");
    EXPECT_EQ(edit->GetText(), "2147483647");
    Type(edit, "-1e20");
    EXPECT_EQ(edit->GetText(), "-2147483648");
    // A division by zero does not saturate: it ends as 0, like a text that cannot be read.
    Type(edit, "1/0");
    EXPECT_EQ(edit->GetText(), "0");
}

TEST_F(AllEditTest, OlderIdsAndTypeSwitchesChangeTheSavedId)
{
    // The first three ids are accepted on creation but replaced at once, 117 by 88 for example, so
    // a later save carries the current id. 406 stays as it is.
    const struct {
        short requested, current;
        int type;
    } ids[] = {{117, 88, ctString}, {118, 11, ctFloat}, {119, 29, ctInt}, {406, 406, ctBoolean}};
    for (const auto& id : ids) {
        CInstAllEdit* edit = Edit(id.requested);
        EXPECT_EQ(edit->GetTypeId(), id.current);
        // Compared as pointers: the edit must use the shared symbol of the current id, not one of
        // the requested id.
        EXPECT_EQ(edit->GetSymbol(), GetPrimitiveSymbol(static_cast<unsigned short>(id.current)));
        EXPECT_EQ(TypesOf(*edit), (std::vector<int>{id.type, id.type}));
        EXPECT_FLOAT_EQ(edit->GetEditWidth(), edit->GetSymbol()->GetWidth() - 4.0f);
    }

    CInstAllEdit* edit = Edit(CInstAllEdit::kIntEdit);
    CSink* sink = Sink(edit);
    Type(edit, "5");
    // Drops the trigger of the typing, so that the emptiness check below speaks only of the type
    // switch.
    sink->triggers.clear();
    // Setting the input's type switches the whole edit: the type id and the output follow, and the
    // text "5" is read again as 5.0.
    edit->SetInputType(0, ctFloat);
    EXPECT_EQ(edit->GetTypeId(), CInstAllEdit::kFloatEdit);
    EXPECT_FLOAT_EQ(edit->GetFloatValue(), 5.0f);
    EXPECT_EQ(edit->GetStringValue(), "5");
    EXPECT_EQ(TypesOf(*edit), (std::vector<int>{ctFloat, ctFloat}));
    EXPECT_TRUE(sink->triggers.empty()) << "a type switch reads the text without firing";
    // A type the edit does not offer is ignored, and the edit stays a Float.
    edit->SetOutputType(0, ctTemplate);
    EXPECT_EQ(edit->GetEditType(), ctFloat);

    // Loading needs the type id next to the data, and after the switch that is the Float id, not
    // the Int id the edit was made with.
    auto* copy = LoadInto<CInstAllEdit>(edit->GetTypeId(), SaveDataOf(*edit), 160);
    EXPECT_FLOAT_EQ(copy->GetFloatValue(), 5.0f);
    EXPECT_EQ(copy->GetText(), "5");
    EXPECT_EQ(edit->GetAllowedInputTypes(0), (std::vector<int>{ctFloat, ctInt, ctString, ctBoolean}));
    EXPECT_TRUE(edit->GetAllowedInputTypes(1).empty());
}

TEST_F(AllEditTest, SavedValuesOfEachType)
{
    CInstAllEdit* text = Edit(CInstAllEdit::kStringEdit);
    // The comma checks that a saved string comes back whole and is not taken for a list.
    Type(text, "hello, world");
    CInstAllEdit* flag = Edit(CInstAllEdit::kBooleanEdit);
    Type(flag, "True");
    CInstAllEdit* count = Edit(CInstAllEdit::kIntEdit);
    Type(count, "-42");

    EXPECT_EQ(LoadInto<CInstAllEdit>(88, SaveDataOf(*text), 160)->GetText(), "hello, world");
    EXPECT_EQ(LoadInto<CInstAllEdit>(406, SaveDataOf(*flag), 160)->GetText(), "True");
    EXPECT_EQ(LoadInto<CInstAllEdit>(29, SaveDataOf(*count), 160)->GetIntValue(), -42);
    // Width, open byte, link byte, then the four bytes of the value.
    EXPECT_EQ(SaveDataOf(*count).size(), 4u + 1u + 1u + 4u);
    const std::vector<BYTE> bytes = SaveDataOf(*flag);
    // A Boolean is saved in the last byte, 1 for True.
    EXPECT_EQ(bytes.back(), 1);
}

TEST_F(AllEditTest, TriggersReadTheInputAndPassTheIdOn)
{
    CSource* source = Source(ctFloat, "src");
    CInstAllEdit* edit = Edit(CInstAllEdit::kFloatEdit);
    Link(source, 0, edit, 0);
    CSink* sink = Sink(edit);
    // Set after the link is made; changing the field triggers nothing, so the edit learns of 2.5
    // from the trigger below.
    source->f = 2.5f;
    const int id = Id();
    edit->L2R_TriggerId(id, 0);
    EXPECT_FLOAT_EQ(edit->GetFloatValue(), 2.5f);
    EXPECT_EQ(edit->GetText(), "2.5");
    ASSERT_EQ(sink->triggers.size(), 1u);
    // The incoming id goes out unchanged, unlike after typing, where the edit fires under its own.
    EXPECT_EQ(sink->triggers[0].first, id);

    // A pull in a multi-link wave re-reads the input once per id; a pull
    // outside one answers the stored value.
    source->f = 4.0f;
    // Cleared before the pull outside a wave, so the single entry expected below also shows that
    // this pull did not reach the source.
    log.clear();
    EXPECT_FLOAT_EQ(edit->R2L_GetFloat(Id(), 0), 2.5f);
    engine.multiLinkTriggerDepth = 1;
    const int wave = Id();
    EXPECT_FLOAT_EQ(edit->R2L_GetFloat(wave, 0), 4.0f);
    // The source changes between two pulls with the same id; the answer 4 shows that the second
    // one was not read from it.
    source->f = 9.0f;
    EXPECT_FLOAT_EQ(edit->R2L_GetFloat(wave, 0), 4.0f);
    EXPECT_EQ(log.size(), 1u);
    // The id of the earlier trigger still counts as read although another wave came in between, so
    // the answer is 4 and not 9.
    EXPECT_FLOAT_EQ(edit->R2L_GetFloat(id, 0), 4.0f) << "the edit's own trigger id is not read again";
    EXPECT_EQ(edit->GetText(), "4");
}

TEST_F(AllEditTest, TextsPulledAsOtherTypes)
{
    CInstAllEdit* edit = Edit(CInstAllEdit::kStringEdit);
    // The empty third item keeps its place and reads as 0. The same text gives four floats, four
    // strings and four ints, with 2.5 cut to 2.
    Type(edit, "1, 2.5,,3");
    const FloatArray* floats = edit->R2L_GetFloatArray(Id(), 0);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(*floats, (FloatArray{1.0f, 2.5f, 0.0f, 3.0f}));
    EXPECT_EQ(*edit->R2L_GetIntArray(Id(), 0), (IntArray{1, 2, 0, 3}));
    const StringArray* strings = edit->R2L_GetStringArray(Id(), 0);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->size(), 4u);
    // The same pointer must come back, even after the int and string arrays were pulled from the
    // same text.
    EXPECT_EQ(edit->R2L_GetFloatArray(Id(), 0), floats) << "cached until the text changes";

    Type(edit, "7");
    EXPECT_EQ(*edit->R2L_GetFloatArray(Id(), 0), (FloatArray{7.0f}));
    // An empty text answers null rather than an empty array, so whoever pulls must check the
    // pointer.
    Type(edit, "");
    EXPECT_EQ(edit->R2L_GetFloatArray(Id(), 0), nullptr);
    EXPECT_EQ(edit->R2L_GetIntArray(Id(), 0), nullptr);
    EXPECT_EQ(edit->R2L_GetStringArray(Id(), 0), nullptr);

    Type(edit, "1, 2, 3, 4");
    const RectF* area = edit->R2L_GetArea(Id(), 0);
    EXPECT_EQ(area->Width, 3.0f);
    EXPECT_EQ(area->Height, 4.0f);

    Type(edit, "red,2,dot");
    // The second argument scales the width: 2 times 1.0 gives 2.
    Gdiplus::Pen* pen = edit->R2L_GetPen(Id(), 1.0f, 0);
    Gdiplus::Color colour;
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    EXPECT_FLOAT_EQ(pen->GetWidth(), 2.0f);
    EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDot);
    // An empty text names no colour, so the pen keeps the red of the pull before, while its width
    // falls back to 0.2.
    Type(edit, "");
    pen = edit->R2L_GetPen(Id(), 1.0f, 0);
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), Gdiplus::Color::MakeARGB(255, 255, 0, 0)) << "the last colour";
    EXPECT_FLOAT_EQ(pen->GetWidth(), 0.2f);

    // The leading t halves the opacity: alpha 128 instead of 255.
    Type(edit, "tblue");
    EXPECT_EQ(edit->R2L_GetColor(Id(), 0)->GetValue(), Gdiplus::Color::MakeARGB(128, 0, 0, 255));

    Type(edit, "Arial,12,bold italic");
    // The size is scaled too, 12 times 2.0 = 24 pixels. Style 3 is bold (1) plus italic (2).
    Gdiplus::Font* font = edit->R2L_GetFont(Id(), 2.0f, 0);
    EXPECT_FLOAT_EQ(font->GetSize(), 24.0f);
    EXPECT_EQ(font->GetStyle(), 3);
    EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel);

    Type(edit, "vert,cent,bott");
    Gdiplus::StringFormat* format = edit->R2L_GetStringFormat(Id(), 0);
    EXPECT_EQ(format->GetFormatFlags(), 2);
    EXPECT_EQ(format->GetAlignment(), Gdiplus::StringAlignmentCenter);
    EXPECT_EQ(format->GetLineAlignment(), Gdiplus::StringAlignmentFar);
}

TEST_F(AllEditTest, MidiMessagesBecomeText)
{
    CInstAllEdit* edit = Edit(CInstAllEdit::kStringEdit);
    CSink* sink = Sink(edit);
    const int id = Id();
    edit->L2R_Midi(id, CMidiMessage(0x90, 1, 60, 100), 0);
    EXPECT_EQ(edit->GetText(), "NOTEON note=60 vel=100 ch=1");
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_EQ(sink->triggers[0].first, id);
    // A message without a text form leaves the old text standing but is still passed on as a
    // trigger, hence the count of two.
    edit->L2R_Midi(Id(), CMidiMessage(0xA0, 1, 60, 100), 0);
    EXPECT_EQ(edit->GetText(), "NOTEON note=60 vel=100 ch=1");
    EXPECT_EQ(sink->triggers.size(), 2u);
}

TEST_F(AllEditTest, SpinnerStepsFollowTheDrag)
{
    // Offsets count from the press and up is negative, so a Float ends at start - dy * step, 10 +
    // 2 * 10 = 30 in the second row. With Ctrl, dx picks a power of ten: 4.5 gives 10, 8 gives
    // 100, -4 gives 0.1. Without Ctrl a Float steps by dx itself, but an Int still uses powers of
    // ten, so dx 0 gives step 1 and 10 + 3 = 13.
    const struct {
        short typeId;
        float start, dx, dy;
        bool ctrl;
        float value;
    } cases[] = {
        {CInstAllEdit::kFloatEdit, 10.0f, 0.0f, -2.0f, true, 12.0f},  // step 1
        {CInstAllEdit::kFloatEdit, 10.0f, 4.5f, -2.0f, true, 30.0f},  // step 10
        {CInstAllEdit::kFloatEdit, 10.0f, -4.0f, 3.0f, true, 9.7f},   // step 0.1
        {CInstAllEdit::kFloatEdit, 10.0f, 3.0f, -2.0f, false, 16.0f}, // step dx
        {CInstAllEdit::kFloatEdit, 10.0f, 0.0f, -2.0f, false, 10.0f}, // step 0
        {CInstAllEdit::kFloatEdit, 10.0f, 3.0f, -1.0f, false, 10.0f}, // too small a move
        {CInstAllEdit::kIntEdit, 10.0f, 0.0f, -3.0f, false, 13.0f},
        {CInstAllEdit::kIntEdit, 10.0f, 8.0f, -2.0f, true, 210.0f},
        // step 10 downwards: 10 - trunc(2 x 10 - 0.5)
        {CInstAllEdit::kIntEdit, 10.0f, 4.0f, 2.0f, false, -9.0f},
    };
    for (const auto& c : cases) {
        CInstAllEdit* edit = Edit(c.typeId);
        // The cast to int makes the text "10"; to_string of a float would add six decimals.
        Type(edit, std::to_string(static_cast<int>(c.start)).c_str());
        // Linked after the typing, so that only the drag is counted.
        CSink* sink = Sink(edit);
        CViewMouseEvent press;
        press.m_kind = CViewMouseEvent::leftPressed;
        press.m_point = PointF(10.0f + edit->GetSpinnerBox().X + 0.5f, 10.0f + 1.0f);
        edit->OnItemClick(press);
        ASSERT_TRUE(edit->IsDragging());
        edit->DragSpinner(PointF(c.dx, c.dy), c.ctrl, false);
        if (c.typeId == CInstAllEdit::kFloatEdit)
            EXPECT_NEAR(edit->GetFloatValue(), c.value, 1e-5) << c.dx << "," << c.dy;
        else
            EXPECT_EQ(edit->GetIntValue(), static_cast<int>(c.value)) << c.dx << "," << c.dy;
        // One trigger in every row, also where the step is 0 or the move too small and the value
        // stays 10.
        EXPECT_EQ(sink->triggers.size(), 1u);
        // Shift keeps the last step.
        const float step = edit->GetDragStep();
        // A dx of 100 without Shift would give another step.
        edit->DragSpinner(PointF(100.0f, c.dy), false, true);
        EXPECT_EQ(edit->GetDragStep(), step);
    }

    // Moving the mouse converts pixels to grid units at the zoom.
    CInstAllEdit* edit = Edit(CInstAllEdit::kFloatEdit);
    CViewMouseEvent press;
    press.m_kind = CViewMouseEvent::leftPressed;
    press.m_point = PointF(10.0f + edit->GetSpinnerBox().X + 0.5f, 11.0f);
    edit->OnItemClick(press);
    // Copied from the press so that only the height changes and dx stays 0.
    CViewMouseEvent move = press;
    move.m_kind = CViewMouseEvent::moved;
    move.m_zoom = 8.0f;
    move.m_point.Y -= 3.0f;
    edit->OnItemClick(move);
    EXPECT_FLOAT_EQ(edit->GetFloatValue(), 0.0f) << "no Ctrl and no horizontal move: step 0";
    move.m_kind = CViewMouseEvent::pressEnded;
    edit->OnItemClick(move);
    EXPECT_FALSE(edit->IsDragging());
}

TEST_F(AllEditTest, BooleanClickFlipsAndFires)
{
    CInstAllEdit* edit = Edit(CInstAllEdit::kBooleanEdit);
    CSink* sink = Sink(edit);
    CViewMouseEvent press;
    press.m_kind = CViewMouseEvent::leftPressed;
    // The press carries nothing but its kind; no point in the box is needed for the flip.
    edit->OnItemClick(press);
    EXPECT_TRUE(edit->GetBooleanValue());
    EXPECT_EQ(edit->GetText(), "True");
    edit->OnItemClick(press);
    EXPECT_EQ(edit->GetText(), "False");
    CViewMouseEvent release = press;
    // The release must not flip again, or one click would end where it began.
    release.m_kind = CViewMouseEvent::leftReleased;
    edit->OnItemClick(release);
    EXPECT_EQ(edit->GetText(), "False");
    ASSERT_EQ(sink->triggers.size(), 2u);
    EXPECT_EQ(sink->triggers[1].first, edit->GetLastFiredId());
}

} // namespace

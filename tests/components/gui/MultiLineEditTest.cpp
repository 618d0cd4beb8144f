// The multi-line text component: texts pulled as other types, MIDI texts,
// texts from the input, its saved record in both ids and versions, its
// size and pins.

#include "../data/adaptive/AdaptiveFixture.h"
#include "components/gui/InstMultiLineEdit.h"
#include "model/MidiMessage.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusPen.h"

namespace {

using namespace qmtest;

// Gives the tests a text component whose text was set through SetText, the same path a text from
// the input takes, so a getter can be called on it in one line. The type id can be chosen by tests
// that need another id.
class MultiLineEditTest : public AdaptiveFixture {
protected:
    CInstMultiLineEdit* Text(const char* text, short typeId = CInstMultiLineEdit::kTypeId)
    {
        auto* edit = Add<CInstMultiLineEdit>(typeId);
        edit->SetText(text, Id());
        return edit;
    }
};

TEST_F(MultiLineEditTest, ColoursAndBooleansReadFromTheText)
{
    // The first number of a bracketed colour is alpha: 128:0:0:255 becomes 0x80 for alpha, then 00
    // 00 FF. Clamping turns 300:-5:10:20 into FF, 00, 0A, 14. A text that is no colour gives
    // opaque white, not an error.
    const struct {
        const char* text;
        unsigned colour;
    } colours[] = {
        {"tred", 0x80FF0000u},           {"(128:0:0:255)", 0x800000FFu},
        {"(1:2:3)", 0xFFFFFFFFu},        // three items: opaque white
        {"(300:-5:10:20)", 0xFF000A14u}, // each clamped to 0..255
        {" red", 0xFFFFFFFFu},           // no keyword with blanks around
        {"Grey", 0xFF808080u},
    };
    for (const auto& c : colours)
        EXPECT_EQ(Text(c.text)->R2L_GetColor(Id(), 0)->GetValue(), c.colour) << c.text;

    // A blank before the word makes it false, and so does the digit 1, so numbers do not count as
    // true here.
    const struct {
        const char* text;
        bool value;
    } booleans[] = {{"yes", true}, {" yes", false}, {"On", true}, {"t", true}, {"1", false}};
    for (const auto& c : booleans) {
        CInstMultiLineEdit* edit = Text(c.text);
        // The boolean is pulled through a linked input, so the conversion is checked across a link
        // rather than by calling the component's getter.
        CSink* sink = Sink(edit);
        EXPECT_EQ(sink->GetInput(0)->GetBoolean(Id()), c.value) << c.text;
    }
}

TEST_F(MultiLineEditTest, AreasFontsPensFormatsAndArrays)
{
    const RectF* area = Text("1,2,3,4")->R2L_GetArea(Id(), 0);
    EXPECT_EQ(std::vector<float>({area->X, area->Y, area->Width, area->Height}), std::vector<float>({1, 2, 3, 4}));
    // A single number lands in the height, the last of the four fields, and the other three stay
    // 0.
    area = Text("5")->R2L_GetArea(Id(), 0);
    EXPECT_EQ(std::vector<float>({area->X, area->Y, area->Width, area->Height}), std::vector<float>({0, 0, 0, 5}));

    Gdiplus::Font* font = Text("Courier")->R2L_GetFont(Id(), 3.0f, 0);
    Gdiplus::FontFamily family;
    font->GetFamily(&family);
    WCHAR name[32] = {};
    family.GetFamilyName(name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Arial") << "one item names no font";
    EXPECT_FLOAT_EQ(font->GetSize(), 3.0f);
    // The size in the text is multiplied by the factor passed in, 12 * 2.0 = 24, and the two style
    // words combine into one style value.
    font = Text("Courier, 12, bold italic")->R2L_GetFont(Id(), 2.0f, 0);
    EXPECT_FLOAT_EQ(font->GetSize(), 24.0f);
    EXPECT_EQ(font->GetStyle(), 3);

    // The pen's width scales like the font's size: 2 * 1.5 = 3.
    Gdiplus::Pen* pen = Text("red, 2, dot")->R2L_GetPen(Id(), 1.5f, 0);
    Gdiplus::Color colour;
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(pen->GetWidth(), 3.0f);
    EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDot);

    // The words right and far give the same alignment, the second item across the line and the
    // third down the area.
    Gdiplus::StringFormat* format = Text("0, right, far")->R2L_GetStringFormat(Id(), 0);
    EXPECT_EQ(format->GetFormatFlags(), 0);
    EXPECT_EQ(format->GetAlignment(), Gdiplus::StringAlignmentFar);
    EXPECT_EQ(format->GetLineAlignment(), Gdiplus::StringAlignmentFar);

    CInstMultiLineEdit* edit = Text("");
    // An empty text yields a null array, not an empty one, so a caller has to check before it
    // dereferences.
    EXPECT_EQ(edit->R2L_GetFloatArray(Id(), 0), nullptr);
    // Commas and line breaks both separate items, so this text holds three. Read as integers, 1.5
    // loses its fraction and becomes 1.
    edit->SetText("1.5, 2\r\n-3", Id());
    ASSERT_NE(edit->R2L_GetFloatArray(Id(), 0), nullptr);
    EXPECT_EQ(*edit->R2L_GetFloatArray(Id(), 0), (FloatArray{1.5f, 2.0f, -3.0f}));
    EXPECT_EQ(*edit->R2L_GetIntArray(Id(), 0), (IntArray{1, 2, -3}));
    EXPECT_EQ(edit->R2L_GetStringArray(Id(), 0)->size(), 3u);
    edit->SetText("7", Id());
    EXPECT_EQ(*edit->R2L_GetFloatArray(Id(), 0), (FloatArray{7.0f})) << "a new text builds the array anew";
}

TEST_F(MultiLineEditTest, MidiMessagesInputTextsAndRepeats)
{
    CInstMultiLineEdit* edit = Text("");
    CSink* sink = Sink(edit);
    const struct {
        CMidiMessage message;
        const char* text;
    } messages[] = {
        {CMidiMessage(0x90, 1, 60, 100), "NOTEON note=60 vel=100 ch=1"},
        {CMidiMessage(0xC0, 2, 5, 0), "PROGCHG data1=5 data2=0 ch=2"},
        {CMidiMessage(0xE0, 3, 0, 64), "PBEND bend=64 ch=3"},
        {CMidiMessage(0xA0, 3, 1, 2), "PBEND bend=64 ch=3"}, // poly aftertouch: ignored
    };
    // The ignored message comes last on purpose: the text must still be that of the pitch bend,
    // and four messages leave three triggers.
    for (const auto& c : messages) {
        edit->L2R_Midi(Id(), c.message, 0);
        EXPECT_EQ(edit->GetState().text, c.text);
    }
    EXPECT_EQ(sink->triggers.size(), 3u);

    sink->triggers.clear();
    // The id of the first call is kept so that the one trigger can be told from a trigger of the
    // second call, which brings its own id.
    const int id = Id();
    edit->SetText("same", id);
    edit->SetText("same", Id());
    ASSERT_EQ(sink->triggers.size(), 1u) << "the same text twice fires once";
    EXPECT_EQ(sink->triggers[0].first, id);

    CSource* source = Source(ctString, "src");
    source->s = "from the input";
    Link(source, 0, edit, 0);
    EXPECT_EQ(edit->GetState().text, "from the input") << "a new link is read at once";
    // Changing the source alone does not reach the component. The text is pulled when the trigger
    // arrives on input 0.
    source->s = "next";
    edit->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(edit->GetState().text, "next");
}

TEST_F(MultiLineEditTest, SavedRecordsOfBothIdsAndVersions)
{
    CInstMultiLineEdit* edit = Text("line 1\r\nline 2");
    edit->Resize(20.0f, 9.0f);
    CMultiLineStateData marked = edit->GetState();
    marked.markers = {{0, 1}, {3, 0x100}};
    edit->SetData(&marked);
    const std::vector<BYTE> saved = SaveDataOf(*edit);
    // width, height, the text's length byte and its 14 characters, the count, two pairs.
    EXPECT_EQ(saved.size(), 4u + 4u + 1u + 14u + 4u + 2u * 8u);
    auto* copy = LoadInto<CInstMultiLineEdit>(CInstMultiLineEdit::kTypeId, saved, 160);
    EXPECT_EQ(copy->GetState(), marked);
    // The text area is smaller than the component by 4 across and 2 down, so a size of 20 by 9
    // leaves 16 by 7.
    EXPECT_EQ(copy->GetTextWidth(), 16.0f);
    EXPECT_EQ(copy->GetTextHeight(), 7.0f);
    EXPECT_EQ(SaveDataOf(*copy), saved);

    // Versions 144 to 152: one value per line, 0 for none.
    const std::vector<BYTE> perLine = SavedBytes([](CArchive& ar) {
        ar << 12.0f << 5.0f << CString("a\r\nb\r\nc") << LONG(3) << LONG(0) << LONG(0) << LONG(7);
    });
    copy = LoadInto<CInstMultiLineEdit>(CInstMultiLineEdit::kTypeId, perLine, 150);
    EXPECT_EQ(copy->GetState().markers, (std::map<LONG, LONG>{{2, 7}}));
    // Id 25 keeps only the text and the default size, and saves as 236.
    copy = LoadInto<CInstMultiLineEdit>(CInstMultiLineEdit::kOldTypeId,
                                        SavedBytes([](CArchive& ar) { ar << CString("old text"); }), 120);
    EXPECT_EQ(copy->GetState().text, "old text");
    EXPECT_EQ(copy->GetTextWidth(), 10.0f);
    EXPECT_EQ(copy->GetTextHeight(), 14.0f);
    // The loaded component reports the current type id but still remembers the id it was created
    // under.
    EXPECT_EQ(copy->GetTypeId(), CInstMultiLineEdit::kTypeId);
    EXPECT_EQ(copy->GetCreatedTypeId(), CInstMultiLineEdit::kOldTypeId);
}

TEST_F(MultiLineEditTest, SizeAndPins)
{
    CInstMultiLineEdit* edit = Text("");
    ASSERT_EQ(edit->GetInputCount(), 1);
    ASSERT_EQ(edit->GetOutputCount(), 1);
    EXPECT_EQ(edit->GetInput(0)->GetType(), ctString);
    EXPECT_EQ(edit->GetOutput(0)->GetType(), ctString);
    // Taking 4 and 2 off this size would leave nothing, so the text area stops at its smallest, 1
    // by 2.
    edit->Resize(3.0f, 1.0f);
    EXPECT_EQ(edit->GetTextWidth(), 1.0f);
    EXPECT_EQ(edit->GetTextHeight(), 2.0f);
    edit->Resize(20.5f, 10.0f);
    EXPECT_EQ(edit->GetOutput(0)->GetXOffset(), 18) << "the output stays on the right edge";
    // The factor scales position and size alike: 20.5 by 10 becomes 41 by 20.
    const RectF rect = edit->GetRect(2.0f);
    EXPECT_EQ(std::vector<float>({rect.X, rect.Y, rect.Width, rect.Height}), std::vector<float>({18, 18, 41, 20}));
}

} // namespace

// The text forms of values: colours, areas, pens, fonts, string formats,
// lists, expressions and MIDI messages.

#include "components/data/ports/ValueTextForms.h"
#include "model/ModelPreferences.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace ValueText;

// Feeds texts to the parsers and values to the formatters, and compares the plain results, mostly
// from tables. The parsers are forgiving: a part they cannot read becomes a default, and the rest
// of the text still counts. Expressions and MIDI messages differ, as they answer with no value at
// all when there is nothing valid to give. The float test changes the preferences the formatter
// reads, so it has to put them back.
TEST(ValueTextForms, ColoursFromComponentsAndNames)
{
    // Components are alpha, red, green and blue. Each is held within 0 to 255, so 300 becomes 255
    // and -5 becomes 0, and an unreadable one is 0. Any count other than four, or an unknown name,
    // gives opaque white. Names ignore case, and a leading t means alpha 128.
    const struct {
        const char* text;
        int a, r, g, b;
    } cases[] = {
        {"(128:255:0:0)", 128, 255, 0, 0}, {"tred", 128, 255, 0, 0},     {"(1:2:3)", 255, 255, 255, 255},
        {"(300:-5:0:0)", 255, 0, 0, 0},    {"Grey", 255, 128, 128, 128}, {"tyellow", 128, 255, 255, 0},
        {"purple", 255, 255, 255, 255},    {"", 255, 255, 255, 255},     {"(1:2:3:4:5)", 255, 255, 255, 255},
        {"(10 : 20:x:40)", 10, 20, 0, 40}, {"BLACK", 255, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Gdiplus::Color colour = ParseColour(c.text);
        EXPECT_EQ(colour.GetValue(), Gdiplus::Color::MakeARGB(static_cast<BYTE>(c.a), static_cast<BYTE>(c.r),
                                                              static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)))
            << c.text;
    }
}

TEST(ValueTextForms, AreasFillFromTheHeightBackwards)
{
    // With fewer than four items the last one is the height and those before it fill x, then y:
    // "1,2" is x 1 and height 2, and three items leave only the width at 0. A fifth item is
    // dropped.
    const struct {
        const char* text;
        float x, y, width, height;
    } cases[] = {
        {"1, 2, 3, 4", 1, 2, 3, 4}, {"5", 0, 0, 0, 5},       {"1,2", 1, 0, 0, 2},       {"  1.5,2,3  ", 1.5f, 2, 0, 3},
        {"", 0, 0, 0, 0},           {"a,b,c,d", 0, 0, 0, 0}, {"1,2,3,4,5", 1, 2, 3, 4},
    };
    for (const auto& c : cases) {
        const RectF area = ParseArea(c.text);
        EXPECT_EQ(area.X, c.x) << c.text;
        EXPECT_EQ(area.Y, c.y) << c.text;
        EXPECT_EQ(area.Width, c.width) << c.text;
        EXPECT_EQ(area.Height, c.height) << c.text;
    }
}

TEST(ValueTextForms, PensFontsAndStringFormats)
{
    const PenForm pen = ParsePen("red,2,dot", 1.0f);
    ASSERT_TRUE(pen.colour);
    EXPECT_EQ(pen.colour->GetValue(), Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    EXPECT_FLOAT_EQ(pen.width, 2.0f);
    EXPECT_EQ(pen.dashStyle, 2);
    const PenForm empty = ParsePen("", 1.0f);
    // No colour is reported rather than a default one, so the caller can tell that the text named
    // none.
    EXPECT_FALSE(empty.colour);
    EXPECT_FLOAT_EQ(empty.width, 0.2f);
    EXPECT_EQ(ParsePen("blue,0.5,dashdotdot", 4.0f).dashStyle, 4);
    // The width is multiplied by the second argument: 0.5 * 4 = 2.
    EXPECT_FLOAT_EQ(ParsePen("blue,0.5,dashdotdot", 4.0f).width, 2.0f);
    // An unknown dash word falls back to 0, a solid line; a number is taken as the style itself.
    EXPECT_EQ(ParsePen("blue,1,wavy", 1.0f).dashStyle, 0);
    EXPECT_EQ(ParsePen("blue,1,3", 1.0f).dashStyle, 3);

    // Words and numbers are equal: bold (1) and italic (2) add up to the 3 of the second text.
    for (const char* text : {"Tahoma,12,bold italic", "Tahoma,12,3"}) {
        const FontForm font = ParseFont(text);
        EXPECT_EQ(font.family, "Tahoma") << text;
        EXPECT_FLOAT_EQ(font.size, 12.0f) << text;
        EXPECT_EQ(font.style, 3) << text;
    }
    // Underline is 4 and strike 8, together 12.
    EXPECT_EQ(ParseFont("Arial,8,underline strike").style, 12);
    const FontForm plain = ParseFont("");
    EXPECT_EQ(plain.family, "Arial");
    EXPECT_FLOAT_EQ(plain.size, 1.0f);

    const StringFormatForm format = ParseStringFormat("vert,cent,bott");
    EXPECT_EQ(format.flags, 2);
    EXPECT_EQ(format.alignment, 1);
    EXPECT_EQ(format.lineAlignment, 2);
    const StringFormatForm words = ParseStringFormat("righttoleft nowrap,far,down");
    // The flag words add up as well: 1 for right to left and 4096 for no wrap.
    EXPECT_EQ(words.flags, 4097);
    EXPECT_EQ(words.alignment, 2);
    EXPECT_EQ(words.lineAlignment, 2);
    EXPECT_EQ(ParseStringFormat("16384,2,1").flags, 16384);
}

TEST(ValueTextForms, ListsKeepEmptyItemsAndBreakAtLines)
{
    // Blanks around the items go, but the empty item between two commas stays, so the later items
    // keep their positions.
    const CStringVector items = SplitList("  1, 2.5,,3 ");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1], "2.5");
    EXPECT_EQ(items[2], "");
    // The carriage return and line feed count as one break; as two they would leave an empty item
    // between "a" and "b".
    const CStringVector lines = SplitList("a\r\nb, c");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    // Blanks alone give no items, not one empty item.
    EXPECT_TRUE(SplitList("   ").empty());
    // Reading stops at the first character that does not fit, and a text without a leading number
    // gives 0.
    EXPECT_EQ(ReadReal(" 2.5x"), 2.5f);
    EXPECT_EQ(ReadReal("x"), 0.0f);
    EXPECT_EQ(ReadInteger(" -7.9"), -7);
    // Too large for an int, so it stops at the upper limit.
    EXPECT_EQ(ReadInteger("99999999999"), 2147483647);
}

TEST(ValueTextForms, ExpressionsAreFormulas)
{
    // An empty value marks a text that is no formula, which differs from a result of 0.
    // Subtraction groups from the left, 10 - 4 - 3 being 3 and not 9, and "2 3" fails as a whole
    // instead of giving 2.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"-7.9", -7.9},
        {"2*-3", -6.0},
        {"1/4", 0.25},
        {" 10 - 4 - 3 ", 3.0},
        {"1e3", 1000.0},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"1+", std::nullopt},
        {"(2", std::nullopt},
        {"2 3", std::nullopt},
        // The whole formula language: functions, constants, powers, modulo.
        {"sqrt(16)+2^3", 12.0},
        {"max(2, 5) % 3", 2.0},
        {"PI", 3.141592653589793},
        {"sqrt(", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = EvaluateExpression(c.text);
        // Must be an ASSERT: past it both sides have a value or neither has, so c.value can be
        // read below.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
        }
    }
}

TEST(ValueTextForms, FloatsShowShortOrExact)
{
    // The preferences are shared by the whole program, so the old ones are kept here and set again
    // at the end for later tests.
    const ModelPreferences saved = GetModelPreferences();
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(1.0f / 3.0f), "0.333333");
    ModelPreferences exact = saved;
    exact.displayExactFloats = true;
    SetModelPreferences(exact);
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    // Exact means as many digits as the float needs to be told apart: 1/3 takes eight, while 0.1
    // is already unique as "0.1".
    EXPECT_EQ(FormatFloat(1.0f / 3.0f), "0.33333334");
    SetModelPreferences(saved);
}

TEST(ValueTextForms, MidiMessages)
{
    // Channels count from 1 to 16. The pitch bend text shows only the second data byte, 64, and
    // leaves out the 11.
    const struct {
        CMidiMessage message;
        const char* text;
    } cases[] = {
        {CMidiMessage(0x90, 1, 60, 100), "NOTEON note=60 vel=100 ch=1"},
        {CMidiMessage(0x80, 16, 60, 0), "NOTEOFF note=60 vel=0 ch=16"},
        {CMidiMessage(0xB0, 2, 7, 127), "CC data1=7 data2=127 ch=2"},
        {CMidiMessage(0xC0, 3, 5, 0), "PROGCHG data1=5 data2=0 ch=3"},
        {CMidiMessage(0xD0, 4, 9, 1), "ATOUCH data1=9 data2=1 ch=4"},
        {CMidiMessage(0xE0, 5, 11, 64), "PBEND bend=64 ch=5"},
    };
    for (const auto& c : cases) {
        const std::optional<CString> text = FormatMidi(c.message);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
    }
    // Status 0xA0 and system exclusive messages have no text form and give an empty optional, not
    // an empty string.
    EXPECT_FALSE(FormatMidi(CMidiMessage(0xA0, 1, 60, 10)));
    EXPECT_FALSE(FormatMidi(CMidiMessage(std::vector<BYTE>{0xF0, 0x7E, 0xF7})));
}

} // namespace

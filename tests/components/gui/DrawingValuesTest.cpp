// The components that make drawing values: colours and their converters,
// colour matrices from text, pens, fonts and string formats from keyword
// texts and back, coordinates, point arrays and single pixels. Expected
// values are worked out by hand from the colour arithmetic and the
// keyword rules.

#include "ValueTestHelpers.h"

#include "components/gui/InstColourMatrices.h"
#include "components/gui/InstDrawingProperties.h"
#include "drawing/DrawText.h"

#include <cstring>

namespace qmtest {
namespace {

// The tests feed makers and converters from value sources and check what comes out. Converters,
// coordinates and point arrays work out their result when an output is read, so those tests mostly
// read without triggering. Matrices, pens, fonts and string formats are built on a trigger and
// kept, so there the trigger has to come after the inputs are set and before the result is read.
// The attribute components are linked behind a maker and turn its product back into numbers and
// keywords, which checks both directions in one pass. Record and LoadRecord do the same for the
// saved form.
constexpr short kColorToInt = 223, kIntToColor = 64, kColorToHsv = 1002, kHsvToColor = 1003;
constexpr short kColorMatrix = 373, kColorMatrixSet = 374;
constexpr short kPen = 214, kFont = 215, kStringFormat = 216, kPenAttributes = 382, kFontAttributes = 381;
constexpr short kFormatAttributes = 383;
constexpr short kGridToPixel = 422, kGridToPixelArea = 423, kPixelToGrid = 424, kPixelToGridArea = 425;
constexpr short kFloatToArea = 54, kGraphToPoints = 242, kGetPixel = 375, kSetPixel = 376;

class DrawingValuesTest : public ValueTest {
protected:
    // Returns the source, so that a caller can change the colour later without linking again.
    CValues* Colour(CInst* to, int input, Gdiplus::ARGB colour)
    {
        CValues* v = Feed(to, input, voColour);
        v->colour = Gdiplus::Color(colour);
        return v;
    }
    Gdiplus::ARGB ColourOf(CInst* c, int output = 0)
    {
        // The output may give a null pointer when there is no colour. That reads as 0 here, the
        // same as a fully transparent black.
        const Gdiplus::Color* colour = c->R2L_GetColor(Id(), static_cast<short>(output));
        return colour ? colour->GetValue() : 0;
    }
};

// ---- Colours ---------------------------------------------------------------------------------

TEST_F(DrawingValuesTest, IntsMakeAColourFromTheirLowBytes)
{
    // The inputs are masked, not clamped: -1 gives 0xFF and 256 (0x100) gives 0x00, where clamping
    // would give 0x00 and 0xFF.
    const struct {
        int a, r, g, b;
        Gdiplus::ARGB colour;
    } cases[] = {
        {300, -1, 256, 7, 0x2CFF0007}, // 300 = 0x12C: the alpha keeps its low byte
        {255, 1, 2, 3, 0xFF010203},
        {0, 0, 0, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        CInst* make = Add(kIntToColor);
        Int(make, 0, c.a);
        Int(make, 1, c.r);
        Int(make, 2, c.g);
        Int(make, 3, c.b);
        EXPECT_EQ(ColourOf(make), c.colour) << c.a << " " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(DrawingValuesTest, AColourComesApartIntoItsBytes)
{
    CInst* split = Add(kColorToInt);
    Colour(split, 0, 0x2CFF0007);
    // Alpha, red, green and blue are outputs 0 to 3. The fifth entry asks for an output the
    // converter does not have and expects 0.
    const int expected[] = {0x2C, 0xFF, 0x00, 0x07, 0};
    for (short i = 0; i < 5; ++i)
        EXPECT_EQ(split->R2L_GetInt(Id(), i), expected[i]) << "output " << i;
    EXPECT_EQ(Add(kColorToInt)->R2L_GetInt(Id(), 1), 0); // no colour
}

TEST_F(DrawingValuesTest, HueSaturationAndValueComeFromAColour)
{
    // Hue is in degrees, saturation and value run from 0 to 255. The value is the largest channel,
    // so 0x804020 gives 0x80 = 128, and the fraction of 191.25 is dropped.
    const struct {
        Gdiplus::ARGB colour;
        int h, s, v;
        const char* text;
    } cases[] = {
        {0xFF00FFFF, 180, 255, 255, "180,255,255"}, // cyan
        {0xFF808080, 0, 0, 128, "0,0,128"},         // grey: no hue, no saturation
        {0xFFFF0000, 0, 255, 255, "0,255,255"},     {0x000000FF, 240, 255, 255, "240,255,255"}, // alpha is ignored
        {0xFF804020, 20, 191, 128, "20,191,128"}, // (64 - 32) / 96 x 60 = 20; 96 / 128 x 255 = 191.25
    };
    for (const auto& c : cases) {
        CInst* hsv = Add(kColorToHsv);
        Colour(hsv, 0, c.colour);
        EXPECT_EQ(hsv->R2L_GetInt(Id(), 1), c.h) << std::hex << c.colour;
        EXPECT_EQ(hsv->R2L_GetInt(Id(), 2), c.s) << std::hex << c.colour;
        EXPECT_EQ(hsv->R2L_GetInt(Id(), 3), c.v) << std::hex << c.colour;
        // Output 0 carries the text and outputs 1 to 3 the numbers. Asking an output for the other
        // kind gives 0 or an empty string.
        EXPECT_EQ(hsv->R2L_GetInt(Id(), 0), 0);
        EXPECT_EQ(hsv->R2L_GetString(Id(), 0), CString(c.text));
        EXPECT_EQ(hsv->R2L_GetString(Id(), 1), CString());
    }
    // Without a colour the text is empty rather than "0,0,0", so it can be told from black.
    CInst* none = Add(kColorToHsv);
    EXPECT_EQ(none->R2L_GetInt(Id(), 3), 0);
    EXPECT_EQ(none->R2L_GetString(Id(), 0), CString());
}

TEST_F(DrawingValuesTest, AColourComesFromHueSaturationAndValue)
{
    // A text with three numbers wins over the integer inputs: in the first row those are all 0 and
    // would give black. In the row with hue 30, green is 255 * 0.5 = 127.5, cut to 127 = 0x7F. The
    // alpha is 0xFF throughout, as hue, saturation and value carry none.
    const struct {
        const char* text;
        int h, s, v; // the integer inputs
        Gdiplus::ARGB colour;
    } cases[] = {
        {"240, 255, 255", 0, 0, 0, 0xFF0000FF},
        {"240,255", 120, 255, 255, 0xFF00FF00}, // two numbers: the integer inputs count
        {"", -120, 255, 255, 0xFF0000FF},       // -120 is 240
        {"", 360, 255, 255, 0xFFFF0000},        // 360 stays 360: red
        {"", 60, 255, 255, 0xFFFFFF00},
        {"", 180, 0, 128, 0xFF808080},  // no saturation: grey of trunc(128 / 255 x 255)
        {"", 30, 255, 255, 0xFFFF7F00}, // green weight 0.5: trunc(127.5)
        {"", 0, 0, 256, 0xFF000000},    // value 256: each channel 256, low byte 0
    };
    for (const auto& c : cases) {
        CInst* make = Add(kHsvToColor);
        Text(make, 0, c.text);
        Int(make, 1, c.h);
        Int(make, 2, c.s);
        Int(make, 3, c.v);
        EXPECT_EQ(ColourOf(make), c.colour) << "'" << c.text << "' " << c.h << " " << c.s << " " << c.v;
    }
}

TEST_F(DrawingValuesTest, ConvertersPassTriggersOnToEveryOutput)
{
    const struct {
        short type;
        int outputs;
    } cases[] = {{kColorToInt, 4}, {kIntToColor, 1}, {kColorToHsv, 4}, {kHsvToColor, 1}};
    for (const auto& c : cases) {
        CInst* converter = Add(c.type);
        std::vector<CViewProbe*> probes;
        for (int i = 0; i < c.outputs; ++i)
            probes.push_back(Watch(converter, i));
        // One trigger on one input has to reach each output exactly once.
        converter->L2R_TriggerId(Id(), 0);
        for (CViewProbe* p : probes)
            EXPECT_EQ(p->triggers, 1) << "type " << c.type;
    }
}

// ---- Colour matrices -------------------------------------------------------------------------

TEST_F(DrawingValuesTest, AColourMatrixIsReadFromTwentyFiveNumbers)
{
    CInst* matrix = Add(kColorMatrix);
    CValues* text = Text(matrix, 1, "");
    CViewProbe* parsed = Watch(matrix, 1);
    // Puts the text into the source, triggers the parse through input 1 and returns the success
    // flag from output 1. The matrix itself is read separately, because a failed parse also leaves
    // its mark on it.
    const auto parse = [&](const char* t) {
        text->text = t;
        matrix->L2R_TriggerId(Id(), 1);
        return matrix->R2L_GetBoolean(Id(), 1);
    };
    // Elements are counted row by row: 7 is row 1, column 2. The diagonal is 0, 6, 12, 18, 24,
    // hence the i % 6 test for the identity.
    const auto element = [&](int i) { return matrix->R2L_GetColorMatrix(Id(), 0)->m[i / 5][i % 5]; };

    EXPECT_TRUE(parse("1,0,0,0,0,\n 0,1,0,0,0,\n0, 0, 1, 0, 0,\n0,0,0,1,0,\n  0,0,0,0,1  "));
    EXPECT_EQ(parsed->triggers, 1);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(element(i), i % 6 == 0 ? 1.0f : 0.0f) << i;

    // Numbers of every accepted shape.
    EXPECT_TRUE(parse("-0.5, .25, 2., 1e-3, +4E2, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,9,"));
    // The text just parsed also ends in a comma after its 25th number, and that is accepted.
    const float shapes[] = {-0.5f, 0.25f, 2.0f, 0.001f, 400.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(element(i), shapes[i]);
    EXPECT_EQ(element(24), 9.0f);

    // 24 numbers: the last element keeps the 9 of the parse before.
    std::string twentyFour;
    for (int i = 0; i < 24; ++i)
        twentyFour += "2,";
    // Numbers are stored as they are read and a failure does not undo them. The result is a mix:
    // 24 new elements and one old one.
    EXPECT_FALSE(parse(twentyFour.c_str()));
    EXPECT_EQ(element(0), 2.0f);
    EXPECT_EQ(element(23), 2.0f);
    EXPECT_EQ(element(24), 9.0f);

    // 26 numbers: the first 25 are taken.
    std::string twentySix;
    for (int i = 0; i < 26; ++i)
        twentySix += std::to_string(i) + ",";
    // Too many numbers count as a failure although the matrix is completely filled. The numbers
    // start at 0, so the 25th one is 24.
    EXPECT_FALSE(parse(twentySix.c_str()));
    EXPECT_EQ(element(24), 24.0f);

    EXPECT_FALSE(parse("1e, 0,0,0,0, 0,1,0,0,0, 0,0,1,0,0, 0,0,0,1,0, 0,0,0,0,1")); // an exponent needs digits
    EXPECT_EQ(element(0), 1.0f);   // stored before the comma was missed
    EXPECT_EQ(element(24), 24.0f); // not reached
    // A blank does not separate numbers; after the 1 a comma is needed.
    EXPECT_FALSE(parse("1 2, 0,0,0,0, 0,1,0,0,0, 0,0,1,0,0, 0,0,0,1,0, 0,0,0,0,1"));
    // Six parses and six triggers: the output fires after a failed parse as well.
    EXPECT_EQ(parsed->triggers, 6);
}

TEST_F(DrawingValuesTest, AColourMatrixElementIsSetOnTheCopyPassingThrough)
{
    CInst* matrix = Add(kColorMatrix);
    Text(matrix, 1, "1,0,0,0,0, 0,1,0,0,0, 0,0,1,0,0, 0,0,0,1,0, 0,0,0,0,1");
    matrix->L2R_TriggerId(Id(), 1);
    // Rows and columns run from 0 to 4. A position outside in either direction leaves the matrix
    // as it came in. The first row changes a diagonal 1 and the second an off-diagonal 0.
    const struct {
        int row, column;
        bool changes;
    } cases[] = {{3, 3, true}, {0, 4, true}, {5, 0, false}, {0, -1, false}, {-1, 2, false}};
    for (const auto& c : cases) {
        CInst* set = Add(kColorMatrixSet);
        Link(matrix, 0, set, 0);
        Int(set, 1, c.row);
        Int(set, 2, c.column);
        // 0.5 occurs nowhere in the identity, so a changed element cannot be mistaken for an old
        // one.
        FeedFloat(set, 3, 0.5f);
        const Gdiplus::ColorMatrix* out = set->R2L_GetColorMatrix(Id(), 0);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < 25; ++i) {
            const bool target = i == c.row * 5 + c.column && c.changes;
            EXPECT_EQ(out->m[i / 5][i % 5], target ? 0.5f : (i % 6 == 0 ? 1.0f : 0.0f)) << c.row << "," << c.column;
        }
        // The maker's own matrix stays the identity.
        EXPECT_EQ(static_cast<CInstColorMatrix*>(matrix)->GetMatrix().m[3][3], 1.0f);
    }
    // With no matrix linked there is nothing to copy, so the result is null rather than an
    // identity.
    EXPECT_EQ(Add(kColorMatrixSet)->R2L_GetColorMatrix(Id(), 0), nullptr);
}

// ---- Pens, fonts and string formats ------------------------------------------------------------

TEST_F(DrawingValuesTest, APenIsMadeFromItsColourWidthAndDashText)
{
    // Widths are in grid units and come out times 8. Anything below 0.2 is raised to that, so 0
    // and -3 both give 0.2 * 8 = 1.6. A dash style is one word in any case or its number, where 4
    // is dash-dot-dot. "dash dot" with a blank is not a known word and falls back to solid, and
    // solid reads back as an empty name.
    const struct {
        float width;
        const char* dash;
        float widthAtEight;
        Gdiplus::DashStyle style;
        const char* name;
    } cases[] = {
        {0, "", 1.6f, Gdiplus::DashStyleSolid, ""},
        {-3, "DashDot", 1.6f, Gdiplus::DashStyleDashDot, "dashdot"},
        {0.5f, "dash dot", 4.0f, Gdiplus::DashStyleSolid, ""},
        {1, "4", 8.0f, Gdiplus::DashStyleDashDotDot, "dashdotdot"},
        {1, "DOT", 8.0f, Gdiplus::DashStyleDot, "dot"},
        {1, "solid", 8.0f, Gdiplus::DashStyleSolid, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dash);
        CInst* pen = Add(kPen);
        Colour(pen, 0, 0x80102030);
        FeedFloat(pen, 1, c.width);
        Text(pen, 2, c.dash);
        CViewProbe* out = Watch(pen, 0);
        // A trigger on the width input builds the pen from all three inputs, not from the width
        // alone.
        pen->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(out->triggers, 1);
        const Gdiplus::Pen* made = pen->R2L_GetPen(Id(), 8.0f, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->GetWidth(), c.widthAtEight);
        EXPECT_EQ(made->GetDashStyle(), c.style);
        Gdiplus::Color colour;
        made->GetColor(&colour);
        EXPECT_EQ(colour.GetValue(), 0x80102030u);

        // The attributes give the width in grid units again, so the 1.6 at a scale of 8 has to
        // read as 0.2.
        CInst* attributes = Add(kPenAttributes);
        Link(pen, 0, attributes, 0);
        EXPECT_FLOAT_EQ(attributes->R2L_GetFloat(Id(), 1), c.widthAtEight / 8);
        EXPECT_EQ(attributes->R2L_GetString(Id(), 2), CString(c.name));
        EXPECT_EQ(ColourOf(attributes, 0), 0x80102030u);
    }
    // With no pen linked the attributes answer with a width of 1 and opaque black.
    CInst* lonely = Add(kPenAttributes);
    EXPECT_FLOAT_EQ(lonely->R2L_GetFloat(Id(), 1), 1.0f);
    EXPECT_EQ(ColourOf(lonely, 0), 0xFF000000u);
}

TEST_F(DrawingValuesTest, FontStylesReadAsNumbersOrWords)
{
    // Style bits are bold 1, italic 2, underline 4 and strike 8, so "BOLD, UNDERLINE" is 1 + 4 = 5
    // and 12 is 4 + 8. Words come back in bit order, which turns "italic bold" into "bold,
    // italic". 16 has no word and comes back as a number, and an unknown word sets nothing.
    const struct {
        const char* text;
        int style;
        const char* words;
    } cases[] = {
        {"BOLD, UNDERLINE", 5, "bold, underline"},
        {"12", 12, "underline, strike"},
        {"16", 16, "16"},
        {"italic bold", 3, "bold, italic"},
        {"", 0, ""},
        {"heavy", 0, ""},
    };
    for (const auto& c : cases) {
        CInst* font = Add(kFont);
        Text(font, 2, c.text);
        font->L2R_TriggerId(Id(), 2);
        EXPECT_EQ(static_cast<CInstFont*>(font)->GetDesc().style, c.style) << c.text;
        CInst* attributes = Add(kFontAttributes);
        Link(font, 0, attributes, 0);
        EXPECT_EQ(attributes->R2L_GetString(Id(), 2), CString(c.words)) << c.text;
        // The size input is not linked, so the font has its default size of 1.
        EXPECT_FLOAT_EQ(attributes->R2L_GetFloat(Id(), 1), 1.0f);
    }
}

TEST_F(DrawingValuesTest, AFontFallsBackThroughItsListToArial)
{
    // The name of a face that is really there comes from the machine itself, so the test does not
    // rely on a particular font. The list must not be empty, as front() would otherwise be
    // undefined.
    const std::vector<CString> installed = GetInstalledFontNames();
    ASSERT_FALSE(installed.empty());
    const CString present = installed.front();
    // The fallback is a comma-separated list tried from left to right: the first row has to step
    // over a missing name to reach the installed one.
    const struct {
        const char* face;
        CString fallback;
        CString chosen;
    } cases[] = {
        {"No Such Face 1", "No Such Face 2, " + present, present},
        {"No Such Face 1", "", "Arial"},
        {"No Such Face 1", "No Such Face 2", "Arial"},
    };
    for (const auto& c : cases) {
        CInst* font = Add(kFont);
        Text(font, 0, c.face);
        FeedFloat(font, 1, 2.5f);
        Text(font, 3, c.fallback);
        font->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(static_cast<CInstFont*>(font)->GetDesc().family, c.chosen) << c.fallback;
        const Gdiplus::Font* made = font->R2L_GetFont(Id(), 8.0f, 0);
        ASSERT_NE(made, nullptr);
        // The size is in grid units like a pen's width: 2.5 * 8 = 20.
        EXPECT_FLOAT_EQ(made->GetSize(), 20.0f);
    }
    CInst* lonely = Add(kFontAttributes);
    EXPECT_EQ(lonely->R2L_GetString(Id(), 0), CString("Arial"));
}

TEST_F(DrawingValuesTest, StringFormatKeywordsSetFlagsAndAlignments)
{
    // Flags combine: vertical 0x2 and nowrap 0x1000 give 0x1002. Alignments are 0, 1 and 2 for
    // near, center and far, and several spellings or the number lead to the same one. Reading back
    // always gives one fixed spelling, so "centre" returns as "center" and "down" as "bottom".
    // Flags without a keyword, such as 4, return as a number.
    const struct {
        const char* flags;
        const char* align;
        const char* line;
        int flagBits, alignment, lineAlignment;
        const char* flagWords;
        const char* alignName;
        const char* lineName;
    } cases[] = {
        {"vertical nowrap", "RiGhT", "bottom", 0x1002, 2, 2, "vertical, nowrap", "right", "bottom"},
        {"", "2", "center", 0, 2, 1, "", "right", "center"},
        {"righttoleft", "centre", "down", 0x1, 1, 2, "righttoleft", "center", "bottom"},
        {"4", "far", "far", 4, 2, 2, "4", "right", "bottom"},
        {"none", "left", "top", 0, 0, 0, "", "left", "top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CInst* format = Add(kStringFormat);
        // Unlike a pen, whose maker is only read after a trigger here, a format maker is checked
        // before one too: it has to give null until then.
        EXPECT_EQ(format->R2L_GetStringFormat(Id(), 0), nullptr); // never triggered
        Text(format, 0, c.flags);
        Text(format, 1, c.align);
        Text(format, 2, c.line);
        format->L2R_TriggerId(Id(), 0);
        const Gdiplus::StringFormat* made = format->R2L_GetStringFormat(Id(), 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetFormatFlags(), c.flagBits);
        EXPECT_EQ(made->GetAlignment(), c.alignment);
        EXPECT_EQ(made->GetLineAlignment(), c.lineAlignment);
        CInst* attributes = Add(kFormatAttributes);
        Link(format, 0, attributes, 0);
        EXPECT_EQ(attributes->R2L_GetString(Id(), 0), CString(c.flagWords));
        EXPECT_EQ(attributes->R2L_GetString(Id(), 1), CString(c.alignName));
        EXPECT_EQ(attributes->R2L_GetString(Id(), 2), CString(c.lineName));
    }
    // With no format linked, the attributes report the near alignments as words but no flag words.
    CInst* lonely = Add(kFormatAttributes);
    EXPECT_EQ(lonely->R2L_GetString(Id(), 1), CString("left"));
    EXPECT_EQ(lonely->R2L_GetString(Id(), 2), CString("top"));
    EXPECT_EQ(lonely->R2L_GetString(Id(), 0), CString());
}

// The records after the property header (open byte 0, link byte 0): a pen's
// width, colour and dash style; a font's face, size and style; a format's
// flags and alignments. Each loads back into the same bytes.
TEST_F(DrawingValuesTest, PenFontAndFormatRecordsRoundTrip)
{
    // After the two header bytes come the width in grid units, the colour and the dash style, four
    // bytes each and low byte first. So the colour 0x11223344 is stored as 44 33 22 11, and dot is
    // style 2.
    CInst* pen = Add(kPen);
    Colour(pen, 0, 0x11223344);
    FeedFloat(pen, 1, 0.5f);
    Text(pen, 2, "dot");
    pen->L2R_TriggerId(Id(), 0);
    // 0.5f is 0x3F000000.
    const std::vector<BYTE> penRecord = {0, 0, 0, 0, 0, 0x3F, 0x44, 0x33, 0x22, 0x11, 2, 0, 0, 0};
    EXPECT_EQ(Record(pen), penRecord);

    CInst* font = Add(kFont);
    Text(font, 2, "bold");
    FeedFloat(font, 1, 2.0f);
    font->L2R_TriggerId(Id(), 0);
    // The face is stored as a length byte of 5 and its letters without a closing zero. Then follow
    // 2.0f, which is 0x40000000, and the style 1 for bold. The face input was not linked, so the
    // default Arial is saved.
    const std::vector<BYTE> fontRecord = {0, 0, 5, 'A', 'r', 'i', 'a', 'l', 0, 0, 0, 0x40, 1, 0, 0, 0};
    EXPECT_EQ(Record(font), fontRecord);

    CInst* format = Add(kStringFormat);
    // 14 bytes are the two header bytes and three 32-bit fields, so a maker without a format
    // writes a record of the same length.
    EXPECT_EQ(Record(format), std::vector<BYTE>(14, 0)); // no format yet: zeros
    Text(format, 0, "nowrap");
    Text(format, 1, "center");
    format->L2R_TriggerId(Id(), 0);
    // Nowrap is 0x1000, stored as 00 10 00 00. The 1 after it is the center alignment, and the
    // line alignment stays 0.
    const std::vector<BYTE> formatRecord = {0, 0, 0x00, 0x10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Record(format), formatRecord);

    for (const auto& [type, record] : std::vector<std::pair<short, std::vector<BYTE>>>{
             {kPen, penRecord}, {kFont, fontRecord}, {kStringFormat, formatRecord}}) {
        CInst* copy = Add(type);
        LoadRecord(copy, record);
        EXPECT_EQ(Record(copy), record) << "type " << type;
        // Cut short: the archive refuses it.
        const std::vector<BYTE> cut(record.begin(), record.end() - 1);
        EXPECT_ANY_THROW(LoadRecord(Add(type), cut)) << "type " << type;
    }
    // A string format loaded from a record is there at once.
    CInst* loaded = Add(kStringFormat);
    LoadRecord(loaded, formatRecord);
    ASSERT_NE(loaded->R2L_GetStringFormat(Id(), 0), nullptr);
    EXPECT_EQ(loaded->R2L_GetStringFormat(Id(), 0)->GetFormatFlags(), 0x1000);
}

// Records of files older than version 159 hold nothing: the makers are
// built from their inputs once loading ends.
TEST_F(DrawingValuesTest, OldRecordsRebuildFromTheInputs)
{
    // The order matters: loading is switched on before the makers are added, the empty records are
    // read, loading is switched off, and only then does InitialiseLoadedComponents build from the
    // inputs. No trigger is sent, so a width of 3 can only come from that last step.
    synth.SetLoading(true);
    CInst* pen = Add(kPen);
    FeedFloat(pen, 1, 3.0f);
    LoadRecord(pen, {}, 158);
    CInst* format = Add(kStringFormat);
    Text(format, 0, "vertical");
    LoadRecord(format, {}, 158);
    synth.SetLoading(false);
    synth.InitialiseLoadedComponents();
    EXPECT_FLOAT_EQ(static_cast<CInstPen*>(pen)->GetDesc().width, 3.0f);
    ASSERT_NE(format->R2L_GetStringFormat(Id(), 0), nullptr);
    EXPECT_EQ(format->R2L_GetStringFormat(Id(), 0)->GetFormatFlags(), 2);
}

// ---- Coordinates, point arrays and pixels -------------------------------------------------------

TEST_F(DrawingValuesTest, GridUnitsAreEightPixels)
{
    CInst* toPixel = Add(kGridToPixel);
    FeedFloat(toPixel, 0, 2.5f);
    EXPECT_FLOAT_EQ(toPixel->R2L_GetFloat(Id(), 0), 20.0f);
    CInst* toGrid = Add(kPixelToGrid);
    FeedFloat(toGrid, 0, 20.0f);
    EXPECT_FLOAT_EQ(toGrid->R2L_GetFloat(Id(), 0), 2.5f);
    // All four numbers of an area are scaled, the size as well as the position.
    CInst* areaToPixel = Add(kGridToPixelArea);
    Feed(areaToPixel, 0, voArea)->area = RectF(1, 2, 3, 4);
    EXPECT_EQ(*areaToPixel->R2L_GetArea(Id(), 0), RectF(8, 16, 24, 32));
    CInst* areaToGrid = Add(kPixelToGridArea);
    Feed(areaToGrid, 0, voArea)->area = RectF(8, 16, 24, 32);
    EXPECT_EQ(*areaToGrid->R2L_GetArea(Id(), 0), RectF(1, 2, 3, 4));
    // With nothing linked the result is an area of zeros, not a null pointer, so it may be
    // dereferenced.
    EXPECT_EQ(*Add(kPixelToGridArea)->R2L_GetArea(Id(), 0), RectF(0, 0, 0, 0));

    // One forward per wave.
    CViewProbe* out = Watch(toPixel, 0);
    // The id is kept to send two triggers in one wave: the second is dropped, and a third under a
    // new id passes, which makes 2.
    const int id = Id();
    toPixel->L2R_TriggerId(id, 0);
    toPixel->L2R_TriggerId(id, 0);
    toPixel->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(out->triggers, 2);

    CInst* area = Add(kFloatToArea);
    const float values[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        FeedFloat(area, i, values[i]);
    EXPECT_EQ(*area->R2L_GetArea(Id(), 0), RectF(1, 2, 3, 4));
    CViewProbe* areaOut = Watch(area, 0);
    // Reuses one id on purpose. The area maker has no check for a repeated wave, in contrast to
    // the converter above.
    area->L2R_TriggerId(id, 0);
    area->L2R_TriggerId(id, 0);
    EXPECT_EQ(areaOut->triggers, 2); // every trigger
}

TEST_F(DrawingValuesTest, PointsPairTheShorterOfTwoArrays)
{
    CInst* points = Add(kGraphToPoints);
    EXPECT_EQ(points->R2L_GetPointArray(Id(), 0), nullptr);
    // Five x values meet three y values below, so the points end at (3, 30) and the x values 4 and
    // 5 are left out. With just one of the two arrays there is no result at all.
    Feed(points, 0, voFloatArray)->values = FloatArray{1, 2, 3, 4, 5};
    EXPECT_EQ(points->R2L_GetPointArray(Id(), 0), nullptr); // no Y yet
    Feed(points, 1, voFloatArray)->values = FloatArray{10, 20, 30};
    const PointArray* pa = points->R2L_GetPointArray(Id(), 0);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa->count, 3);
    EXPECT_EQ(pa->x[2], 3.0f);
    EXPECT_EQ(pa->y[2], 30.0f);
}

TEST_F(DrawingValuesTest, PixelsAreReadAndWrittenInsideTheBitmapOnly)
{
    CValues* source = Values();
    // Valid positions are 0 to 3 across and 0 to 2 down. The marked pixel is the last one in both
    // directions, so a limit that is one too small would miss it.
    source->bitmap = std::make_unique<Gdiplus::Bitmap>(4, 3, Gdiplus::PixelFormat32bppARGB);
    source->bitmap->SetPixel(3, 2, Gdiplus::Color(0xFF123456));
    CInst* get = Add(kGetPixel);
    Link(source, voBitmap, get, 0);
    CValues* x = Int(get, 1, 3);
    CValues* y = Int(get, 2, 2);
    CViewProbe* read = Watch(get, 0);
    get->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(ColourOf(get), 0xFF123456u);
    // One position just past each side: left, right, bottom and top.
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {4, 0}, {0, 3}, {0, -1}};
    for (const auto& o : outside) {
        x->integer = o.x;
        y->integer = o.y;
        get->L2R_TriggerId(Id(), 3);
        // Outside the bitmap the colour goes to opaque black and does not keep the one read
        // before.
        EXPECT_EQ(ColourOf(get), 0xFF000000u) << o.x << ", " << o.y;
    }
    // One read inside and four outside make 5.
    EXPECT_EQ(read->triggers, 5); // fired every time
    get->L2R_TriggerId(Id(), 0);  // only the read input acts
    EXPECT_EQ(read->triggers, 5);

    CInst* lonely = Add(kGetPixel);
    CViewProbe* silent = Watch(lonely, 0);
    // Without a bitmap the read does not fire, whereas a position outside an existing one does.
    lonely->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(silent->triggers, 0);

    // Writes go into the source's own bitmap, not into a copy, so the result is checked there.
    CInst* set = Add(kSetPixel);
    Link(source, voBitmap, set, 0);
    CValues* sx = Int(set, 1, 1);
    CValues* sy = Int(set, 2, 1);
    Colour(set, 3, 0xFF00FF00);
    set->L2R_TriggerId(Id(), 4);
    Gdiplus::Color c;
    source->bitmap->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFF00FF00u);
    for (const auto& o : outside) {
        sx->integer = o.x;
        sy->integer = o.y;
        set->L2R_TriggerId(Id(), 4); // no harm
    }
    // Had outside positions been clamped to the edge, (-1, 0) and (0, -1) would have painted this
    // corner green. It must still be the transparent black of a new bitmap.
    source->bitmap->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0x00000000u);
}

} // namespace
} // namespace qmtest

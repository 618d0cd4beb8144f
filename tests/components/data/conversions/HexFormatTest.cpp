/*
 * Checks the text, hex, binary and integer converters and the number formatter by linking sources
 * to their inputs and pulling the result from output 0. The converter tables pull without sending
 * a trigger first, so a pull alone must be enough to compute a result. Other tests send triggers
 * to see how they are passed on and when a formatted text is computed again. Large inputs cover
 * texts of a megabyte and more.
 */
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/conversions/InstFormatString.h"
#include "components/data/conversions/InstHexConversions.h"

#include <string>

namespace {

using qmtest::AdaptiveFixture;

class HexFormatTest : public AdaptiveFixture {
protected:
    // The component of the id with a text source on input 0.
    CInst* Converter(short typeId, const std::string& text)
    {
        CInst* converter = Add(typeId);
        qmtest::CSource* source = Source(ctString, "text");
        source->s = CString(text);
        Link(source, 0, converter, 0);
        return converter;
    }
    // The length is passed explicitly because a result may contain zero bytes: "zz41" gives a zero
    // followed by A, which a plain C string would cut to nothing.
    std::string Convert(short typeId, const std::string& text)
    {
        const CString result = Converter(typeId, text)->R2L_GetString(Id(), 0);
        return std::string(result.GetString(), static_cast<size_t>(result.GetLength()));
    }
};

TEST_F(HexFormatTest, TextConversions)
{
    // By type id: 592 turns text into hex, 593 hex into text, 1001 hex into binary and 1000 binary
    // into hex. An odd last hex digit is dropped, while binary digits are padded on the left to a
    // whole byte, so "101" gives 05. Digits above 1 still count by their place: eight nines give 9
    // * 255 = 2295, which is 8F7.
    const struct {
        short typeId;
        std::string input;
        std::string output;
    } cases[] = {
        {592, "AB", "4142"},
        {592, "\n", "0A"},
        {592, "\xff", "FF"},
        {592, "", ""},
        {593, "414243", "ABC"},
        {593, "41424", "AB"},
        {593, "41zz43", "AAC"}, // a pair that does not scan repeats the byte before
        {593, "zz41", std::string("\0A", 2)},
        {1001, "A5", "10100101"},
        {1001, "0F10", "0000111100010000"},
        {1001, "zz1", "00000000"},
        {1000, "11110000", "F0"},
        {1000, "1", "01"},
        {1000, "101", "05"},
        {1000, "111111111", "01FF"},
        {1000, "", ""},
        {1000, "99999999", "8F7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.typeId, c.input), c.output) << c.typeId << " " << c.input;

    // The number keeps its low 32 bits, so FFFFFFFF reads as -1 and 123456789ABC as 56789ABC.
    // Leading blanks, a sign and 0x are accepted, and text without digits gives 0.
    const struct {
        const char* input;
        int value;
    } ints[] = {{"ff", 255},
                {"0x10", 16},
                {"xyz", 0},
                {"FFFFFFFF", -1},
                {"  -0x1f", -31},
                {"0x", 0},
                {"123456789ABC", 0x56789ABC}};
    for (const auto& c : ints)
        EXPECT_EQ(Converter(511, c.input)->R2L_GetInt(Id(), 0), c.value) << c.input;
}

TEST_F(HexFormatTest, ConvertersPassATriggerOnOncePerWave)
{
    CInst* converter = Converter(592, "A");
    qmtest::CSink* sink = Sink(converter);
    // The two triggers with the same id count as one wave and pass once; the fresh id passes
    // again, which makes two.
    const int id = Id();
    converter->L2R_TriggerId(id, 0);
    converter->L2R_TriggerId(id, 0);
    converter->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(sink->triggers.size(), 2u);
}

TEST_F(HexFormatTest, MegabyteTextsConvertInLinearTime)
{
    const std::string digits(1 << 20, '1');
    // Four binary digits make one hex digit, so 2^20 ones become 2^18 F's. The round trip below
    // passes through a text of 2^21 hex digits.
    EXPECT_EQ(Convert(1000, digits), std::string(1 << 18, 'F'));
    EXPECT_EQ(Convert(593, Convert(592, digits)), digits);
}

TEST_F(HexFormatTest, FormatsTheLinkedNumber)
{
    // The conversion letter decides how the number is used, not the source's type: -7.9 under %x
    // is cut to -7 and printed as fffffff9, and an integer 42 under %.1f prints 42.0. A number too
    // large for %d is held at 2147483647. A doubled percent sign is plain text and does not count
    // as a conversion.
    const struct {
        int sourceType;
        float value;
        const char* format;
        const char* text;
    } cases[] = {
        {ctFloat, 3.14159f, "%.2f", "3.14"},
        {ctInt, 42.0f, "%d", "42"},
        {ctFloat, 2.5f, "%05.1f", "002.5"},
        {ctFloat, 2.5f, "value %g Hz, 100%%", "value 2.5 Hz, 100%"},
        {ctFloat, -7.9f, "%x", "fffffff9"},
        {ctInt, 42.0f, "%.1f", "42.0"},
        {ctFloat, 65.0f, "%c", "A"},
        {ctFloat, 1.0f, "plain", "plain"},
        {ctFloat, 1e30f, "%d", "2147483647"},
        // Refused: strings, stores, two conversions, arguments from the list,
        // length modifiers, huge fields, an unfinished conversion.
        {ctFloat, 1.0f, "%s", ""},
        {ctFloat, 1.0f, "%n", ""},
        {ctFloat, 1.0f, "%d%s", ""},
        {ctFloat, 1.0f, "%f %f", ""},
        {ctFloat, 1.0f, "%*d", ""},
        {ctFloat, 1.0f, "%.*f", ""},
        {ctFloat, 1.0f, "%1$d", ""},
        {ctFloat, 1.0f, "%lld", ""},
        {ctFloat, 1.0f, "%p", ""},
        {ctFloat, 1.0f, "%999999999d", ""},
        {ctFloat, 1.0f, "%.99999f", ""},
        {ctFloat, 1.0f, "100%", ""},
    };
    for (const auto& c : cases) {
        // Each row needs its own component, because a formatted text is kept until a trigger
        // arrives and would be returned for the next row too.
        auto* component = Add<CInstFormatString>(CInstFormatString::kTypeId);
        qmtest::CSource* value = Source(c.sourceType, "value");
        value->f = c.value;
        value->i = static_cast<int>(c.value);
        qmtest::CSource* format = Source(ctString, "format");
        format->s = c.format;
        Link(value, 0, component, 0);
        Link(format, 0, component, 1);
        EXPECT_EQ(component->R2L_GetString(Id(), 0), c.text) << c.format;
    }
    // The explicit length of 5 keeps the part after the zero byte. A formatter that stopped at the
    // zero would see only %d and return 1.
    EXPECT_EQ(CInstFormatString::FormatNumber(CString("%d\0%s", 5), 1.0f), "");
    const std::string longFormat = std::string(1 << 20, 'x') + "%.3f";
    // The %.3f turns 1 into "1.000", which accounts for the five characters beyond the x's.
    EXPECT_EQ(CInstFormatString::FormatNumber(CString(longFormat), 1.0f).GetLength(), (1 << 20) + 5);
}

TEST_F(HexFormatTest, FormatIsCachedUntilTheNextTrigger)
{
    auto* component = Add<CInstFormatString>(CInstFormatString::kTypeId);
    qmtest::CSource* format = Source(ctString, "format");
    format->s = "%.1f";
    Link(format, 0, component, 1);
    // This empty result is not kept: once a value is linked, the next pull gives 1.0 without a
    // trigger.
    EXPECT_EQ(component->R2L_GetString(Id(), 0), ""); // no value linked
    qmtest::CSource* value = Source(ctFloat, "value");
    value->f = 1.0f;
    Link(value, 0, component, 0);
    qmtest::CSink* sink = Sink(component);
    EXPECT_EQ(component->R2L_GetString(Id(), 0), "1.0");
    value->f = 2.0f;
    // Changing the source does not reach the component by itself; the old text stays until the
    // trigger below makes the next pull format again.
    EXPECT_EQ(component->R2L_GetString(Id(), 0), "1.0");
    const int id = Id();
    component->L2R_TriggerId(id, 0);
    EXPECT_EQ(component->R2L_GetString(Id(), 0), "2.0");
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_EQ(sink->triggers[0].first, id);
}

} // namespace

/*
 * Converts between values and the comma-separated texts users type. The list forms (pen, font,
 * string format) are cut by SplitList, and each field present replaces a default, so a short text
 * still gives a complete result. Numbers go through ReadReal and ReadInteger, which yield 0 for
 * words; the style and alignment fields use that 0 as the cue to look for keywords. Malformed
 * input gives a default or an empty optional.
 */
#include "components/data/ports/ValueTextForms.h"

#include "components/data/evaluation/MathEvaluator.h"
#include "model/ModelPreferences.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ValueText {

namespace {

// The text before the next comma, taken off the text; empty (and the text
// kept) when there is none.
CString TakeField(CString& text)
{
    const int comma = text.Find(',');
    if (comma < 0)
        return CString();
    CString field = text.Left(comma);
    text = text.Mid(comma + 1);
    return field;
}

bool Contains(const CString& text, LPCSTR word)
{
    return text.Find(word) >= 0;
}

BYTE ClampByte(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

struct NamedColour {
    const char* name;
    BYTE a, r, g, b;
};

// Names are in capitals because ParseColour compares them with upper-cased text. Those with a
// leading T have the same colour at alpha 128.
constexpr NamedColour kNamedColours[] = {
    {"BLACK", 255, 0, 0, 0},        {"TBLACK", 128, 0, 0, 0},      {"WHITE", 255, 255, 255, 255},
    {"TWHITE", 128, 255, 255, 255}, {"RED", 255, 255, 0, 0},       {"TRED", 128, 255, 0, 0},
    {"GREEN", 255, 0, 255, 0},      {"TGREEN", 128, 0, 255, 0},    {"BLUE", 255, 0, 0, 255},
    {"TBLUE", 128, 0, 0, 255},      {"YELLOW", 255, 255, 255, 0},  {"TYELLOW", 128, 255, 255, 0},
    {"GREY", 255, 128, 128, 128},   {"TGREY", 128, 128, 128, 128},
};

const Gdiplus::Color kOpaqueWhite(255, 255, 255, 255);

} // namespace

CString FormatFloat(float value)
{
    CString text;
    // The exact form matters from seven digits on: 1234567 shows as 1.23457e+06 with "%g" but as
    // 1234567 with "%.8g".
    text.Format(GetModelPreferences().displayExactFloats ? "%.8g" : "%g", static_cast<double>(value));
    return text;
}

CString FormatBoolean(bool value)
{
    return value ? "True" : "False";
}

float ReadReal(const CString& text)
{
    // Reading stops at the first character that does not belong to a number, so "3.5px" gives 3.5.
    return static_cast<float>(std::strtod(text.GetString(), nullptr));
}

int ReadInteger(const CString& text)
{
    errno = 0;
    const long value = std::strtol(text.GetString(), nullptr, 10);
    // Where long has 64 bits, strtol can return values an int cannot hold; the clamp makes
    // 3000000000 into 2147483647 instead of letting the cast wrap it.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::optional<double> EvaluateExpression(const CString& text)
{
    MathEvaluator::Expression expression(false);
    double value = 0.0;
    if (!expression.Parse(text.GetString()) || !expression.Evaluate(value, false))
        return std::nullopt;
    return value;
}

CStringVector SplitList(const CString& text)
{
    CStringVector items;
    SplitString(text, items, ",", true, true);
    return items;
}

RectF ParseArea(const CString& text)
{
    // Each TakeField call removes one field, but leaves the text alone when no comma is left. So
    // "1,2,3" gives x 1 and y 2, the width finds no comma and becomes 0, and the remaining "3" is
    // the height.
    CString rest = text;
    rest.Trim();
    const float x = ReadReal(TakeField(rest));
    const float y = ReadReal(TakeField(rest));
    const float width = ReadReal(TakeField(rest));
    return RectF(x, y, width, ReadReal(rest));
}

Gdiplus::Color ParseColour(const CString& text)
{
    CString upper = text;
    upper.MakeUpper();
    // The bracket must be the very first character, as nothing is trimmed here. Alpha comes first
    // and each part is clamped: "(255:300:-5:0)" becomes 255, 255, 0, 0. An empty part reads as 0,
    // but any count other than four gives opaque white.
    if (upper.Left(1) == "(") {
        upper.Remove('(');
        upper.Remove(')');
        CStringVector parts;
        for (CString rest = upper;;) {
            const int colon = rest.Find(':');
            parts.push_back(colon < 0 ? rest : rest.Left(colon));
            if (colon < 0)
                break;
            rest = rest.Mid(colon + 1);
        }
        if (parts.size() != 4)
            return kOpaqueWhite;
        return Gdiplus::Color(ClampByte(ReadInteger(parts[0])), ClampByte(ReadInteger(parts[1])),
                              ClampByte(ReadInteger(parts[2])), ClampByte(ReadInteger(parts[3])));
    }
    for (const NamedColour& named : kNamedColours)
        if (upper == named.name)
            return Gdiplus::Color(named.a, named.r, named.g, named.b);
    return kOpaqueWhite;
}

PenForm ParsePen(const CString& text, float scale)
{
    // Without a width field the pen is 0.2 wide before scaling, and solid. A width field that is
    // present but empty reads as 0 and replaces that default.
    PenForm pen{std::nullopt, scale * 0.2f, 0};
    const CStringVector items = SplitList(text);
    if (items.empty())
        return pen;
    pen.colour = ParseColour(items[0]);
    if (items.size() > 1)
        pen.width = ReadReal(items[1]) * scale;
    if (items.size() > 2) {
        CString dash = items[2];
        dash.MakeUpper();
        static const char* const kDashes[][2] = {{"1", "DASH"}, {"2", "DOT"}, {"3", "DASHDOT"}, {"4", "DASHDOTDOT"}};
        // The index plus one is the GDI+ dash style: "dashdot" matches entry 2 and gives 3.
        // Unknown text leaves 0, a solid line.
        for (int style = 0; style < 4; ++style)
            if (dash == kDashes[style][0] || dash == kDashes[style][1])
                pen.dashStyle = style + 1;
    }
    return pen;
}

FontForm ParseFont(const CString& text)
{
    FontForm font;
    const CStringVector items = SplitList(text);
    if (items.empty())
        return font;
    font.family = items[0];
    if (items.size() > 1)
        font.size = ReadReal(items[1]);
    if (items.size() > 2) {
        font.style = ReadInteger(items[2]);
        // A zero means either a typed 0 or words, and only then are keywords searched. The values
        // are separate GDI+ style bits, so adding them combines them: "bold italic" gives 1 + 2 =
        // 3.
        if (font.style == 0) {
            CString words = items[2];
            words.MakeUpper();
            if (Contains(words, "BOLD"))
                font.style = 1;
            if (Contains(words, "ITALIC"))
                font.style += 2;
            if (Contains(words, "UNDERLINE"))
                font.style += 4;
            if (Contains(words, "STRIKE"))
                font.style += 8;
        }
    }
    return font;
}

StringFormatForm ParseStringFormat(const CString& text)
{
    StringFormatForm format;
    const CStringVector items = SplitList(text);
    auto upper = [&](std::size_t i) {
        CString item = items[i];
        return item.MakeUpper();
    };
    if (!items.empty()) {
        // A nonzero number is taken as the GDI+ flags as it stands. Otherwise keywords add their
        // bits, so "vertical nowrap" gives 2 + 4096 = 4098.
        format.flags = ReadInteger(items[0]);
        if (format.flags == 0) {
            const CString words = upper(0);
            format.flags = (Contains(words, "RIGHTTO") ? 1 : 0) + (Contains(words, "VERT") ? 2 : 0)
                           + (Contains(words, "NOWRAP") ? 4096 : 0);
        }
    }
    if (items.size() > 1) {
        format.alignment = ReadInteger(items[1]);
        if (format.alignment == 0) {
            const CString words = upper(1);
            // Values follow Gdiplus::StringAlignment: 0 near, 1 centre, 2 far. Centre is tested
            // first and wins if several words occur; text with no known word stays near.
            format.alignment = Contains(words, "CENT")                                ? 1
                               : (Contains(words, "RIGHT") || Contains(words, "FAR")) ? 2
                                                                                      : 0;
        }
    }
    if (items.size() > 2) {
        format.lineAlignment = ReadInteger(items[2]);
        if (format.lineAlignment == 0) {
            const CString words = upper(2);
            format.lineAlignment = Contains(words, "CENT")                                                          ? 1
                                   : (Contains(words, "BOTT") || Contains(words, "DOWN") || Contains(words, "FAR")) ? 2
                                                                                                                    : 0;
        }
    }
    return format;
}

std::optional<CString> FormatMidi(const CMidiMessage& message)
{
    // The mask drops the low four bits, so 0x93 is handled as a note-on; the channel shown comes
    // from the message's own field. A note-on with velocity 0 is still shown as NOTEON.
    const int status = message.m_status & 0xF0;
    const int d1 = message.m_data1, d2 = message.m_data2, ch = message.m_channel;
    CString text;
    switch (status) {
    case 0x80: text.Format("NOTEOFF note=%d vel=%d ch=%d", d1, d2, ch); break;
    case 0x90: text.Format("NOTEON note=%d vel=%d ch=%d", d1, d2, ch); break;
    case 0xB0: text.Format("CC data1=%d data2=%d ch=%d", d1, d2, ch); break;
    case 0xC0: text.Format("PROGCHG data1=%d data2=%d ch=%d", d1, d2, ch); break;
    case 0xD0: text.Format("ATOUCH data1=%d data2=%d ch=%d", d1, d2, ch); break;
    // Only the second data byte is shown, the upper seven bits of the bend value.
    case 0xE0: text.Format("PBEND bend=%d ch=%d", d2, ch); break;
    default: return std::nullopt;
    }
    return text;
}

} // namespace ValueText

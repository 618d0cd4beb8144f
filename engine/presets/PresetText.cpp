/*
 * Turns floats and texts into table fields and reads them back through a cursor that moves forward
 * over one string. The Take methods first skip leading blanks, then consume what they recognise,
 * leaving the tab or line break that ended it for the next call. Number tokens are cut out by
 * character set first and converted afterwards, so a malformed number is consumed as a whole run.
 */
#include "engine/presets/PresetText.h"

#include "engine/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kBlanks = " \t";
constexpr const char* kWhiteSpace = " \t\r\n";
constexpr const char* kFloatCharacters = "0123456789-+eE.";
constexpr const char* kIntCharacters = "0123456789-+";
constexpr const char* kFieldEnds = "\t\r\n";
constexpr const char* kLineBreaks = "\r\n";
constexpr int kFloatDecimals = 6;

bool IsOneOf(char c, const char* set)
{
    // strchr also finds the terminating zero of set, so without the first test a zero byte would
    // belong to every set.
    return c != 0 && std::strchr(set, c) != nullptr;
}

// The number at the front of run as the C library's decimal conversion
// reads it (a leading '+' allowed, nothing readable gives 0), without its
// locale.
template <class T>
T ConvertRun(const std::string& run)
{
    const char* first = run.data();
    const char* last = run.data() + run.size();
    // from_chars does not accept a leading '+'.
    if (first != last && *first == '+')
        ++first;
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        const bool negative = first != last && *first == '-';
        if constexpr (std::is_floating_point_v<T>)
            return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        else
            return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }
    // Conversion stops at the first character that does not fit: "1-2" gives 1, and a lone "-"
    // gives 0.
    return error == std::errc{} ? value : T{};
}

} // namespace

CString FormatPresetFloat(float value)
{
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, kFloatDecimals);
    if (error != std::errc{})
        return std::isnan(value) ? CString("nan") : CString(value < 0 ? "-inf" : "inf");
    // to_chars writes no terminating zero, so the length is passed along.
    return CString(text, static_cast<int>(end - text));
}

CString EscapePresetText(const CString& text)
{
    CString escaped = text;
    EscapeControlChars(escaped);
    return escaped;
}

void CPresetTextReader::SkipBlanks()
{
    while (!AtEnd() && IsOneOf(m_text[m_position], kBlanks))
        ++m_position;
}

void CPresetTextReader::SkipWhiteSpace()
{
    while (!AtEnd() && IsOneOf(m_text[m_position], kWhiteSpace))
        ++m_position;
}

void CPresetTextReader::SkipRestOfLine()
{
    while (!AtEnd() && !IsOneOf(m_text[m_position], kLineBreaks))
        ++m_position;
}

bool CPresetTextReader::TakeKeyword(const char* keyword)
{
    SkipWhiteSpace();
    const std::size_t length = std::strlen(keyword);
    // The unsigned subtraction cannot wrap, because m_position never passes the end of the text.
    if (Length() - m_position < length)
        return false;
    const CString candidate(m_text.substr(m_position, length));
    if (candidate.CompareNoCase(CString(keyword)) != 0)
        return false;
    // Only a match moves past the keyword, so after a failure another keyword can be tried at the
    // same place.
    m_position += length;
    return true;
}

bool CPresetTextReader::TakeChar(char c)
{
    SkipBlanks();
    if (AtEnd() || m_text[m_position] != c)
        return false;
    ++m_position;
    return true;
}

std::string CPresetTextReader::TakeRun(const char* set)
{
    SkipBlanks();
    const std::size_t start = m_position;
    while (!AtEnd() && IsOneOf(m_text[m_position], set))
        ++m_position;
    return m_text.substr(start, m_position - start);
}

float CPresetTextReader::TakeFloat(float fallback)
{
    const std::string run = TakeRun(kFloatCharacters);
    // The fallback covers only a missing number, as at the end of a short row; an unreadable run
    // gives 0.
    return run.empty() ? fallback : ConvertRun<float>(run);
}

std::optional<int> CPresetTextReader::TakeInt()
{
    const std::string run = TakeRun(kIntCharacters);
    if (run.empty())
        return std::nullopt;
    return ConvertRun<int>(run);
}

CString CPresetTextReader::TakeField(const CString& fallback)
{
    SkipBlanks();
    const std::size_t start = m_position;
    while (!AtEnd() && !IsOneOf(m_text[m_position], kFieldEnds))
        ++m_position;
    if (m_position == start)
        return fallback;
    CString field(m_text.substr(start, m_position - start));
    // Unescaping comes after the cut, so an escaped tab stays inside its field.
    UnescapeControlChars(field);
    return field;
}

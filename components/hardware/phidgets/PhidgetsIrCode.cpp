/*
 * Converts a learned infrared code to one line of comma-separated text and back. IrLearnedText
 * writes the fields in a fixed order, and ParseIrLearnedText reads them by position in the same
 * order, so a change to one needs the same change in the other. The repeat list varies in length,
 * which is why its end is marked and the fields after it are counted from there.
 */
#include "components/hardware/phidgets/PhidgetsIrCode.h"

#include "engine/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

int LeadingInt(const CString& text)
{
    // Reads up to the first character that is not part of a number; a field without a number
    // counts as 0 and is not rejected.
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

} // namespace

CString IrCodeHex(const unsigned char* data, int length)
{
    // Two digits per byte, 10 giving "0a", let the parser read the text back in pairs.
    CString hex;
    for (int i = 0; i < length; ++i)
        hex += FormatString("%02x", data[i]);
    return hex;
}

CString IrLearnedText(const unsigned char* data, int length, const PhidgetIrCodeInfo& info)
{
    CString text = IrCodeHex(data, length) + ",";
    text +=
        FormatString("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", info.bitCount, info.encoding, info.length, info.gap,
                     info.trail, info.header[0], info.header[1], info.one[0], info.one[1], info.zero[0], info.zero[1]);
    // Repeat values 5, 9, 0 are written as ",5,9,|".
    for (int value : info.repeat) {
        if (value == 0) {
            text += ",|";
            break;
        }
        text += FormatString(",%d", value);
    }
    // The mask is text up to its first zero byte, and never longer than its field.
    const auto* mask = reinterpret_cast<const char*>(info.toggleMask);
    const std::string toggle(mask, strnlen(mask, sizeof info.toggleMask));
    text += FormatString(",%d,%s,%d,%d", info.minRepeat, toggle.c_str(), info.carrierFrequency, info.dutyCycle);
    return text;
}

bool ParseIrLearnedText(CString text, std::vector<unsigned char>& data, PhidgetIrCodeInfo& info)
{
    // Must come before the plain line break: "1,\r\n2" would otherwise become "1,,2", with an
    // extra empty field.
    text.Replace(",\r\n", ",");
    text.Replace("\r\n", ",");
    text.Trim();
    const int comma = text.Find(',');
    if (comma < 0)
        return false;
    const CString hex = text.Left(comma);
    CStringVector parts;
    SplitString(text.Mid(comma + 1), parts, ",", false, true);
    // The shortest form has 11 fixed fields, the "|" of an empty repeat list and 4 closing fields.
    if (parts.size() < 16)
        return false;
    info = PhidgetIrCodeInfo{};
    int* const fields[] = {&info.bitCount,  &info.encoding, &info.length, &info.gap,     &info.trail,  &info.header[0],
                           &info.header[1], &info.one[0],   &info.one[1], &info.zero[0], &info.zero[1]};
    std::size_t at = 0;
    for (int* field : fields)
        *field = LeadingInt(parts[at++]);
    for (int& repeat : info.repeat) {
        if (at >= parts.size())
            return false;
        if (parts[at] == "|") {
            ++at;
            break;
        }
        repeat = LeadingInt(parts[at++]);
    }
    // A long repeat list may have used up the fields that the minimum above counted on.
    if (at + 4 > parts.size())
        return false;
    info.minRepeat = LeadingInt(parts[at++]);
    const CString& toggle = parts[at++];
    // A mask shorter than its field is followed by the zeros set above, where IrLearnedText stops
    // reading.
    std::memcpy(info.toggleMask, toggle.GetString(),
                std::min<std::size_t>(sizeof info.toggleMask, static_cast<std::size_t>(toggle.GetLength())));
    info.carrierFrequency = LeadingInt(parts[at++]);
    info.dutyCycle = LeadingInt(parts[at++]);

    // Reached after the last failure, so a rejected text leaves data as it was, though info may
    // already be changed.
    data.clear();
    for (int i = 0; i + 1 < hex.GetLength() && static_cast<int>(data.size()) < kIrMaxCodeBytes; i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        // "4f" gives 79; a bad second digit leaves the first alone, so "4g" gives 4, and a bad
        // first digit gives 0. An unpaired last digit is dropped.
        data.push_back(static_cast<unsigned char>(high < 0 ? 0 : low < 0 ? high : high * 16 + low));
    }
    return true;
}

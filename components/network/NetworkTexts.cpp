/*
 * Turns the text of the network components into bytes to send, trims received text and words the
 * transfer log lines. BytesToSend goes through HexTextToBytes in hex mode, and no function keeps
 * state between calls.
 */
#include "components/network/NetworkTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::vector<unsigned char> HexTextToBytes(const CString& text)
{
    // An odd last character is dropped: "41zz5" gives two bytes, 0x41 and, as "zz" is no number,
    // 0x41 again.
    const int count = text.GetLength() / 2;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    unsigned char previous = 0;
    const char* p = text.GetString();
    for (int i = 0; i < count; ++i) {
        const char pair[3] = {p[2 * i], p[2 * i + 1], 0};
        unsigned value = 0;
        // "%X" reads one or two digits and stops at the first other character.
        if (std::isxdigit(static_cast<unsigned char>(pair[0])) && std::sscanf(pair, "%X", &value) == 1)
            previous = static_cast<unsigned char>(value);
        bytes[static_cast<std::size_t>(i)] = previous;
    }
    return bytes;
}

std::vector<unsigned char> BytesToSend(const CString& text, bool hex)
{
    std::vector<unsigned char> bytes;
    if (hex) {
        bytes = HexTextToBytes(text);
    } else {
        const auto* p = reinterpret_cast<const unsigned char*>(text.GetString());
        bytes.assign(p, p + text.GetLength());
    }
    // The limit applies after conversion, so in hex mode up to 524286 characters count.
    bytes.resize(std::min<std::size_t>(bytes.size(), kMaxSendBytes));
    return bytes;
}

int ByteCountOf(const CString& text, bool hex)
{
    return hex ? text.GetLength() / 2 : text.GetLength();
}

CString CutAtZero(const CString& text, bool hex)
{
    // Building from the bare pointer ends the copy at the first zero byte.
    return hex ? text : CString(text.GetString());
}

CString TransferLogText(const char* verb, int count, const CString& text)
{
    CString line;
    line.Format("%s %d bytes : \"", verb, count);
    // Appended, because %s would stop at a zero byte in the text.
    line += text;
    line += "\"";
    return line;
}

/*
 * Turns a number into text through a format that itself arrives as text, handing snprintf only
 * what a small parser has accepted. FormatNumber lets CheckFormat classify the format, and Printed
 * then runs it with a double or a truncated int to match. The component keeps the result in
 * m_cached under m_mutex: a trigger empties it, refills it through R2L_GetString and then fires
 * the output, while a pull computes only when the cache is empty.
 */
#include "components/data/conversions/InstFormatString.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/Link.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

enum class Conversion { none, integer, floating, invalid };

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits into a field size; false past the limit.
bool ReadField(const char*& p)
{
    int value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value cannot pass 5009 or overflow, however long the run of
        // digits; no digits at all are accepted too.
        if (value > CInstFormatString::kMaxField)
            return false;
    }
    return true;
}

// The one conversion of the format, checked from end to end.
Conversion CheckFormat(const char* format)
{
    // In "%5.2f kg" the width 5 and the precision 2 are read and f makes it floating; "100%%"
    // holds no conversion and stays none; "%d %d" turns invalid at the second one.
    Conversion found = Conversion::none;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0'", *p))
            ++p;
        if (!ReadField(p))
            return Conversion::invalid;
        if (*p == '.') {
            ++p;
            if (!ReadField(p))
                return Conversion::invalid;
        }
        Conversion kind = Conversion::invalid;
        // strchr also finds the terminating NUL, so without the test of *p a format that ends in %
        // would pass as an integer conversion.
        if (*p && std::strchr("diouxXc", *p))
            kind = Conversion::integer;
        else if (*p && std::strchr("fFeEgGaA", *p))
            kind = Conversion::floating;
        if (kind == Conversion::invalid || found != Conversion::none)
            return Conversion::invalid;
        found = kind;
    }
    return found;
}

int Truncated(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float 2147483647 rounds to 2147483648, so >= catches the first value the cast could not
    // hold; within the range 3.9 gives 3 and -3.9 gives -3.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

template <class T>
CString Printed(const char* format, T argument)
{
    // The format was checked: it asks for exactly the one argument passed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(nullptr, 0, format, argument);
    if (length < 0)
        return CString();
    // The first call only measured; the extra byte takes the NUL that snprintf writes, and the
    // returned text leaves it out.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, argument);
#pragma GCC diagnostic pop
    return CString(buffer.data(), length);
}

} // namespace

CString CInstFormatString::FormatNumber(const CString& format, float value)
{
    // A NUL inside the text would hide what follows it from the check.
    if (std::strlen(format.GetString()) != static_cast<size_t>(format.GetLength()))
        return CString();
    switch (CheckFormat(format.GetString())) {
    case Conversion::floating: return Printed(format.GetString(), static_cast<double>(value));
    case Conversion::integer:
    // Without a conversion the argument goes unused, which printf allows.
    case Conversion::none: return Printed(format.GetString(), Truncated(value));
    case Conversion::invalid: break;
    }
    return CString();
}

CString CInstFormatString::R2L_GetString(int id, short /*index*/)
{
    CSingleLock lock(&m_mutex, TRUE);
    // Empty also means not yet computed, so a format that gives the empty text is evaluated again
    // at each pull.
    if (m_cached.IsEmpty()) {
        CConnectorIn* formatInput = GetInput(1);
        CConnectorIn* valueInput = GetInput(0);
        const CString format = formatInput ? formatInput->GetString(id) : CString();
        if (valueInput && valueInput->HasLinks())
            m_cached = FormatNumber(format, valueInput->GetFloat(id));
    }
    return m_cached;
}

void CInstFormatString::L2R_TriggerId(int id, short /*index*/)
{
    {
        // The lock ends with this block; R2L_GetString takes it again for itself, and the output
        // fires after both are released.
        CSingleLock lock(&m_mutex, TRUE);
        m_cached = CString();
    }
    R2L_GetString(id, 0);
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstFormatString, CreateComponentOf<CInstFormatString>);

/*
 * Answers a text pull by testing one value against a list of candidates and returning the result
 * at the position of the first match. The first input names the kind of comparison (whole numbers,
 * reals or, for other names, raw text), and the candidates are converted to that kind one at a
 * time as the search goes on. Nothing is cached: each pull reads the inputs again. Triggers merely
 * tell the output that a new answer can be pulled.
 */
#include "components/data/selection/InstIfThenElse.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunTimeId.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

enum class Operator { equal, less, lessOrEqual, greaterOrEqual, greater };

struct OperatorRow {
    const char* text;
    Operator op;
};

// Every other text, the empty one included, means equality.
constexpr OperatorRow kOperators[] = {
    {"<", Operator::less},
    {"<=", Operator::lessOrEqual},
    {">=", Operator::greaterOrEqual},
    {">", Operator::greater},
};

Operator OperatorOf(const CString& text)
{
    for (const OperatorRow& row : kOperators)
        if (text == row.text)
            return row.op;
    return Operator::equal;
}

// The value stands on the left: with "<", a value of 3 matches a candidate of 5. Equality leaves
// the switch and is handled by the last return.
template <class T>
bool Holds(const T& value, Operator op, const T& candidate)
{
    switch (op) {
    case Operator::less: return value < candidate;
    case Operator::lessOrEqual: return value <= candidate;
    case Operator::greaterOrEqual: return value >= candidate;
    case Operator::greater: return value > candidate;
    case Operator::equal: break;
    }
    return value == candidate;
}

const char* SkipBlanks(const char* p)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed; the
    // terminating zero ends the loop.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return p;
}

// Integer reading: blanks, a sign and digits; values past the range saturate;
// a text without digits reads 0.
int ReadInt(const CString& text)
{
    // Reading into a wider type lets the clamps below see the excess: "99999999999" gives
    // 2147483647. Reading stops at the first non-digit, so "12abc" gives 12.
    const long long value = std::strtoll(SkipBlanks(text.GetString()), nullptr, 10);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Real reading, independent of the process locale; 0 when nothing reads.
double ReadDouble(const CString& text)
{
    const char* p = SkipBlanks(text.GetString());
    // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (*p == '+')
        ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, p + std::char_traits<char>::length(p), value);
    // A number outside the range of double also reports an error and reads 0; trailing text does
    // not, so "1.5x" gives 1.5.
    return result.ec == std::errc() ? value : 0.0;
}

// Texts compare byte by byte, as unsigned bytes.
std::string Bytes(const CString& text)
{
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

} // namespace

CString CInstIfThenElse::R2L_GetString(int id, short /*index*/)
{
    CConnectorIn* kindInput = GetInput(0);
    CConnectorIn* valueInput = GetInput(1);
    CConnectorIn* operatorInput = GetInput(2);
    CConnectorIn* candidatesInput = GetInput(3);
    CConnectorIn* resultsInput = GetInput(4);
    CConnectorIn* defaultInput = GetInput(5);
    // All six connectors must exist, even those whose value would not matter for the chosen kind.
    if (!kindInput || !valueInput || !operatorInput || !candidatesInput || !resultsInput || !defaultInput)
        return CString();
    CString kind = kindInput->GetString(id);
    kind.MakeLower();
    const Operator op = OperatorOf(operatorInput->GetString(id));
    const StringArray* candidates = candidatesInput->GetStringArray(id);
    const StringArray* results = resultsInput->GetStringArray(id);
    const CString fallback = defaultInput->GetString(id);
    if (!candidates || !results)
        return fallback;
    // The shorter list sets the limit, so a candidate without a paired result is not tested.
    const size_t count = std::min(candidates->size(), results->size());

    if (kind == "int") {
        const int value = valueInput->GetInt(id);
        // The order of the list decides: value 7 with "<" and candidates 5, 10, 20 returns the
        // second result, although 20 would match too.
        for (size_t k = 0; k < count; ++k)
            if (Holds(value, op, ReadInt((*candidates)[k])))
                return (*results)[k];
    } else if (kind == "float") {
        // The value as a 32-bit float widened; candidates as doubles.
        const double value = static_cast<double>(valueInput->GetFloat(id));
        // A value of 0.5 is exact in both widths and equals the candidate "0.5"; 0.1 as a float
        // widens to about 0.1000000015, which differs from the double read from "0.1".
        for (size_t k = 0; k < count; ++k)
            if (Holds(value, op, ReadDouble((*candidates)[k])))
                return (*results)[k];
    } else {
        // Text order differs from number order: "10" is less than "9" here, because '1' comes
        // before '9'.
        const std::string value = Bytes(valueInput->GetString(id));
        for (size_t k = 0; k < count; ++k)
            if (Holds(value, op, Bytes((*candidates)[k])))
                return (*results)[k];
    }
    return fallback;
}

void CInstIfThenElse::L2R_TriggerId(int id, short /*index*/)
{
    // Several inputs can bring the same trigger id; the stored id lets the first through and stops
    // the repeats.
    if (!UpdateIfChanged(id, m_lastTriggerId))
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstIfThenElse, CreateComponentOf<CInstIfThenElse>);

// The declaration actions of the assembler: the record of the declared
// name being read, and the variables, inputs and outputs made from it.

#include "asm/CAsmCompiler.h"

#include <bit>
#include <charconv>
#include <type_traits>

#include "asm/VarArray.h"
#include "asm/VarMemRef.h"
#include "asm/VarScalar.h"

namespace {

// Connector type ids of declared inputs and outputs.
enum ConnectorType {
    Poly = 5,
    Mono = 6,
    FloatArray = 23,
    IntArray = 24,
    PolyBoolean = 25,
    Mem = 35,
    MemArray = 36,
    Stream = 39,
    StreamBoolean = 44,
    StreamDouble = 45,
    PolyDouble = 46,
    MonoDouble = 47,
};

// The row holds no direction: an "in" and an "out" keyword of one kind carry the same type, and
// the action that looks the row up decides whether an input or an output is added.
struct StreamPort {
    std::string_view keyword;
    int type;
    bool isDouble; // a CVarDouble, otherwise a CVarFloat
};

// The integer poly keywords share the Poly type and the float variable with "polyin" and
// "polyout". The first row doubles as the fallback of FindStreamPort, so moving it changes what an
// unlisted keyword gives.
constexpr StreamPort kStreamPorts[] = {
    {"streamin", Stream, false},
    {"streamout", Stream, false},
    {"monoin", Mono, false},
    {"monoout", Mono, false},
    {"polyin", Poly, false},
    {"polyout", Poly, false},
    {"polyintin", Poly, false},
    {"polyintout", Poly, false},
    {"streamdoublein", StreamDouble, true},
    {"streamdoubleout", StreamDouble, true},
    {"monodoublein", MonoDouble, true},
    {"monodoubleout", MonoDouble, true},
    {"polydoublein", PolyDouble, true},
    {"polydoubleout", PolyDouble, true},
    {"streamboolin", StreamBoolean, false},
    {"streamboolout", StreamBoolean, false},
    {"polyboolin", PolyBoolean, false},
    {"polyboolout", PolyBoolean, false},
};

// The reference points into the static table, so callers may hold it for as long as they like.
const StreamPort& FindStreamPort(std::string_view keyword)
{
    for (const StreamPort& port : kStreamPorts) {
        if (port.keyword == keyword)
            return port;
    }
    return kStreamPorts[0]; // the grammar passes only the keywords above
}

// Value texts of declarations: "true" is all bits set and "false" 0; a
// text whose second character is "x" gives the bits after "0x"; anything
// else is a decimal number, 0 when it is none.
bool IsHexText(std::string_view text)
{
    // A bare "0x" is too short to count as hexadecimal and goes on to the decimal reader, which
    // stops at the "x" and gives 0.
    return text.size() > 2 && text[1] == 'x';
}

// from_chars takes no "0x" prefix, hence the start at the third character. It leaves value at 0
// when no digit follows or when the digits exceed 64 bits.
ULONGLONG HexBits(std::string_view text)
{
    ULONGLONG value = 0;
    std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    return value;
}

template <class Real>
Real ReadDecimalReal(std::string_view text)
{
    // from_chars accepts a leading minus but not a plus, so "+1.5" would read as 0 without this
    // step.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    // The start value is also the result on failure, because from_chars does not touch it when the
    // text is no number or is out of range.
    Real value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

DWORD ReadFloatBits(std::string_view text)
{
    if (text == "true")
        return 0xFFFFFFFF;
    if (text == "false")
        return 0;
    // Hexadecimal gives the raw pattern, not a number to convert: "0x3F800000" and "1" both yield
    // the bits of 1.0f. Digits beyond the low 32 bits are cut off.
    if (IsHexText(text))
        return static_cast<DWORD>(HexBits(text));
    return std::bit_cast<DWORD>(ReadDecimalReal<float>(text));
}

ULONGLONG ReadDoubleBits(std::string_view text)
{
    if (text == "true")
        return ~0ULL;
    if (text == "false")
        return 0;
    // All 64 bits are taken as written, so a double needs its full pattern: "0x3FF0000000000000"
    // is 1.0, while the float pattern "0x3F800000" fills the low half only.
    if (IsHexText(text))
        return HexBits(text);
    return std::bit_cast<ULONGLONG>(ReadDecimalReal<double>(text));
}

// Integer texts read as immediates do; the grammar keeps them in 32 bits.
LONG ReadInteger(std::string_view text)
{
    return static_cast<LONG>(ReadImmediate(text));
}

// A lane or element value in the bits of Bits: float, double or integer.
template <class Bits, class Value>
Bits ReadBits(std::string_view text)
{
    if constexpr (std::is_same_v<Value, float>)
        return ReadFloatBits(text);
    else if constexpr (std::is_same_v<Value, double>)
        return ReadDoubleBits(text);
    else
        return ReadInteger(text);
}

// Turns stored bits back into the number they represent, as the random range needs. bit_cast
// compiles only when both types have the same size, which guards against a mismatched array class.
template <class Value, class Bits>
Value ValueOf(Bits bits)
{
    if constexpr (std::is_same_v<Value, Bits>)
        return bits;
    else
        return std::bit_cast<Value>(bits);
}

// Any nonzero integer becomes -1, all 32 bits set, which is the same pattern "true" has in a float
// lane.
LONG BoolLane(const std::string& text)
{
    return ReadInteger(text) != 0 ? -1 : 0;
}

// The zero variable of a stream input or output.
void AddStreamVariable(CAsmCode& code, const CString& name, const StreamPort& port)
{
    if (port.isDouble)
        code.AddVariable(std::make_unique<CVarDouble>(&code, name, CVarDouble::Lanes{}));
    else
        code.AddVariable(std::make_unique<CVarFloat>(&code, name, CVarFloat::Lanes{}));
}

} // namespace

void CAsmCompiler::Declaration::Reset()
{
    // The keyword is left alone on purpose of order: BeginDeclaration calls this at each name, and
    // a keyword read before the name must survive until the creating action looks it up.
    name.clear();
    // These texts are what a declaration without an initialiser or a size ends up with: four zero
    // lanes and one element.
    lanes = {"0", "0", "0", "0"};
    arraySize = "1";
    randomLow.clear();
    randomHigh.clear();
    mode = 0;
}

// Declaration record.

void CAsmCompiler::SetDeclKeyword(const char* first, const char* last)
{
    m_declaration.keyword = Text(first, last);
}

void CAsmCompiler::BeginDeclaration(const char* first, const char* last)
{
    // The reset must come before the name is stored, as it clears the name too. Without it, a name
    // with no initialiser would inherit the lanes, size and mode of the one before.
    m_declaration.Reset();
    m_declaration.name = Text(first, last);
}

void CAsmCompiler::SetArraySize(const char* first, const char* last)
{
    m_declaration.arraySize = Text(first, last);
}

void CAsmCompiler::SetAllLanes(const char* first, const char* last)
{
    // One text serves all four lanes, so "2" gives 2, 2, 2, 2. The mode matters to arrays only;
    // the scalar actions read the lanes whatever it is.
    m_declaration.lanes.fill(std::string(Text(first, last)));
    m_declaration.mode = InitValues;
}

void CAsmCompiler::SetLane(int lane, const char* first, const char* last)
{
    // at() throws for a lane outside 0 to 3, and a negative lane turns into a huge index that
    // throws too. Lanes that are not set keep their "0".
    m_declaration.lanes.at(static_cast<std::size_t>(lane)) = Text(first, last);
    m_declaration.mode = InitValues;
}

void CAsmCompiler::SetRandomLow(const char* first, const char* last)
{
    m_declaration.randomLow = Text(first, last);
}

void CAsmCompiler::SetRandomHigh(const char* first, const char* last)
{
    m_declaration.randomHigh = Text(first, last);
}

void CAsmCompiler::SetRandomMode(const char*, const char*)
{
    // Takes no text of its own; the bounds arrive through SetRandomLow and SetRandomHigh. The last
    // mode written wins, so this replaces an earlier InitValues.
    m_declaration.mode = InitRandom;
}

// Creating actions.

void CAsmCompiler::DeclareFloat(const char*, const char*)
{
    // Each lane is converted by itself, so one declaration can mix decimal, hexadecimal and true
    // or false.
    CVarFloat::Lanes lanes;
    for (std::size_t i = 0; i < 4; ++i)
        lanes[i] = ReadFloatBits(m_declaration.lanes[i]);
    m_code->AddVariable(std::make_unique<CVarFloat>(m_code, m_declaration.name.c_str(), lanes));
}

void CAsmCompiler::DeclareDouble(const char*, const char*)
{
    CVarDouble::Lanes lanes;
    for (std::size_t i = 0; i < 4; ++i)
        lanes[i] = ReadDoubleBits(m_declaration.lanes[i]);
    m_code->AddVariable(std::make_unique<CVarDouble>(m_code, m_declaration.name.c_str(), lanes));
}

void CAsmCompiler::DeclareInt(const char*, const char*)
{
    CVarInt::Lanes lanes;
    for (std::size_t i = 0; i < 4; ++i)
        lanes[i] = ReadInteger(m_declaration.lanes[i]);
    m_code->AddVariable(std::make_unique<CVarInt>(m_code, m_declaration.name.c_str(), lanes));
}

void CAsmCompiler::DeclareBool(const char*, const char*)
{
    CVarInt::Lanes lanes;
    // Lanes are normalised to 0 or -1 here, which is the only difference from DeclareInt; the
    // result is an ordinary CVarInt.
    for (std::size_t i = 0; i < 4; ++i)
        lanes[i] = BoolLane(m_declaration.lanes[i]);
    m_code->AddVariable(std::make_unique<CVarInt>(m_code, m_declaration.name.c_str(), lanes));
}

// Shared body of the float, double and integer arrays. The array class supplies Value, the number
// type that selects the text reader, and Bits, the form in which initial values are stored.
template <class Array>
void CAsmCompiler::DeclareArray()
{
    using Bits = typename Array::Bits;
    using Value = typename Array::Value;
    const Declaration& d = m_declaration;
    auto array = std::make_unique<Array>(m_code, d.name.c_str(), static_cast<DWORD>(ReadInteger(d.arraySize)));
    array->SetMode(d.mode);
    // rand(a) is the range 0 to a, rand(a, b) a to b, no "rand" 0 to 1.
    Value low = 1;
    if (!d.randomLow.empty())
        low = ValueOf<Value>(ReadBits<Bits, Value>(d.randomLow));
    // Starting high at low makes the one-bound case work. rand(2): low is 2, high copies it, then
    // low drops to 0, giving 0 to 2. rand(1, 3): high is replaced by 3 and low stays 1. With
    // neither, the initial 1 becomes high and low drops to 0.
    Value high = low;
    if (!d.randomHigh.empty())
        high = ValueOf<Value>(ReadBits<Bits, Value>(d.randomHigh));
    else
        low = 0;
    // Range and initial values are both handed over in every case; the mode set above tells the
    // array which of them applies.
    array->SetRandomRange(low, high);
    std::array<Bits, 4> values;
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = ReadBits<Bits, Value>(d.lanes[i]);
    array->SetInitialValues(values);
    m_code->AddVariable(std::move(array));
}

void CAsmCompiler::DeclareFloatArray(const char*, const char*)
{
    DeclareArray<CVarFloatArray>();
}

void CAsmCompiler::DeclareDoubleArray(const char*, const char*)
{
    DeclareArray<CVarDoubleArray>();
}

void CAsmCompiler::DeclareIntArray(const char*, const char*)
{
    DeclareArray<CVarIntArray>();
}

// Written out rather than built on DeclareArray because the lanes must pass through BoolLane, and
// no random range is set.
void CAsmCompiler::DeclareBoolArray(const char*, const char*)
{
    const Declaration& d = m_declaration;
    auto array = std::make_unique<CVarIntArray>(m_code, d.name.c_str(), static_cast<DWORD>(ReadInteger(d.arraySize)));
    array->SetMode(d.mode);
    std::array<LONG, 4> values;
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = BoolLane(d.lanes[i]);
    array->SetInitialValues(values);
    m_code->AddVariable(std::move(array));
}

void CAsmCompiler::DeclareStreamInput(const char*, const char*)
{
    const StreamPort& port = FindStreamPort(m_declaration.keyword);
    const CString name(m_declaration.name);
    // The variable and the input are registered under the same name; the table row supplies both
    // the variable class and the connector type, so the two agree.
    AddStreamVariable(*m_code, name, port);
    m_code->AddInput(name, port.type);
}

void CAsmCompiler::DeclareStreamOutput(const char*, const char*)
{
    const StreamPort& port = FindStreamPort(m_declaration.keyword);
    const CString name(m_declaration.name);
    AddStreamVariable(*m_code, name, port);
    m_code->AddOutput(name, port.type);
}

void CAsmCompiler::AddInputVariable(std::unique_ptr<CVar> variable, int type)
{
    // The name is copied out first, because the pointer is given away on the next line and can no
    // longer be asked for it.
    const CString name = variable->GetName();
    m_code->AddVariable(std::move(variable));
    m_code->AddInput(name, type);
}

void CAsmCompiler::DeclareArrayInput(const char*, const char*)
{
    const Declaration& d = m_declaration;
    // The count of inputs before this one is added serves as the new input's zero-based index:
    // with two inputs present it is 2. It must be read before AddInputVariable runs.
    const int inputIndex = static_cast<int>(m_code->GetInputs().size());
    const DWORD count = static_cast<DWORD>(ReadInteger(d.arraySize));
    const CString name(d.name);
    if (d.keyword == "intarrayin") {
        auto array = std::make_unique<CVarIntArray>(m_code, name, count);
        array->SetMode(InitFromInput);
        array->SetInputIndex(inputIndex);
        AddInputVariable(std::move(array), IntArray);
    } else {
        // "memin" shares the float array with the remaining keywords and differs only in the
        // connector type passed on.
        auto array = std::make_unique<CVarFloatArray>(m_code, name, count);
        array->SetMode(InitFromInput);
        array->SetInputIndex(inputIndex);
        AddInputVariable(std::move(array), d.keyword == "memin" ? Mem : FloatArray);
    }
}

void CAsmCompiler::DeclareMemRefInput(const char*, const char*)
{
    auto variable = std::make_unique<CVarMemRef>(m_code, CString(m_declaration.name));
    // Set before the call below, which adds the input and so changes the count, and which also
    // takes ownership of the variable.
    variable->SetInputIndex(static_cast<int>(m_code->GetInputs().size()));
    AddInputVariable(std::move(variable), Mem);
}

void CAsmCompiler::DeclareMemArrayRefInput(const char*, const char*)
{
    auto variable = std::make_unique<CVarMemArrayRef>(m_code, CString(m_declaration.name));
    variable->SetInputIndex(static_cast<int>(m_code->GetInputs().size()));
    AddInputVariable(std::move(variable), MemArray);
}

/*
 * Implements arrays of floats, doubles and ints whose elements each hold four lanes, side by side
 * in the data block. One template serves the three kinds; values travel as raw Bits, and the
 * Traits kind selects the conversions at compile time. InitLane finds the storage, then fills one
 * lane according to m_mode: with fixed values, random numbers, connector input or zero. Save and
 * Load must agree on which fields follow each mode byte, and CloneIn must carry the same fields
 * over.
 */
#include "asm/VarArray.h"

#include "asm/EngineServices.h"
#include "asm/SoundProcessData.h"
#include "asm/VarConnector.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Truncation toward zero as the processor does it: values outside the
// 32-bit range and NaN give 0x80000000.
LONG TruncateToInt(double value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, takes this
    // branch. The lower limit is one below the smallest LONG because -2147483648.5 still truncates
    // to a valid value.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<LONG>(value);
}

// A float array keeps the exact bits and a double array widens the value, while an int array drops
// the fraction, so -2.7 becomes -2.
template <class Traits>
typename Traits::Bits FromFloat(float value)
{
    if constexpr (Traits::kKind == CVar::KindFloatArray)
        return std::bit_cast<DWORD>(value);
    else if constexpr (Traits::kKind == CVar::KindDoubleArray)
        return std::bit_cast<ULONGLONG>(static_cast<double>(value));
    else
        return TruncateToInt(value);
}

// Converting to float rounds large magnitudes: 16777217 becomes 16777216. Double and int arrays
// hold every int exactly.
template <class Traits>
typename Traits::Bits FromInt(int value)
{
    if constexpr (Traits::kKind == CVar::KindFloatArray)
        return std::bit_cast<DWORD>(static_cast<float>(value));
    else if constexpr (Traits::kKind == CVar::KindDoubleArray)
        return std::bit_cast<ULONGLONG>(static_cast<double>(value));
    else
        return value;
}

template <class Traits>
double AsPrintable(typename Traits::Bits bits)
{
    // The bits are reinterpreted, not converted; a float then widens to the double that %f
    // expects.
    if constexpr (Traits::kKind == CVar::KindFloatArray)
        return std::bit_cast<float>(bits);
    else
        return std::bit_cast<double>(bits);
}

// One draw of the C library's generator in 0..32767, the range the
// random initialisers are defined over, whatever RAND_MAX is here.
int Rand15()
{
    // Scales in 64 bits, since the product can exceed 32 bits. With RAND_MAX 32767 the draw is
    // unchanged; with 2147483647 it is divided by 65536, which keeps its high bits.
    return static_cast<int>(static_cast<LONGLONG>(std::rand()) * 32768 / (static_cast<LONGLONG>(RAND_MAX) + 1));
}

// The text of string resource 19229.
void ShowLargeArrayWarning()
{
    AfxMessageBox("This array has more than 6,000,000 elements. It takes a lot of memory in every sound process "
                  "that runs this code.",
                  MB_OK);
}

} // namespace

template <class Traits>
CVarArray<Traits>::CVarArray(CAsmCode* owner, const CString& name, DWORD count, std::pmr::memory_resource* memory)
    : CVar(owner, name, Traits::kKind, memory), m_count(count)
{
    // The claim is made only for a count above the limit, as && stops at the first false operand.
    // Clones pass through here as well, while Load sets the count without this test.
    if (count > kLargeArrayElementCount && EngineClaimLargeArrayWarning())
        ShowLargeArrayWarning();
}

template <class Traits>
void CVarArray<Traits>::SetRandomRange(Value low, Value high)
{
    m_randomLow = low;
    m_randomHigh = high;
}

template <class Traits>
DWORD CVarArray<Traits>::GetByteSize() const
{
    // Saturates rather than wraps, so that an oversized declaration can
    // never map onto a small range of the block.
    const ULONGLONG bytes = static_cast<ULONGLONG>(m_count) * 4 * sizeof(Bits);
    // For example, 0x10000000 float elements need 2^32 bytes, which would wrap to 0; the result is
    // 0xFFFFFFF0 instead, and StorageIn checks the block against that size.
    return static_cast<DWORD>(std::min<ULONGLONG>(bytes, 0xFFFFFFF0u));
}

template <class Traits>
void CVarArray<Traits>::SetElement(BYTE* storage, DWORD i, int lane, Bits value) const
{
    // The lanes of one element are adjacent: in a float array, element 2 of lane 1 lies at (4 * 2
    // + 1) * 4 = 36 bytes. The caller has already checked the storage and the lane.
    std::memcpy(storage + (4 * static_cast<size_t>(i) + static_cast<size_t>(lane)) * sizeof(Bits), &value,
                sizeof value);
}

template <class Traits>
void CVarArray<Traits>::FillLane(BYTE* storage, int lane, Bits value) const
{
    for (DWORD i = 0; i < m_count; ++i)
        SetElement(storage, i, lane, value);
}

template <class Traits>
typename Traits::Bits CVarArray<Traits>::RandomElement(int r) const
{
    if constexpr (Traits::kKind == CVar::KindIntArray) {
        // In 64 bits: the full 32-bit range has 2^32 values, and a high
        // bound below the low one has none, which gives the low bound.
        const LONGLONG range = static_cast<LONGLONG>(m_randomHigh) - m_randomLow + 1;
        if (range <= 0)
            return m_randomLow;
        // With bounds -3 and 3 the range is 7, so r = 10 gives -3 + 3 = 0. Both bounds can occur.
        return static_cast<LONG>(m_randomLow + r % range);
    } else if constexpr (Traits::kKind == CVar::KindFloatArray) {
        // Dividing by 32767, the largest r, makes the factor run from 0 to 1 inclusive; with
        // bounds -1 and 1, r = 0 gives -1 and r = 32767 gives 1.
        const float value = m_randomLow + (static_cast<float>(r) / 32767.0f) * (m_randomHigh - m_randomLow);
        return std::bit_cast<DWORD>(value);
    } else {
        const double value = m_randomLow + (static_cast<double>(r) / 32767.0) * (m_randomHigh - m_randomLow);
        return std::bit_cast<ULONGLONG>(value);
    }
}

// The lane number selects only where values are written, not what is asked of the connector, so
// the input is requested again for each lane. Mem blocks are read as 4-byte floats whatever the
// array's kind.
template <class Traits>
void CVarArray<Traits>::InitLaneFromInput(int runtimeId, BYTE* storage, int lane) const
{
    IVarConnector* connector = GetConnector();
    const int type = connector ? connector->GetType() : 0;
    if (type == VarConnectorType::Mem) {
        const std::optional<VarMemBlock> block = connector->GetMem(runtimeId);
        if (block && block->data) {
            // A trailing partial sample is dropped, so 10 bytes give 2 samples, and input longer
            // than the array is cut off. Elements from n onward are not written here.
            const DWORD n = std::min<DWORD>(block->byteSize / 4, m_count);
            const BYTE* samples = static_cast<const BYTE*>(block->data);
            for (DWORD i = 0; i < n; ++i) {
                float sample;
                std::memcpy(&sample, samples + 4 * static_cast<size_t>(i), sizeof sample);
                SetElement(storage, i, lane, FromFloat<Traits>(sample));
            }
            return;
        }
    } else if (type == VarConnectorType::FloatArray) {
        if (const auto values = connector->GetFloatArray(runtimeId)) {
            const DWORD n = static_cast<DWORD>(std::min<size_t>(values->size(), m_count));
            for (DWORD i = 0; i < n; ++i)
                SetElement(storage, i, lane, FromFloat<Traits>((*values)[i]));
            return;
        }
    } else if (type == VarConnectorType::IntArray) {
        if (const auto values = connector->GetIntArray(runtimeId)) {
            const DWORD n = static_cast<DWORD>(std::min<size_t>(values->size(), m_count));
            for (DWORD i = 0; i < n; ++i)
                SetElement(storage, i, lane, FromInt<Traits>((*values)[i]));
            return;
        }
    }
    // Reached when the type matches none of the three or the connector has no data to give; the
    // whole lane becomes zero.
    FillLane(storage, lane, Bits{});
}

template <class Traits>
void CVarArray<Traits>::InitLane(int runtimeId, CSoundProcessData& data, int lane)
{
    BYTE* storage = StorageIn(data);
    // StorageIn gives null when the array does not fit in the block, so no mode below can write
    // outside it. The lane is checked separately because it enters the element address.
    if (!storage || lane < 0 || lane > 3)
        return;
    switch (m_mode) {
    case InitValues: FillLane(storage, lane, m_initial[static_cast<size_t>(lane)]); break;
    case InitRandom:
        // Lane by lane, so each lane continues the process's sequence.
        for (DWORD i = 0; i < m_count; ++i)
            SetElement(storage, i, lane, RandomElement(Rand15()));
        break;
    case InitFromInput: InitLaneFromInput(runtimeId, storage, lane); break;
    default: FillLane(storage, lane, Bits{}); break;
    }
}

template <class Traits>
void CVarArray<Traits>::Save(CArchive& ar) const
{
    SaveKindAndName(ar);
    ar << m_count << GetDataOffset();
    SaveReferences(ar);
    // Any mode but these three initialises to zero and is stored as Zero,
    // so that its byte can never read back as a mode with fields.
    const bool known = m_mode == InitValues || m_mode == InitRandom || m_mode == InitFromInput;
    ar << static_cast<BYTE>(known ? m_mode : InitZero);
    // The fields after the mode byte must keep the order in which Load reads them. A zero mode
    // writes nothing more.
    if (m_mode == InitValues) {
        for (Bits value : m_initial)
            ar << value;
    } else if (m_mode == InitRandom) {
        ar << m_randomLow << m_randomHigh;
    } else if (m_mode == InitFromInput) {
        ar << m_inputIndex;
    }
}

template <class Traits>
void CVarArray<Traits>::Load(CArchive& ar, int version)
{
    LoadName(ar);
    DWORD offset = 0;
    ar >> m_count >> offset;
    // Computed in 64 bits so that a huge count cannot wrap past the test. The limit admits
    // 134217727 float or int elements, at 16 bytes each, and half as many doubles.
    if (static_cast<ULONGLONG>(m_count) * 4 * sizeof(Bits) > kMaxByteSize)
        throw CArchiveException(CArchiveException::badSchema);
    SetDataOffset(offset);
    LoadReferences(ar, version);

    constexpr bool isFloat = Traits::kKind == CVar::KindFloatArray;
    // Stays zero until the fields have been read, so an exception in between does not leave a mode
    // whose fields are incomplete.
    m_mode = InitZero;
    // Such a record ends with the references; reading a mode byte here would consume the start of
    // whatever follows.
    if (isFloat && version < 38)
        return; // float arrays had no initialiser before version 38
    BYTE mode = 0;
    ar >> mode;
    if (mode == InitValues) {
        // Before version 142 one value served all lanes, so it is spread over the four; later
        // files store one value per lane.
        if (version < 142) {
            Bits value{};
            ar >> value;
            m_initial.fill(value);
        } else {
            for (Bits& value : m_initial)
                ar >> value;
        }
    } else if (mode == InitRandom) {
        ar >> m_randomLow >> m_randomHigh;
    } else if (mode == InitFromInput) {
        // Float arrays older than version 138 have no index in the file, so m_inputIndex keeps the
        // value it had.
        if (!isFloat || version >= 138)
            ar >> m_inputIndex;
    } else {
        mode = InitZero; // any other mode byte is followed by nothing
    }
    m_mode = mode;
}

template <class Traits>
CVarOwner CVarArray<Traits>::CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const
{
    // The kind is fixed at compile time, so the concrete class is created directly, in the given
    // memory or on the heap.
    CVarOwner made;
    if constexpr (Traits::kKind == CVar::KindFloatArray)
        made = MakeVariable<CVarFloatArray>(memory, newOwner, GetName(), m_count);
    else if constexpr (Traits::kKind == CVar::KindDoubleArray)
        made = MakeVariable<CVarDoubleArray>(memory, newOwner, GetName(), m_count);
    else
        made = MakeVariable<CVarIntArray>(memory, newOwner, GetName(), m_count);
    auto& copy = static_cast<CVarArray&>(*made);
    // The initialiser goes with the copy, so a cloned array starts out
    // like its original.
    copy.m_mode = m_mode;
    copy.m_initial = m_initial;
    copy.m_randomLow = m_randomLow;
    copy.m_randomHigh = m_randomHigh;
    copy.m_inputIndex = m_inputIndex;
    // Adds the data offset and the references. The connector stays behind, so a clone that
    // initialises from input needs its own.
    CopyBaseTo(copy);
    return made;
}

template <class Traits>
CString CVarArray<Traits>::GetDeclarationText() const
{
    constexpr bool isInt = Traits::kKind == CVar::KindIntArray;
    CString text;
    text.Format("%s[%d]", GetName().GetString(), static_cast<int>(m_count));
    if (m_mode == InitZero) {
        text += "=Zero\r\n";
    } else if (m_mode == InitValues) {
        if constexpr (isInt)
            text.AppendFormat("={%d,%d,%d,%d}\r\n", static_cast<int>(m_initial[0]), static_cast<int>(m_initial[1]),
                              static_cast<int>(m_initial[2]), static_cast<int>(m_initial[3]));
        else
            text.AppendFormat("={%f,%f,%f,%f}\r\n", AsPrintable<Traits>(m_initial[0]),
                              AsPrintable<Traits>(m_initial[1]), AsPrintable<Traits>(m_initial[2]),
                              AsPrintable<Traits>(m_initial[3]));
    } else if (m_mode == InitRandom) {
        if constexpr (isInt)
            text.AppendFormat("=rand(%d,%d)\r\n", static_cast<int>(m_randomLow), static_cast<int>(m_randomHigh));
        else
            text.AppendFormat("=rand(%f,%f)\r\n", static_cast<double>(m_randomLow), static_cast<double>(m_randomHigh));
    }
    return text + GetReferencesText();
}

// The member definitions are in this source file, so other units can link only against the three
// instantiations made here; a new kind needs its own line.
template class CVarArray<FloatArrayTraits>;
template class CVarArray<DoubleArrayTraits>;
template class CVarArray<IntArrayTraits>;

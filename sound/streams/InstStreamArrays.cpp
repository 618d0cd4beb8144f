/*
 * Moves samples between audio streams and float arrays with code built from text templates, into
 * which the addresses of this object's buffers and counters are bound. One component records its
 * stream inputs into rings and, on a trigger, unrolls them into arrays; the other copies an array
 * into a table that its stream code reads by index. Methods here and the stream code share those
 * buffers, so changes and copies are made under CEngineLock. The bound addresses are raw, so the
 * memory behind them must not move while the code can run.
 */
#include "sound/streams/InstStreamArrays.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "sound/EngineMutex.h"
#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The templates address memory through 32-bit operands, so a bound object must have an address
// that fits in 32 bits.
DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

// ---- Stream to float arrays --------------------------------------------------------------------

CString CInstStreamToFloatArray::BuildTemplateText(int channels)
{
    // Writes one sample per channel at the counter, then steps the counter. Channels lie one ring
    // length apart: with length 1000 and counter 5, channel 0 goes to index 5 and channel 1 to
    // 1005. The counter wraps only when it equals the length, so it must always start below it.
    CString text = "__const p_buffer;__const p_counter;__const p_nSamples;mov eax,[p_counter];push eax;";
    for (int i = 0; i < channels; ++i)
        text.AppendFormat("fld in%d[0];fstp [p_buffer+eax*4];add eax,[p_nSamples];", i);
    text += "pop eax;inc eax;cmp eax,[p_nSamples];jnz skipReset;xor eax,eax;skipReset:mov [p_counter],eax;";
    return text;
}

CInstStreamToFloatArray::CInstStreamToFloatArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamEndPoint(typeId, engine, parent, x, y), m_channels(std::max(1, GetInputCount() - 2)),
      m_recording(new float[static_cast<std::size_t>(m_channels) * kLongest]()),
      m_copy(new float[static_cast<std::size_t>(m_channels) * kLongest]()),
      m_arrays(static_cast<std::size_t>(m_channels), FloatArray(kInitialLength, 0.0f))
{
    CString key;
    // The text depends on the channel count, so each count has a key of its own.
    key.Format("CInstStreamToFloatArray%d", m_channels);
    TakeCodeTemplate(*this, key, [this] { return BuildTemplateText(m_channels); });
    if (m_code) {
        m_code->BindSymbol("p_buffer", AddressOf(m_recording.get()), 0);
        m_code->BindSymbol("p_counter", AddressOf(&m_position), 0);
        m_code->BindSymbol("p_nSamples", AddressOf(&m_length), 0);
    }
    SetRegistered(true);
    RegisterWithParent();
}

CInstStreamToFloatArray::~CInstStreamToFloatArray()
{
    SetRegistered(false);
    UnregisterFromParent();
    // Called while the recording buffer still exists, because the bound code holds its raw
    // address.
    StopLinkedRoutines();
}

void CInstStreamToFloatArray::Initialise()
{
    CInstStreamBase::Initialise();
    ReadLength(NewTriggerId());
}

void CInstStreamToFloatArray::ReadLength(int id)
{
    CConnectorIn* input = GetInput(m_channels);
    // A missing input, zero or a negative number gives length 1, so the ring is never empty and
    // length - 1 in Capture stays valid.
    const int length = std::clamp(input ? input->GetInt(id) : 0, 1, kLongest);
    for (FloatArray& array : m_arrays)
        array.resize(static_cast<std::size_t>(length), 0.0f);
    CEngineLock lock;
    // Position and length change under one lock: a position left at or beyond a shorter length
    // would miss the wrap test and run on past the ring.
    m_position = 0;
    m_length = length;
}

// Copies the rings under the lock and reorders them after it, which keeps the lock short. The
// position is the next slot to be written and so the oldest sample: a ring of e, b, c, d with
// position 1 becomes b, c, d, e.
void CInstStreamToFloatArray::Capture(int id)
{
    int position = 0;
    const int length = m_length;
    {
        CEngineLock lock;
        std::memcpy(m_copy.get(), m_recording.get(),
                    static_cast<std::size_t>(m_channels) * static_cast<std::size_t>(length) * sizeof(float));
        position = std::clamp(m_position, 0, length - 1);
    }
    for (int i = 0; i < m_channels; ++i) {
        const float* ring = m_copy.get() + static_cast<std::size_t>(i) * static_cast<std::size_t>(length);
        FloatArray& array = m_arrays[static_cast<std::size_t>(i)];
        array.assign(ring + position, ring + length);
        array.insert(array.end(), ring, ring + position);
    }
    // Triggers only after every array is filled, so whoever reacts to one output can read the
    // others from the same capture.
    for (int i = 0; i < m_channels; ++i)
        if (CConnectorOut* output = GetOutput(i))
            output->Trigger(id);
}

void CInstStreamToFloatArray::L2R_TriggerId(int id, short index)
{
    if (index == m_channels)
        ReadLength(id);
    else if (index == m_channels + 1)
        Capture(id);
}

FloatArray* CInstStreamToFloatArray::R2L_GetFloatArray(int /*id*/, short index)
{
    // The pointer leads to the component's own array, whose contents change with the next capture
    // or length change.
    return index >= 0 && index < m_channels ? &m_arrays[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Float array reader ------------------------------------------------------------------------

CString CInstStreamFloatArrayRead::BuildTemplateText()
{
    // Rounds each of four index values to an integer and keeps its low 11 bits, so indices wrap
    // over 2048 entries: 2049 reads entry 1 and -1 reads entry 2047. The table is then read one
    // lane at a time.
    CString text = "int mask = 2047;int tmp;__const p_buffer;cvtps2dq xmm0,in1;pand xmm0,mask;movaps tmp,xmm0;";
    for (int j = 0; j < 4; ++j)
        text.AppendFormat("mov eax,tmp[%d];fld [p_buffer+eax*4];fstp out0[%d];", j, j);
    return text;
}

CInstStreamFloatArrayRead::CInstStreamFloatArrayRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamFloatArrayRead", [] { return BuildTemplateText(); });
    if (m_code)
        m_code->BindSymbol("p_buffer", AddressOf(m_buffer), 0);
}

CInstStreamFloatArrayRead::~CInstStreamFloatArrayRead()
{
    StopLinkedRoutines();
}

void CInstStreamFloatArrayRead::Initialise()
{
    CInstStreamBase::Initialise();
    CopyArray(NewTriggerId());
}

void CInstStreamFloatArrayRead::L2R_TriggerId(int id, short /*index*/)
{
    CopyArray(id);
}

void CInstStreamFloatArrayRead::CopyArray(int id)
{
    CConnectorIn* input = GetInput(0);
    const FloatArray* values = input ? input->GetFloatArray(id) : nullptr;
    // Without an array, or with an empty one, the table keeps its previous contents.
    if (!values || values->empty())
        return;
    // A longer array is cut at kSize; a shorter one replaces only the start, so 3 values change
    // entries 0 to 2 and leave the rest.
    const std::size_t n = std::min(values->size(), static_cast<std::size_t>(kSize));
    CEngineLock lock;
    std::copy_n(values->begin(), n, m_buffer);
}

REGISTER_COMPONENT_CLASS(CInstStreamToFloatArray, CreateComponentOf<CInstStreamToFloatArray>);
REGISTER_COMPONENT_CLASS(CInstStreamFloatArrayRead, CreateComponentOf<CInstStreamFloatArrayRead>);

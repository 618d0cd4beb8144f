/*
 * Feeds samples from value events to generated stream code through a ring. T_Event hands the
 * event's samples to WriteSamples, which places them relative to m_read, the position that the
 * code advances while playing. OnBlockStart keeps the largest block size, which sets how far ahead
 * a write ends, and in the requesting type also schedules the request for more samples.
 */
#include "ruby/InstStreamRubyToMono.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "ruby/TimedEventRubyValue.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

REGISTER_COMPONENT_CLASS(CInstStreamRubyToMono, CreateComponentOf<CInstStreamRubyToMono>);

CInstStreamRubyToMono::CInstStreamRubyToMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y), IBufferedInput(engine)
{
    // The 8191 in the text is kRingSize - 1 written out, so both must change together. The mask
    // wraps the counter: after slot 8191 comes 8192 & 8191 = 0.
    TakeCodeTemplate(*this, "CInstStreamRubyToMono", [] {
        return CString("__const p_counter;__const p_buffer;mov rax,p_counter;mov eax,[rax];and eax,8191;push rcx;"
                       "mov rcx,p_buffer;fld [rax*4+rcx];fst out0[0];fst out0[1];fst out0[2];fstp out0[3];inc eax;"
                       "and eax,8191;mov rcx,p_counter;mov [rcx],eax;pop rcx;");
    });
    if (m_code) {
        // The code keeps the raw addresses of m_ring and m_read, so the component must not move
        // while the code is in use.
        m_code->BindSymbol("p_buffer", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_ring)), 0);
        m_code->BindSymbol("p_counter", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&m_read)), 0);
    }
    Register();
}

CInstStreamRubyToMono::~CInstStreamRubyToMono()
{
    Unregister();
}

void CInstStreamRubyToMono::OnInserted()
{
    CInstStreamBase::OnInserted();
    Register();
}

void CInstStreamRubyToMono::OnRemoved()
{
    Unregister();
    CInstStreamBase::OnRemoved();
}

int CInstStreamRubyToMono::GetReadPosition() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_read)).load(std::memory_order_relaxed) & (kRingSize - 1);
}

void CInstStreamRubyToMono::OnBlockStart(int count)
{
    // The value never shrinks, so one large block lengthens the latency for good.
    m_largest = std::max(m_largest, count);
    if (GetTypeId() != kRequestingTypeId)
        return;
    CSynth* synth = SynthOf(GetEngine());
    CConnectorOut* requests = GetOutput(1);
    if (!synth || !requests)
        return;
    auto request = std::make_unique<CTimedEventRubyValue>(nullptr, synth->GetEngineTime());
    request->m_connector = requests;
    request->SetInteger(count);
    synth->ScheduleEvent(std::move(request));
}

void CInstStreamRubyToMono::WriteSamples(const std::vector<float>& samples)
{
    // Of a longer list the first 8,192 samples are used. With read position 100, largest 256 and
    // 512 samples, the start is 100 + 256 - 512 = -156; adding the ring size after the remainder
    // makes it slot 8036.
    const int length = static_cast<int>(std::min<std::size_t>(samples.size(), kRingSize));
    // Any block ends largest samples after the read position.
    int at = ((GetReadPosition() + m_largest - length) % kRingSize + kRingSize) % kRingSize;
    for (int i = 0; i < length; ++i) {
        m_ring[at] = samples[static_cast<std::size_t>(i)];
        at = (at + 1) % kRingSize;
    }
}

void CInstStreamRubyToMono::T_Event(CTimedEventBase* event, short index)
{
    auto* value = dynamic_cast<CTimedEventRubyValue*>(event);
    if (index != 0 || !value || !value->m_samples)
        return;
    // The samples of a Frame or an Array; nil, false and other values bring none.
    if (value->m_isFrame || value->m_isArray)
        WriteSamples(*value->m_samples);
}

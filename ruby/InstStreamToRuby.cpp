/*
 * Records a mono stream into a ring through generated code and sends copies of its newest part as
 * value events. Both triggers, OnBlockRendered for one type and T_Event for the other, end in
 * SendFrame, which reads back from m_position. The constructor starts the interpreter if needed
 * and requests the Frame that the events carry.
 */
#include "ruby/InstStreamToRuby.h"

#include "engine/Synth.h"
#include "engine/TimedEventValue.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"
#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

REGISTER_COMPONENT_CLASS(CInstStreamToRuby, CreateComponentOf<CInstStreamToRuby>);

CInstStreamToRuby::CInstStreamToRuby(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamEndPoint(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamToRuby", [] {
        CString text("__const p_buffer;__const p_counter;mov eax,[p_counter];fld in0[0];fstp [p_buffer+eax*4];"
                     "inc eax;");
        // The mask wraps the position from 4095 to 0 and works only while kRingSize is a power of
        // two.
        text.AppendFormat("and eax,%d;", kRingSize - 1);
        text += "mov [p_counter],eax;";
        return text;
    });
    if (m_code) {
        m_code->BindSymbol("p_buffer", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_ring)), 0);
        m_code->BindSymbol("p_counter", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&m_position)), 0);
    }
    // The interpreter starts with the first component that needs it.
    CRubyHost* host = CRubyHost::GetInstance();
    if (!host->IsRunning())
        host->Start();
    m_childSignal.Hold();
    // The host gets the address of m_frame, so the member must stay in place; the destructor
    // passes the same address to free the Frame.
    if (host->IsRunning())
        host->PostCreateGlobalValue(&m_frame, RubyGlobalKind::Frame);
    SetRegistered(true);
    RegisterWithParent();
}

CInstStreamToRuby::~CInstStreamToRuby()
{
    SetRegistered(false);
    UnregisterFromParent();
    CRubyHost::GetInstance()->PostFreeGlobalValue(&m_frame);
}

void CInstStreamToRuby::L2R_UpdateStreamType(int /*id*/, short index)
{
    // Whatever stream arrives, the ring takes lane 0 of a mono stream.
    if (CConnectorIn* input = GetInput(index); input && index == 0)
        input->SetType(ctMono);
}

void CInstStreamToRuby::T_Event(CTimedEventBase* event, short index)
{
    if (GetTypeId() != kRequestTypeId || index != 1)
        return;
    if (auto* request = dynamic_cast<CTimedEventRubyValue*>(event); request && request->m_isInteger) {
        // Clamping happens before the cast to int, so a request for 5,000,000,000 becomes 4,096
        // instead of wrapping. Negative requests become 0, which SendFrame ignores.
        SendFrame(static_cast<int>(std::clamp<long long>(request->m_integer, 0, kRingSize)));
    } else if (auto* plain = dynamic_cast<CTimedEventValue*>(event)) {
        // A small integer from a component outside Ruby, as the word itself.
        const RubyValue word = plain->m_rubyValue[0];
        // Ruby marks a small integer by a set lowest bit and stores n as 2n + 1: the word 513
        // means 256. Pointers to objects have that bit clear.
        if ((word & 1) != 0)
            SendFrame(std::clamp(static_cast<int>(static_cast<long>(word) >> 1), 0, kRingSize));
    }
}

void CInstStreamToRuby::OnBlockRendered(int count)
{
    if (GetTypeId() == kBlockFramesTypeId)
        SendFrame(count);
}

void CInstStreamToRuby::SendFrame(int count)
{
    CSynth* synth = SynthOf(GetEngine());
    CConnectorOut* output = GetOutput(0);
    if (count < 1 || !synth || !output)
        return;
    const int n = std::min(count, kRingSize);
    // The generated code advances the position on the audio thread; a send
    // runs there too, or while the engine lock keeps the audio side out.
    const int position = std::atomic_ref<int>(m_position).load(std::memory_order_relaxed) & (kRingSize - 1);
    auto samples = std::make_shared<std::vector<float>>();
    samples->reserve(static_cast<std::size_t>(n));
    // As n is at most the ring size, the sum cannot be negative. With position 100 and n 256 the
    // start is 3940: 156 samples up to slot 4095, then 100 from slot 0.
    const int first = (position - n + kRingSize) % kRingSize;
    for (int i = 0; i < n; ++i)
        samples->push_back(m_ring[(first + i) % kRingSize]);
    auto event = std::make_unique<CTimedEventRubyValue>(nullptr, synth->GetEngineTime());
    event->m_connector = output;
    event->m_value = m_frame;
    // The event owns a copy, so the audio code may overwrite the ring before a receiver reads the
    // samples.
    event->m_samples = std::move(samples);
    event->m_isFrame = true;
    // Makes the receiving Ruby component take the samples along with the Frame; see its T_Event.
    event->m_loadIntoFrame = true;
    synth->ScheduleEvent(std::move(event));
}

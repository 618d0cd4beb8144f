/*
 * Reports the transport's state from the engine's run state, which lists this component while it
 * is attached. The run state raises a pending mark, which OnTick turns into a trigger and, when
 * stopped, a stop time. ResetAfterStop later measures from that time.
 */
#include "engine/InstIsPlayingBool.h"

#include "engine/Synth.h"
#include "engine/TimedEventValue.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "platform/Time.h"

CInstIsPlayingBool::CInstIsPlayingBool(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstTickerBase<10>(typeId, engine, parent, x, y)
{
    SetListed(true);
}

CInstIsPlayingBool::~CInstIsPlayingBool()
{
    SetListed(false);
}

void CInstIsPlayingBool::SetListed(bool listed)
{
    if (listed && m_listedWith == nullptr) {
        // Remembered so that the removal goes to the engine that took the add; it also makes a
        // repeated add or remove do nothing.
        m_listedWith = SynthOf(GetEngine());
        if (m_listedWith)
            m_listedWith->GetRunState().AddPlayingComponent(this);
    } else if (!listed && m_listedWith != nullptr) {
        m_listedWith->GetRunState().RemovePlayingComponent(this);
        m_listedWith = nullptr;
    }
}

void CInstIsPlayingBool::OnRemoved()
{
    CInstTickerBase<10>::OnRemoved();
    SetListed(false);
}

void CInstIsPlayingBool::OnInserted()
{
    CInstTickerBase<10>::OnInserted();
    SetListed(true);
}

DWORD CInstIsPlayingBool::NowMs()
{
    CSynth* synth = SynthOf(GetEngine());
    return synth ? synth->GetScheduler().NowMs() : GetTickCount();
}

bool CInstIsPlayingBool::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    return synth && synth->GetRunState().IsPlaying();
}

void CInstIsPlayingBool::OnTick()
{
    CSynth* synth = SynthOf(GetEngine());
    // Read and lowered in one step, so a change raised during the trigger below waits for the next
    // tick. Without an engine the mark stays.
    if (!synth || !m_pending.exchange(false))
        return;
    GetOutput(0)->Trigger(NewTriggerId());
    if (!synth->GetRunState().IsPlaying())
        m_stopTime = NowMs();
}

void CInstIsPlayingBool::ResetAfterStop()
{
    // With a stop noted at 5000, a call at 5100 does nothing and one at 5101 triggers.
    if (SynthOf(GetEngine()) && NowMs() - m_stopTime.load() > kResetAfterStopMs)
        GetOutput(2)->Trigger(NewTriggerId());
}

std::unique_ptr<CTimedEventBase> CInstIsPlayingBool::MakePlayingEvent(bool playing, double time)
{
    auto event = std::make_unique<CTimedEventValue>(nullptr, time);
    event->m_rubyValue[0] = playing ? CTimedEventValue::kRubyTrue : CTimedEventValue::kRubyFalse;
    event->m_connector = GetOutput(1);
    return event;
}

REGISTER_COMPONENT_CLASS(CInstIsPlayingBool, CreateComponentOf<CInstIsPlayingBool>);

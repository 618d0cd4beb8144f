/*
 * Runs a pin change at once in the calling thread or, when the view mutex is taken, as a timed
 * event fired later. Both paths take the view mutex before the engine lock.
 */
#include "engine/DrawnPinChange.h"

#include "engine/Synth.h"
#include "model/Inst.h"
#include "model/TimedEventBase.h"
#include "sound/EngineMutex.h"

#include <limits>
#include <utility>

namespace {

void RunLocked(const std::function<void()>& change)
{
    CEngineLock lock;
    change();
}

class CTimedEventPinChange : public CTimedEventBase {
public:
    CTimedEventPinChange(CInst& component, CSynth& synth, std::function<void()> change, std::function<void()> after)
        // Due at the GUI thread's next pass.
        : CTimedEventBase(&component, std::numeric_limits<double>::lowest()), m_synth(synth),
          m_change(std::move(change)), m_after(std::move(after))
    {}
    const char* GetName() const override { return "PinChange"; }
    void Fire() override
    {
        {
            // Waits for the mutex, where ChangeDrawnPins just tries it. The inner block ends
            // before m_after, which therefore runs with both locks released.
            CSingleLock view(&m_synth.GetViewMutex(), TRUE);
            RunLocked(m_change);
        }
        m_after();
    }

private:
    CSynth& m_synth;
    std::function<void()> m_change;
    std::function<void()> m_after;
};

} // namespace

bool ChangeDrawnPins(CInst& component, std::function<void()> change, std::function<void()> after)
{
    CSynth* synth = SynthOf(component.GetEngine());
    if (!synth) {
        RunLocked(change);
        after();
        return true;
    }
    CMutex& view = synth->GetViewMutex();
    // A zero timeout never waits: a caller holding EngineMutex could otherwise deadlock with a GUI
    // thread that holds the view mutex and wants EngineMutex.
    if (!view.Lock(0)) {
        // The event outlives this call, so neither callable may refer to the caller's locals.
        synth->ScheduleGuiEvent(
            std::make_unique<CTimedEventPinChange>(component, *synth, std::move(change), std::move(after)));
        return false;
    }
    RunLocked(change);
    view.Unlock();
    after();
    return true;
}

void ForgetDrawnPinChanges(CInst& component)
{
    CSynth* synth = SynthOf(component.GetEngine());
    if (synth && !component.IsEngineClosing())
        synth->CancelEventsOf(&component, true);
}

#pragma once

// CInstIsPlayingBool (475): whether the host's transport plays. When the
// run state's playing flag changes, a value event (true or false) goes out
// of output 1 at once, at the engine's time; the next 10 ms tick triggers
// output 0 once, however often the state changed since. Output 2 triggers
// when the engine turns all sound off more than 100 ms after the
// transport stopped.

#include "engine/InstTickerBase.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"

class CInstIsPlayingBool : public CInstTickerBase<10>, public IHostPlayingComponent {
public:
    static constexpr short kTypeId = 475;
    static constexpr DWORD kResetAfterStopMs = 100;

    CInstIsPlayingBool(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstIsPlayingBool() override;

    CString GetName() override { return "Is Playing"; }
    CString GetDescription() override { return "Whether the host's transport plays"; }
    void OnRemoved() override;
    void OnInserted() override;
    bool R2L_GetBoolean(int id, short index) override;
    void OnTick() override;

    void RaisePlayingPending() override { m_pending = true; }
    void ResetAfterStop() override;
    CSynth* GetPlayingSynth() override { return SynthOf(GetEngine()); }
    std::unique_ptr<CTimedEventBase> MakePlayingEvent(bool playing, double time) override;

private:
    void SetListed(bool listed);
    DWORD NowMs();

    std::atomic<bool> m_pending{false}; // raised on the audio thread, lowered by the tick
    std::atomic<DWORD> m_stopTime{0};
    CSynth* m_listedWith = nullptr; // the engine whose run state lists the component
};

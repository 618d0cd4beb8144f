#pragma once

// CInstSampleRate (472): the sample rate last notified to any engine of the
// process, one value shared by every instance, on a Float output that fires
// whenever the component's engine changes its rate and when the component
// comes back into the schematic.
//
// CInstSetSampleRate (556): a trigger on input 1 asks the engine for the
// rate on input 0, limited to 1000 .. 192000; output 0 fires when the rate
// could not be set as asked (limited, or refused by the driver).
//
// Threads: the rate changes on the thread that sets it (the host's for its
// own request, the GUI thread for CInstSetSampleRate); the shared value has
// no lock, the last writer wins.

#include "model/Inst.h"
#include "sound/EngineListeners.h"

class CInstSampleRate : public CInst, public ISampleRateListener {
public:
    static constexpr short kTypeId = 472;
    static constexpr float kInitialRate = 44100.0f;

    CInstSampleRate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstSampleRate() override;

    CString GetName() override { return "Sample Rate"; }
    CString GetDescription() override { return "The sample rate the audio runs at"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    float R2L_GetFloat(int id, short index) override;
    void OnSampleRateChanged() override;

    // The process-wide value (for tests: back to the initial rate).
    static float SharedRate();
    static void ResetSharedRate();

private:
    void Listen();
};

class CInstSetSampleRate : public CInst {
public:
    static constexpr short kTypeId = 556;
    static constexpr int kLowestRate = 1000;
    static constexpr int kHighestRate = 192000;

    CInstSetSampleRate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Set Sample Rate"; }
    CString GetDescription() override { return "Sets the sample rate the audio runs at"; }
    void L2R_TriggerId(int id, short index) override;
};

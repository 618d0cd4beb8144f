#pragma once

// CInstStreamDezip (types 534 and 535, saved as 535): smooths a stream
// such as a parameter value, so that a jump in it is heard as a short ramp
// instead of a click. Inside it is a glide (CInstStreamGlide) fed by the
// signal, whose time in samples comes from an Int edit box; the time
// input, in milliseconds (0 meaning 40 ms), is turned into samples at the
// engine's sample rate, rounded down to the glide's 128-sample planning
// period, and written into that edit box whenever it may have changed: at
// initialisation, on insertion, on a sample-rate change and on a trigger at
// the time input.

#include "model/InstCustomPrimitive.h"
#include "sound/EngineListeners.h"

class CInstStreamDezip : public CInstCustomPrimitive, public ISampleRateListener {
public:
    static constexpr short kTypeId = 535;
    static constexpr int kModuleResource = 4005;
    static constexpr float kDefaultMilliseconds = 40.0f;

    CInstStreamDezip(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamDezip() override;

    CString GetName() override { return "De-zip"; }
    CString GetDescription() override { return "Smooths steps in a stream over a time in milliseconds"; }
    void Initialise() override;
    void OnInserted() override;
    void OnRemoved() override;
    void L2R_TriggerId(int id, short index) override;
    void OnSampleRateChanged() override { ApplyTime(); }

    // The glide time in samples for a time in milliseconds at a rate.
    static int GlideSamples(float milliseconds, float sampleRate);

private:
    void ApplyTime();
    void ListenToSampleRate(bool listen);
};

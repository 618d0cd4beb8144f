#pragma once

// CInstXSettings (167): an option list of engine and audio-driver settings;
// output 0 gives the value of the chosen one and fires when the user picks
// a row. The driver's buffer sizes are known only while the multichannel
// driver runs; JACK has one period size, so the preferred, smallest and
// largest sizes are that period and the granularity is 0.
//
// Threads: the GUI thread.

#include "sound/devices/InstOptionSelector.h"

class CInstXSettings : public CInstOptionSelector {
public:
    static constexpr short kTypeId = 167;
    CInstXSettings(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "X Settings"; }
    CString GetDescription() override { return "The value of an engine or audio driver setting"; }
    void DetachLinks() override { CInst::DetachLinks(); }
    void AttachLinks() override { CInst::AttachLinks(); }
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void SelectOption(int index, int byUser) override;

    virtual void FillOptions();

private:
    double ChosenValue();
};

/*
 * Lets a test build a small graph in a synth's root module, push MIDI into an input and read the
 * results from probes. Components and probes go into the root module's contents, and the pointers
 * handed back are plain ones that the test must not delete. A test adds and links first, then
 * sends, since a probe sees only what comes over its links.
 */
#pragma once

// MIDI components in a root module with a manual clock, driven and watched
// by probes.

#include "../support/MidiProbe.h"

#include "sound/EngineMutex.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "platform/Clock.h"
#include "model/MidiMessage.h"
#include "sound/Voices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qmtest {

class MidiComponentTest : public ::testing::Test {
protected:
    // A destructor's body runs before the members are destroyed, so the synth is already marked as
    // closing when it is torn down.
    ~MidiComponentTest() override { synth.SetClosing(true); }

    CInst* Add(short typeId)
    {
        CInst* component = root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root, 10, 10));
        EXPECT_NE(component, nullptr) << typeId;
        return component;
    }
    CMidiProbe* Probe(const std::vector<int>& outputs, const std::vector<int>& inputs = {})
    {
        return static_cast<CMidiProbe*>(
            root->GetContents().AddComponent(std::make_unique<CMidiProbe>(root, outputs, inputs)));
    }
    void Link(CInst* from, int output, CInst* to, int input) { root->CreateLink(from, to, output, input); }
    // A probe that receives everything on each output of component.
    CMidiProbe* Watch(CInst* component)
    {
        std::vector<int> inputs;
        for (int i = 0; i < component->GetOutputCount(); ++i)
            inputs.push_back(component->GetOutput(i)->GetType());
        CMidiProbe* probe = Probe({}, inputs);
        for (int i = 0; i < component->GetOutputCount(); ++i)
            Link(component, i, probe, i);
        return probe;
    }
    void Send(CInst* component, const CMidiMessage& message, short input = 0)
    {
        component->L2R_Midi(synth.NewRunTimeId(), message, input);
    }

    // Members are built in this order: the synth takes the clock, and root comes from the synth.
    CManualClock clock{0};
    CSynth synth{nullptr, clock};
    CInstCustom* root = synth.GetRootModule();
};

} // namespace qmtest

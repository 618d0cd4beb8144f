#pragma once

// A sink of the data-component fixture that counts the MIDI messages it
// receives, added straight to the fixture's root module.

#include "../adaptive/AdaptiveFixture.h"
#include "model/MidiMessage.h"
#include "model/ModuleContents.h"

namespace qmtest {

class CMidiSink : public CSink {
public:
    using CSink::CSink;
    void L2R_Midi(int, const CMidiMessage&, short) override { ++messages; }
    int messages = 0;
};

inline CMidiSink* AddMidiSink(CInstCustom& root, IModelEngine& engine)
{
    return static_cast<CMidiSink*>(
        root.GetContents().AddComponent(std::make_unique<CMidiSink>(kSinkType, &engine, &root, 0, 0)));
}

} // namespace qmtest

/*
 * Adds components to the engine's root module, joins test sources and sinks to their pins, and
 * empties the module while the engine still exists. A test calls Add, then SourceInto or SinkOf,
 * then Trigger, and reads the component or the sink's list. The run mode and folder scopes are
 * declared before the engine, so they are in place when it is built and outlast it.
 */
#pragma once

// An engine whose default file folder is a fresh temporary folder, with
// sources to feed a component's inputs and sinks that count its triggers.

#include "../../support/ScopedRunMode.h"
#include "../../support/ScopedXdgFolders.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"

#include <gtest/gtest.h>

namespace qmtest {

class SystemFixture : public ::testing::Test {
protected:
    SystemFixture()
    {
        EnsureFixtureSymbols();
        synth.SetSchematicLocation(CString(folders.Path("schematic.qms").c_str()));
    }
    ~SystemFixture() override { root->GetContents().Clear(); }

    template <class T>
    T* Add(short typeId)
    {
        auto* made = dynamic_cast<T*>(root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 0, 0)));
        EXPECT_NE(made, nullptr) << "type " << typeId;
        return made;
    }
    CSource* SourceInto(CInst* to, int input, int type)
    {
        auto* source = Add<CSource>(kSourceType);
        source->GetOutput(0)->SetType(type);
        root->CreateLink(source, to, 0, input);
        return source;
    }
    CSink* SinkOf(CInst* from, int output)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(ctTrigger);
        root->CreateLink(from, sink, output, 0);
        // Drops whatever arrived while the link was made, so tests count from zero.
        sink->triggers.clear();
        return sink;
    }
    void Trigger(CInst* component, int input) { component->L2R_TriggerId(synth.NewRunTimeId(), input); }

    ScopedRunMode editorMode{0};
    ScopedXdgFolders folders;
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();
};

} // namespace qmtest

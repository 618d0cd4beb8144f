#pragma once

// A small schematic for the fuzz entries that drive components rather than
// a loader: an engine of its own without a host, components made by the
// factory in its root module, and sources whose outputs answer the values
// the entry sets. Each input gets a schematic of its own, so that no input
// depends on the ones before it.

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"

#include <cstdlib>
#include <memory>

// One output of each value type the fuzzed inputs take: 0 Int, 1 Float,
// 2 String, 3 Boolean, 4 Trigger.
class CFuzzSource : public CInst {
public:
    enum Output { Int, Float, String, Boolean, Trigger, Count };

    CFuzzSource(CSynth* engine, CInstCustom* parent) : CInst(0, engine, parent, 0, 0)
    {
        const int types[Count] = {ctInt, ctFloat, ctString, ctBoolean, ctTrigger};
        for (int i = 0; i < Count; ++i)
            AddOutput(std::make_unique<CConnectorOut>(this, i, 0, 0))->SetType(types[i]);
    }
    int R2L_GetInt(int, short) override { return intValue; }
    float R2L_GetFloat(int, short) override { return floatValue; }
    CString R2L_GetString(int, short) override { return stringValue; }
    bool R2L_GetBoolean(int, short) override { return booleanValue; }

    // A trigger from the output, as a schematic sends one.
    void Fire(int output) { GetOutput(output)->Trigger(NewTriggerId()); }

    int intValue = 0;
    float floatValue = 0.0f;
    CString stringValue;
    bool booleanValue = false;
};

class CFuzzSchematic {
public:
    CInstCustom& Root() { return *engine.GetRootModule(); }

    template <class T>
    T* Make(short typeId = T::kTypeId)
    {
        CInst* made = Root().GetContents().AddComponent(Root().CreateComponent(typeId, &engine, 10, 10));
        T* typed = dynamic_cast<T*>(made);
        if (!typed)
            std::abort(); // the factory does not know the type: the entry is wrong
        return typed;
    }
    CFuzzSource* Source()
    {
        return static_cast<CFuzzSource*>(
            Root().GetContents().AddComponent(std::make_unique<CFuzzSource>(&engine, &Root())));
    }
    // A source linked to the component's input, from its output of that type.
    CFuzzSource* Feed(CInst* component, int input, CFuzzSource::Output type)
    {
        CFuzzSource* source = Source();
        Link(source, type, component, input);
        return source;
    }
    void Link(CInst* from, int output, CInst* to, int input)
    {
        if (!TryLink(from, output, to, input))
            std::abort(); // a link the entry means to make is refused: the entry is wrong
    }
    // A link the input asks for, which the schematic may refuse as the
    // editor does (an output the component does not have, a link to
    // itself): false then, and nothing is linked.
    bool TryLink(CInst* from, int output, CInst* to, int input)
    {
        return Root().CreateLink(from, to, output, input) != nullptr;
    }
    int NewId() { return engine.NewRunTimeId(); }

    CSynth engine;
};

#pragma once

// A schematic window that keeps an undo history of state changes: each
// step the state before (GetData) and after, the new one applied.

#include "model/Inst.h"
#include "model/StateData.h"
#include "tests/support/StubSchematicView.h"

#include <memory>
#include <vector>

namespace qmtest {

class CUndoRecorder : public CStubSchematicView {
public:
    struct Step {
        CInst* component;
        std::unique_ptr<CStateData> before, after;
    };
    void RecordStateChange(CInst* component, std::unique_ptr<CStateData> state) override
    {
        std::unique_ptr<CStateData> before(component->GetData());
        component->SetData(state.get());
        steps.push_back({component, std::move(before), std::move(state)});
    }
    void Undo() { steps.back().component->SetData(steps.back().before.get()); }
    std::vector<Step> steps;
};

} // namespace qmtest

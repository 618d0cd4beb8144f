// The cost of the component model's hot paths: a value pulled and a trigger
// pushed through a chain of components, each hop a connector, a link with
// its feedback guard and the next component.

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/RunTimeId.h"

#include <benchmark/benchmark.h>

namespace {

// One input, one output; pulls add one to what the input gives, triggers
// are handled once per wave and sent on.
class CRelayInst : public CInst {
public:
    CRelayInst(CInstCustom* parent, int type) : CInst(0, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 1))->SetType(type);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 4, 1))->SetType(type);
    }
    float R2L_GetFloat(int id, short) override { return GetInput(0)->GetFloat(id) + 1.0f; }
    void L2R_TriggerId(int id, short) override
    {
        if (UpdateIfChanged(id, m_lastId))
            GetOutput(0)->Trigger(id);
    }
};

struct Chain {
    Chain(int length, int type)
    {
        CInst* previous = nullptr;
        for (int i = 0; i < length; ++i) {
            CInst* next = root.GetContents().AddComponent(std::make_unique<CRelayInst>(&root, type));
            if (previous) {
                auto* link = new CLink(&root);
                link->SetFrom(previous->GetOutput(0));
                link->SetTo(next->GetInput(0));
                root.GetContents().AddLink(link);
            }
            previous = next;
        }
        last = previous;
    }
    CSynth synth;
    CInstCustom root{CInstCustom::kTypeId, &synth, nullptr, 0, 0};
    CInst* last = nullptr;
};

void BM_FloatPullThroughChain(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)), ctFloat);
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.last->GetInput(0)->GetFloat(chain.last->NewTriggerId()));
    state.SetItemsProcessed(state.iterations() * (state.range(0) - 1));
}
BENCHMARK(BM_FloatPullThroughChain)->Arg(2)->Arg(16);

void BM_TriggerThroughChain(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)), ctTrigger);
    CInst* first = chain.root.GetContents().GetComponent(0);
    for (auto _ : state)
        first->GetOutput(0)->Trigger(first->NewTriggerId());
    state.SetItemsProcessed(state.iterations() * (state.range(0) - 1));
}
BENCHMARK(BM_TriggerThroughChain)->Arg(2)->Arg(16);

void BM_ConnectorTypeLookup(benchmark::State& state)
{
    unsigned int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetConnectorType(id));
        id = (id + 7) % 52;
    }
}
BENCHMARK(BM_ConnectorTypeLookup);

} // namespace

/*
 * Connects the engine's teaching goals to the schematic. The component makes itself the goals'
 * progress receiver when it is made, attached or inserted, and gives that up when it is detached,
 * removed or destroyed. A goal change or an input trigger refreshes the two cached counts and then
 * fires the outputs; the counts are pulled from that cache, but the report is fetched from the
 * engine at each pull.
 */
#include "components/data/adaptive/InstGoalProgress.h"

#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

CInstGoalProgress::CInstGoalProgress(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    RegisterWithParent();
    TakeOver();
}

// The engine must not keep a component that is gone: a module deleted with
// its contents never removes them one by one.
CInstGoalProgress::~CInstGoalProgress()
{
    StandDown();
}

void CInstGoalProgress::TakeOver()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->GetTeachingGoals().SetProgress(this);
}

void CInstGoalProgress::StandDown()
{
    // Can run several times for one component, for example at removal and again in the destructor.
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->GetTeachingGoals().ClearProgress(this);
}

void CInstGoalProgress::DetachLinks()
{
    // The reverse order of AttachLinks: what was set up after the base class attached is taken
    // down before it detaches.
    UnregisterFromParent();
    StandDown();
    CInst::DetachLinks();
}

void CInstGoalProgress::AttachLinks()
{
    CInst::AttachLinks();
    RegisterWithParent();
    TakeOver();
}

void CInstGoalProgress::OnRemoved()
{
    StandDown();
    CInst::OnRemoved();
}

void CInstGoalProgress::OnInserted()
{
    CInst::OnInserted();
    TakeOver();
}

void CInstGoalProgress::FireOutputs()
{
    // One id for all three outputs makes them a single wave to components that compare trigger
    // ids.
    const int id = NewTriggerId();
    for (int index = 0; index < 3; ++index)
        if (CConnectorOut* output = GetOutput(index))
            output->Trigger(id);
}

void CInstGoalProgress::OnGoalsChanged()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    // Both counts must be current before FireOutputs, because a pull during the triggers gets the
    // cached members.
    m_goalCount = static_cast<int>(synth->GetTeachingGoals().Items().size());
    m_completedCount = synth->GetTeachingGoals().CountCompleted();
    FireOutputs();
}

void CInstGoalProgress::L2R_TriggerId(int /*id*/, short /*index*/)
{
    // Cleared ahead of the engine check, so the completed count drops to 0 even without an engine;
    // the outputs then don't fire.
    m_completedCount = 0;
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    m_goalCount = static_cast<int>(synth->GetTeachingGoals().Items().size());
    synth->GetTeachingGoals().Reset();
    FireOutputs();
}

int CInstGoalProgress::R2L_GetInt(int /*id*/, short index)
{
    switch (index) {
    case 0: return m_goalCount;
    case 1: return m_completedCount;
    default: return 0;
    }
}

CString CInstGoalProgress::R2L_GetString(int /*id*/, short /*index*/)
{
    CString report;
    if (CSynth* synth = SynthOf(GetEngine()))
        JoinStrings(synth->GetTeachingGoals().GetReport(), report, "\r\n", true);
    return report;
}

REGISTER_COMPONENT_CLASS(CInstGoalProgress, CreateComponentOf<CInstGoalProgress>);

/*
 * Keeps a goal that its first trigger completes, together with the seconds elapsed since the run
 * started. While it is part of a model the goal sits in the synth's list and is registered with
 * its parent, and the link and insertion hooks keep both in step. Changes to the completed state
 * made by a trigger, a new type or a new name end in a progress update. An engine for which
 * SynthOf yields null gets no list handling.
 */
#include "components/data/adaptive/InstAllTeachingGoal.h"

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"

#include <ctime>

namespace {

constexpr WORD kTypeDataVersion = 152;

} // namespace

CInstAllTeachingGoal::CInstAllTeachingGoal(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{
    if (SynthOf(GetEngine())) {
        RegisterWithParent();
        Join();
    }
}

// A module deleted with its contents does not remove them one by one: the
// engine's list must not keep a goal that is gone. The progress component is
// not told, since it may be going with the same module.
CInstAllTeachingGoal::~CInstAllTeachingGoal()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->GetTeachingGoals().Remove(this);
}

void CInstAllTeachingGoal::Join()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->AddTeachingGoal(this);
}

void CInstAllTeachingGoal::Leave()
{
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->RemoveTeachingGoal(this);
}

void CInstAllTeachingGoal::ClearAndUpdate()
{
    // The state is cleared before the update, so the progress is worked out with this goal open.
    m_completed = false;
    m_seconds = 0;
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->UpdateGoalProgress();
}

const CInstAllBase::TypeRows& CInstAllTeachingGoal::GetTypeCombinations()
{
    // One column per row, as the component has an input and no output.
    static const TypeRows rows = {{ctTrigger}, {ctFloat}, {ctInt},        {ctString},   {ctBoolean},
                                  {ctColour},  {ctArea},  {ctFloatArray}, {ctIntArray}, {ctStringArray}};
    return rows;
}

// ---- Saved data ---------------------------------------------------------------------

void CInstAllTeachingGoal::LoadData(CArchive& ar, WORD version)
{
    // From version 152 the type data precedes the goal's own fields; reading it in an older file
    // would consume those fields.
    if (version >= kTypeDataVersion)
        CInstAllBase::LoadData(ar, version);
    BYTE completed = 0;
    ar >> completed >> m_seconds;
    m_completed = completed != 0;
    // Older files carry no types, so they are worked out here, after the fields are read.
    if (version < kTypeDataVersion)
        ResolveTypes(true, -1);
}

void CInstAllTeachingGoal::SaveData(CArchive& ar)
{
    CInstAllBase::SaveData(ar);
    // Order and widths must match LoadData: one byte, then the seconds.
    ar << static_cast<BYTE>(m_completed ? 1 : 0) << m_seconds;
}

// ---- Engine list --------------------------------------------------------------------

void CInstAllTeachingGoal::DetachLinks()
{
    // The goal leaves the list and its parent before the base detaches; AttachLinks mirrors this
    // by calling the base first.
    if (SynthOf(GetEngine())) {
        UnregisterFromParent();
        Leave();
    }
    CInstAllBase::DetachLinks();
}

void CInstAllTeachingGoal::AttachLinks()
{
    CInstAllBase::AttachLinks();
    if (SynthOf(GetEngine())) {
        Join();
        RegisterWithParent();
    }
}

void CInstAllTeachingGoal::OnInserted()
{
    CInstAllBase::OnInserted();
    Join();
}

void CInstAllTeachingGoal::OnRemoved()
{
    // Leaves before the base removal, the reverse of OnInserted.
    Leave();
    CInstAllBase::OnRemoved();
}

// ---- Completion ---------------------------------------------------------------------

void CInstAllTeachingGoal::L2R_TriggerId(int /*id*/, short /*index*/)
{
    // Later triggers change nothing, so the time of the first one stands.
    if (m_completed)
        return;
    // Set before the synth is looked up, so the goal completes even without one; the seconds then
    // stay as they were.
    m_completed = true;
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    const double elapsed =
        std::difftime(std::time(nullptr), static_cast<std::time_t>(synth->GetRunState().GetStartTime()));
    // A start at 1000 and a trigger at 1042 record 42.
    m_seconds = static_cast<int>(elapsed);
    synth->UpdateGoalProgress();
}

void CInstAllTeachingGoal::OnTypesChanged(int /*id*/)
{
    // An open goal has nothing to clear, so it causes no progress update.
    if (m_completed)
        ClearAndUpdate();
}

void CInstAllTeachingGoal::SetGoalText(const CString& text)
{
    SetLabel(text);
    if (m_completed) {
        m_completed = false;
        m_seconds = 0;
    }
    // Runs for an open goal too, since its label has changed.
    if (CSynth* synth = SynthOf(GetEngine()))
        synth->UpdateGoalProgress();
}

REGISTER_COMPONENT_CLASS(CInstAllTeachingGoal, CreateComponentOf<CInstAllTeachingGoal>);

/*
 * Turns changes of the host's transport values into triggers on component outputs. The base class
 * registers for the kinds its subclass names and maps a reported kind back to an output by its
 * position in that list. The trigger carries no value: the subclasses answer pulls by reading the
 * current one afresh. Registration is dropped in OnRemoved and taken up again in OnInserted.
 */
#include "components/system/InstPlaybackInfo.h"

#include "model/ComponentFactory.h"
#include "model/InstRemoval.h"
#include "model/ConnectorOut.h"
#include "sound/PlaybackValues.h"

#include <utility>

CInstPlaybackInfo::CInstPlaybackInfo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                     std::vector<int> kinds)
    : CInst(typeId, engine, parent, x, y), IPlaybackInfoListener(engine), m_kinds(std::move(kinds))
{
    Listen(true);
    RegisterWithParent();
}

CInstPlaybackInfo::~CInstPlaybackInfo()
{
    // After OnRemoved this is a second removal of the same listeners. It is still needed for a
    // component deleted while inserted, which would otherwise leave its pointer registered.
    Listen(false);
    UnregisterFromParent();
}

void CInstPlaybackInfo::Listen(bool on)
{
    for (int kind : m_kinds)
        on ? AddPlaybackListener(kind, this) : RemovePlaybackListener(kind, this);
}

// Out of the schematic the component hears nothing; put back, it waits for
// the next change.
void CInstPlaybackInfo::DetachLinks()
{
    DetachLinksThenRemove(*this);
}

void CInstPlaybackInfo::AttachLinks()
{
    AttachLinksThenInsert(*this);
}

void CInstPlaybackInfo::OnRemoved()
{
    Listen(false);
}

void CInstPlaybackInfo::OnInserted()
{
    Listen(true);
}

void CInstPlaybackInfo::OnPlaybackInfoChanged(int kind, int id)
{
    // For CInstTimeSignature a change of kPlaybackDenominator matches m_kinds[1] and fires output
    // 1 alone. The loop does not stop at a match, so a kind listed twice would fire both outputs.
    for (std::size_t output = 0; output < m_kinds.size(); ++output)
        if (m_kinds[output] == kind)
            if (CConnectorOut* connector = GetOutput(static_cast<int>(output)))
                connector->Trigger(id);
}

CInstTempo::CInstTempo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPlaybackInfo(typeId, engine, parent, x, y, {kPlaybackTempo})
{}

float CInstTempo::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return static_cast<float>(GetPlaybackValue(kPlaybackTempo));
}

CInstTimeSignature::CInstTimeSignature(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPlaybackInfo(typeId, engine, parent, x, y, {kPlaybackNumerator, kPlaybackDenominator})
{}

float CInstTimeSignature::R2L_GetFloat(int /*id*/, short index)
{
    // The cases keep the order of the kinds given to the constructor, so the output that fires is
    // the one whose value changed.
    switch (index) {
    case 0: return static_cast<float>(GetPlaybackValue(kPlaybackNumerator));
    case 1: return static_cast<float>(GetPlaybackValue(kPlaybackDenominator));
    default: return 0.0f;
    }
}

CInstOfflineMode::CInstOfflineMode(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPlaybackInfo(typeId, engine, parent, x, y, {kPlaybackOffline})
{}

bool CInstOfflineMode::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return IsPlaybackFlagSet(kPlaybackOffline);
}

REGISTER_COMPONENT_CLASS(CInstTempo, CreateComponentOf<CInstTempo>);
REGISTER_COMPONENT_CLASS(CInstTimeSignature, CreateComponentOf<CInstTimeSignature>);
REGISTER_COMPONENT_CLASS(CInstOfflineMode, CreateComponentOf<CInstOfflineMode>);

/*
 * Keeps two parallel lists of the attached controllers, filled on a refresh trigger and handed out
 * by pointer when pulled.
 */
#include "components/hardware/gamecontrollers/InstDirectInputJoystickList.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/gamecontrollers/DirectInputJoystick.h"
#include "components/hardware/gamecontrollers/XInputPad.h"
#include "model/ComponentFactory.h"

namespace {

constexpr int inRefresh = 0;
constexpr int outNames = 0, outGuids = 1;

} // namespace

StringArray* CInstDirectInputJoystickList::R2L_GetStringArray(int /*id*/, short index)
{
    // Covers both outputs, as names and GUIDs are filled in pairs.
    if (m_names.empty())
        return nullptr;
    return index == outNames ? &m_names : index == outGuids ? &m_guids : nullptr;
}

void CInstDirectInputJoystickList::L2R_TriggerId(int /*id*/, short index)
{
    if (index != inRefresh)
        return;
    // Emptied first, so that without the controller layer the outputs still fire and the consumers
    // lose the old entries.
    m_names.clear();
    m_guids.clear();
    if (CheckGameControllerLayer())
        EnumerateJoysticks(m_names, m_guids);
    const int id = NewTriggerId();
    Fire(*this, outNames, id);
    Fire(*this, outGuids, id);
}

REGISTER_COMPONENT_CLASS(CInstDirectInputJoystickList, CreateComponentOf<CInstDirectInputJoystickList>);

#pragma once

// What the actions do after a change so that wireless pairings and the
// components' shown values follow it:
//
// - a component put back into the schematic (or re-keyed) is initialised
//   quietly, as while loading, so that its inputs read their links again;
// - a transmitter that moved finds its receivers from its present place,
//   and a wireless component is paired again by its present type;
// - the receivers that a set of components fed hear a trigger, so that
//   they show that their transmitter is gone (or back).
//
// Threads: the GUI thread only.

#include "model/ModuleRef.h"

#include <vector>

// Nothing for an empty handle.
void InitialiseQuietly(const CModuleRef& handle);
// The transmitters at and below the component find their receivers again,
// then the component its partners by its present type.
void RefreshWireless(const CModuleRef& handle);
// Output 0 of every receiver that the set's transmitters feed (module: the
// module shown when the action was made) fires, all with one fresh
// run-time id of that module; a receiver fed twice fires twice.
void RetriggerFedReceivers(const CModuleRef& module, const std::vector<CModuleRef>& set);
// Output 0 of every receiver of the module's tree on the channel (type and
// label) fires, all with one fresh run-time id of that module.
void RetriggerChannelReceivers(const CModuleRef& module, int type, const CString& label);

// The connector types at both ends of a link, before a link action ran
// and after its Do.
struct LinkEndTypes {
    int sourceBefore = 0;
    int targetBefore = 0;
    int sourceAfter = 0;
    int targetAfter = 0;
};
// A changed link into or out of wireless components: a receiver at the
// source end passes its value on, a local transmitter at the target end its
// input.
void NotifyLinkEnds(const CModuleRef& source, const CModuleRef& target);
// Each wireless end is re-keyed from the type it had before the step just
// taken: its before type after a do or redo, its after type after an undo.
void RelinkLinkEnds(const CModuleRef& source, const CModuleRef& target, const LinkEndTypes& types, bool afterUndo);

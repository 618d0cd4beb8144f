#pragma once

// What the front-panel editing asks of a module's panel: the GUI items (the
// module GUI ports of the panels placed on it) that a GUI port's view output
// reaches, the receivers of the one transmitter that spreads that output
// (the panel's views, in drawing order), and from a component's output 0
// the view areas of the ports it reaches.
//
// Each collection runs a fresh wave over the links, so nothing here changes
// the schematic. All rectangles are in grid units.
//
// Threads: the GUI thread.

#include "model/GuiItemList.h"
#include "platform/Geometry.h"

#include <vector>

class CInst;
class CInstCustom;
class CInstModuleGui;
class CInstWirelessIn;
class CInstWirelessOut;

// The GUI port whose items are collected: the module's first front panel
// with frontPanel, else its first properties panel with properties, else
// the panel it shows; null without one.
CInstModuleGui* ChooseModuleGui(CInstCustom* module, bool frontPanel, bool properties);
// Appends the items below the chosen GUI port; true when it found any.
bool CollectGuiItems(CInstCustom* module, CGuiItemList& items, bool frontPanel, bool properties);
// When exactly one transmitter takes the chosen GUI port's view output: that
// transmitter and its receivers in their order; true when any were appended.
bool CollectGuiDrawItems(CInstCustom* module, std::vector<CInstWirelessIn*>& receivers, CInstWirelessOut*& transmitter,
                         bool frontPanel, bool properties);
// The view areas of the module GUI ports reached from output 0, in the
// order the wave met them.
std::vector<RectF> GetLinkedViewAreas(CInst* component);
// Their union; a zero rectangle when there are none.
RectF GetLinkedViewBounds(CInst* component);
bool IsLinkedToModuleGui(CInst* component, const CInstModuleGui* port);

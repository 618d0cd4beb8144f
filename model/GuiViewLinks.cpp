/*
 * Answers panel questions by following view links from a GUI port or from a component's output 0.
 * The collecting calls first choose the module's port, then either run a view wave or look for the
 * transmitter on that port's output. The area and port queries share one wave helper and differ
 * only in what they do with its items.
 */
#include "model/GuiViewLinks.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/Link.h"

#include <algorithm>

namespace {

CGuiItemList ItemsFromOutput(CInst* component)
{
    // Stays empty without a component, an output 0 or an engine; the new trigger id makes each
    // call a wave of its own.
    CGuiItemList items;
    CConnectorOut* output = component ? component->GetOutput(0) : nullptr;
    if (output && component->GetEngine())
        output->GetGuiItems(component->NewTriggerId(), &items);
    return items;
}

} // namespace

CInstModuleGui* ChooseModuleGui(CInstCustom* module, bool frontPanel, bool properties)
{
    if (!module)
        return nullptr;
    // With both flags set the front panel wins; a missing panel falls through to the next choice.
    if (frontPanel && module->FindFrontPanelGui())
        return module->FindFrontPanelGui();
    if (properties && module->FindPropertiesGui())
        return module->FindPropertiesGui();
    return module->GetCurrentGui();
}

bool CollectGuiItems(CInstCustom* module, CGuiItemList& items, bool frontPanel, bool properties)
{
    CInstModuleGui* gui = ChooseModuleGui(module, frontPanel, properties);
    if (!gui)
        return false;
    // Collected apart, so the caller's list is untouched when CollectViews fails.
    CGuiItemList found;
    if (!gui->CollectViews(found))
        return false;
    items.AppendAll(found);
    return true;
}

bool CollectGuiDrawItems(CInstCustom* module, std::vector<CInstWirelessIn*>& receivers, CInstWirelessOut*& transmitter,
                         bool frontPanel, bool properties)
{
    CInstModuleGui* gui = ChooseModuleGui(module, frontPanel, properties);
    CConnectorOut* output = gui ? gui->GetOutput(0) : nullptr;
    if (!output)
        return false;
    CInstWirelessOut* only = nullptr;
    int transmitters = 0;
    // Counts links, not distinct transmitters: two links into the same one give 2 and fail the
    // test below.
    for (CLink* link : output->GetLinks()) {
        CInst* owner = link && link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr;
        if (auto* out = dynamic_cast<CInstWirelessOut*>(owner)) {
            only = out;
            ++transmitters;
        }
    }
    if (transmitters != 1)
        return false;
    transmitter = only;
    InstList listed;
    only->AppendReceivers(listed);
    // The caller's list may already hold receivers, so success is measured by growth, not by size.
    const std::size_t before = receivers.size();
    for (CInst* receiver : listed)
        if (auto* in = dynamic_cast<CInstWirelessIn*>(receiver))
            receivers.push_back(in);
    return receivers.size() > before;
}

std::vector<RectF> GetLinkedViewAreas(CInst* component)
{
    std::vector<RectF> areas;
    for (CInstModuleGui* item : ItemsFromOutput(component))
        areas.push_back(item->GetViewArea());
    return areas;
}

RectF GetLinkedViewBounds(CInst* component)
{
    const std::vector<RectF> areas = GetLinkedViewAreas(component);
    if (areas.empty())
        return RectF();
    // Starts from the first area, since starting from zeros would stretch the union to the origin.
    // Areas (2,3,4,5) and (10,1,2,2) give edges 2, 1, 12 and 8, hence (2,1,10,7).
    float left = areas[0].X, top = areas[0].Y, right = areas[0].GetRight(), bottom = areas[0].GetBottom();
    for (const RectF& area : areas) {
        left = std::min(left, area.X);
        top = std::min(top, area.Y);
        right = std::max(right, area.GetRight());
        bottom = std::max(bottom, area.GetBottom());
    }
    return RectF(left, top, right - left, bottom - top);
}

bool IsLinkedToModuleGui(CInst* component, const CInstModuleGui* port)
{
    if (!port)
        return false;
    for (CInstModuleGui* item : ItemsFromOutput(component))
        if (item == port)
            return true;
    return false;
}

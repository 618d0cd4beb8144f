#pragma once

// A module M at grid (10, 10) in the editor's root whose front panel (its
// GUI port, body 20 x 14) holds the panels of sub-modules: each item is a
// sub-module whose GUI port the panel's View output feeds through the
// sub-module's input port, or through a View transmitter whose receiver in
// the sub-module feeds the port. A second module built the same way makes a
// synchronised copy.

#include "EditorFixture.h"

#include "model/InstAllIn.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/Link.h"

#include <vector>

namespace qmtest {

class GuiPanelTest : public EditorTest {
protected:
    GuiPanelTest() { viewed = AddPanelModule(10, 10, panel); }

    CInstCustom* AddPanelModule(int x, int y, CInstModuleGui*& gui)
    {
        CInstCustom* module = AddModule(x, y);
        gui = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
            module->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 2, 2)));
        gui->SetBodySize(20, 14);
        gui->FitToModule();
        return module;
    }

    static CLink* Connect(CInstCustom* in, CConnectorOut* from, CConnectorIn* to)
    {
        auto* link = new CLink(in);
        link->SetFrom(from);
        link->SetTo(to);
        in->GetContents().AddLink(link);
        return link;
    }

    // A sub-module of M labelled label whose panel lies at area (grid units)
    // in M's panel; it is the panel's topmost item so far.
    CInstModuleGui* AddItem(const char* label, const RectF& area) { return AddItemTo(viewed, panel, label, area); }

    // With a transmitter (see AddViewTransmitterTo) the sub-module's panel is
    // fed by a receiver of it, which the transmitter lists last.
    CInstModuleGui* AddItemTo(CInstCustom* module, CInstModuleGui* gui, const char* label, const RectF& area,
                              CInstWirelessOut* transmitter = nullptr)
    {
        int below = 0;
        for (CInstCustom* sub : subs)
            below += sub->GetParent() == module ? 1 : 0;
        CInstCustom* sub = AddModule(30, 4 + 4 * below, module);
        sub->SetLabel(label);
        CInst* feed = nullptr;
        if (transmitter) {
            feed = sub->GetContents().AddComponent(sub->CreateComponent(CInstWirelessIn::kTypeId, &synth, 2, 2));
            feed->SetLabel(transmitter->GetLabel());
        } else {
            feed = sub->GetContents().AddComponent(sub->CreateComponent(CInstAllIn::kTypeId, &synth, 2, 2));
        }
        feed->GetOutput(0)->SetType(ctView);
        auto* item = static_cast<CInstModuleGui*>(
            sub->GetContents().AddComponent(sub->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 6, 2)));
        if (transmitter)
            transmitter->FindReceivers();
        else
            Connect(module, gui->GetOutput(0), sub->GetInput(0));
        Connect(sub, feed->GetOutput(0), item->GetInput(0));
        item->SetViewArea(true, area);
        subs.push_back(sub);
        return item;
    }

    // A View transmitter in module fed by the module's panel, whose receivers
    // are the views of the panel in their drawing order.
    CInstWirelessOut* AddViewTransmitterTo(CInstCustom* module, CInstModuleGui* gui, int x, int y)
    {
        auto* transmitter = static_cast<CInstWirelessOut*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstWirelessOut::kTypeId, &synth, x, y)));
        transmitter->SetLabel("views");
        transmitter->GetInput(0)->SetType(ctView);
        Connect(module, gui->GetOutput(0), transmitter->GetInput(0));
        return transmitter;
    }

    CInstCustom* viewed = nullptr;
    CInstModuleGui* panel = nullptr;
    std::vector<CInstCustom*> subs;
};

} // namespace qmtest

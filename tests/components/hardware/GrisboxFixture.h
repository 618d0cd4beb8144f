#pragma once

// A schematic with the Grisbox hub and the fake board firmware behind the
// fake HID library or a pseudo-terminal; the test thread plays the GUI
// thread: it drains the sync events, lets the firmware stream and ticks
// the hub as the central ticker would.

#include "FakeGrisboxFirmware.h"
#include "HardwareFixture.h"
#include "components/hardware/InstGbxBase.h"
#include "components/hardware/InstGrisbox.h"
#include "model/ConnectorIn.h"
#include "model/ViewMouseEvent.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace qmtest {

// The board's hardware id gives the board id from its ninth character.
inline constexpr unsigned short kBoardVendor = 0x04D8, kBoardProduct = 0xF00D;

enum GrisboxPin { gReconnect, gSelection, gFirstDigital, gFirstChannel = 6, gLevel = 14 };
enum GrisboxOut { gConnected, gStatus, gFirstInput, gFirstAnalog = 6, gFirstFlag = 10, gSpacer = 14, gFirstClaw = 15 };

class GrisboxFixture : public HardwareFixture {
protected:
    // The hubs' reader threads call the links' responders: they end first.
    ~GrisboxFixture() override
    {
        for (CInstGrisbox* hub : hubs)
            hub->GetDevice().Close();
        links.clear();
    }

    // A board on the fake HID library with the firmware behind it.
    int AddBoard(FakeGrisboxFirmware& board, unsigned short release = 0x0107, const wchar_t* product = L"Grisbox 2")
    {
        const int device = fake.add(kBoardVendor, kBoardProduct, release, product, L"Ostrelworks", 1);
        links.push_back(std::make_unique<HidLink>(fake, board, device));
        return device;
    }
    CInstGrisbox* Hub(const char* selection = "")
    {
        auto* hub = Add<CInstGrisbox>(CInstGrisbox::kTypeId);
        hubs.push_back(hub);
        selectionSource = Text(hub, gSelection, selection);
        hub->Initialise();
        return hub;
    }
    void Reconnect(CInstGrisbox* hub) { hub->L2R_TriggerId(Id(), gReconnect); }

    // One tick of the GUI thread.
    void Tick(CInstGrisbox* hub)
    {
        DrainSyncEvents();
        for (auto& link : links)
            link->Stream();
        hub->OnTick();
    }
    // One tick as the ticker paces them, 10 ms apart: in between, the
    // device's thread reads the report the streaming board sent. Ticks in a
    // tight loop can outrun that thread (under emulation by far), and the
    // watchdog then takes a streaming board for a silent one. For boards
    // that stream: the wait for a read is bounded, not skipped.
    void PacedTick(CInstGrisbox* hub)
    {
        CHidDevice& device = hub->GetDevice();
        const int reads = device.GetReadCount();
        DrainSyncEvents();
        for (auto& link : links)
            link->Stream();
        for (int i = 0; i < 2000 && device.IsOpen() && device.GetReadCount() == reads; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hub->OnTick();
    }
    // Ticks until done says so; the ticks it took, or -1.
    int TickUntil(CInstGrisbox* hub, const std::function<bool()>& done, int limit = 3000)
    {
        for (int ticks = 1; ticks <= limit; ++ticks) {
            Tick(hub);
            if (done())
                return ticks;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    // Waits, streaming but not ticking, until done says so.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000; ++i) {
            for (auto& link : links)
                link->Stream();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static bool Has(FakeGrisboxFirmware& board, const std::string& message)
    {
        const auto messages = board.Messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    // Connects over HID and ticks until the version exchange is over (the
    // revision request is the last message of it).
    int Connect(CInstGrisbox* hub, FakeGrisboxFirmware& board)
    {
        board.ClearMessages();
        Reconnect(hub);
        const int ticks = TickUntil(hub, [&] { return Has(board, "2348") && hub->GetRevision() >= 0; });
        if (ticks < 0) {
            std::string messages;
            for (const std::string& message : board.Messages())
                messages += message + " ";
            ADD_FAILURE() << "connected " << hub->R2L_GetBoolean(0, gConnected) << ", revision " << hub->GetRevision()
                          << ", board heard: " << messages;
        }
        return ticks;
    }

    template <class T = CInstGbxBase>
    T* Module(short typeId, CInst* hub, int hubOutput)
    {
        T* module = Add<T>(typeId);
        module->Initialise();
        Link(hub, hubOutput, module, 0);
        return module;
    }

    // Takes the link off input 0, as the editor does.
    void Unplug(CInst* module)
    {
        CConnectorIn* input = module->GetInput(0);
        while (input->HasLinks())
            Unlink(input->GetLink(0));
        input->OnLinksChanged();
    }

    // The text of the message box a click on the component's marker shows.
    std::string ClickMessage(CInst* component)
    {
        std::string shown;
        qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
            shown = request.text;
            return IDOK;
        });
        CViewMouseEvent click;
        click.m_kind = CViewMouseEvent::leftPressed;
        component->OnItemClick(click);
        return shown;
    }

    FakeHid fake;
    std::vector<std::unique_ptr<HidLink>> links;
    std::vector<CInstGrisbox*> hubs;
    CSource* selectionSource = nullptr;
};

} // namespace qmtest

// Without the data-acquisition drivers and the ZigBee device library: the
// first component that needs one says so once per process, and every
// component then stays closed and makes no call. A program of its own,
// since each library is looked up once per process.

#include "../HardwareFixture.h"
#include "components/hardware/labjack/InstLabJack.h"
#include "components/hardware/mcc/InstMcDaq.h"
#include "components/hardware/netvox/InstNetvoxDevices.h"
#include "components/hardware/netvox/InstNetvoxUSB.h"
#include "engine/SyncEventQueue.h"
#include "engine/OptionalDlls.h"
#include "platform/MessageBox.h"

#include <string>
#include <vector>

namespace {

using namespace qmtest;

class DaqMissingTest : public HardwareFixture {};

TEST_F(DaqMissingTest, TheMissingLabJackDriverIsReportedOnceAndNothingOpens)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    ResetOptionalDllWarnings();
    for (short typeId : {CInstLabJack::kTypeId, CInstLabJackLV::kTypeId}) {
        auto* u3 = Add<CInstLabJack>(typeId);
        CSink* connected = Sink(u3, 0);
        u3->L2R_TriggerId(Id(), 0);
        u3->L2R_TriggerId(Id(), 0);
        u3->L2R_TriggerId(Id(), 3);
        u3->OnTick();
        EXPECT_TRUE(connected->triggers.empty()) << typeId;
        EXPECT_FALSE(u3->R2L_GetBoolean(Id(), 0)) << typeId;
        EXPECT_FALSE(u3->GetDevice().IsOpen()) << typeId;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::LabJack).message);
    ResetOptionalDllWarnings();
}

// The Universal Library has no open step: the boards poll from their first
// tick, and without the library every poll and configuration makes no
// call and leaves an error that the status shows.
TEST_F(DaqMissingTest, WithoutTheUniversalLibraryTheStatusShowsAnError)
{
    for (short typeId : {CInstMCDAQ1208FS::kTypeId, CInstMCDAQ1608FS::kTypeId, CInstMCDAQUSBTEMP::kTypeId}) {
        auto* board = Add<CInstMCDAQ>(typeId);
        Text(board, 1, "DO1,AO,D");
        board->L2R_TriggerId(Id(), 2);
        board->L2R_TriggerId(Id(), 3);
        board->L2R_TriggerId(Id(), 4);
        board->OnTick();
        board->OnTick();
        EXPECT_EQ(board->R2L_GetString(Id(), 0), "ERROR (-1)") << typeId;
    }
}

TEST_F(DaqMissingTest, TheMissingZigBeeLibraryIsReportedOnceAndNoNetworkIsFound)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    ResetOptionalDllWarnings();
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* usb = Add<CInstNetvoxUSB>(CInstNetvoxUSB::kTypeId);
        Number(usb, 1, 5);
        Number(usb, 2, 9);
        usb->L2R_TriggerId(Id(), 0);
        EXPECT_FALSE(usb->R2L_GetBoolean(Id(), 0));
        EXPECT_EQ(usb->R2L_GetString(Id(), 1), "Not Connected");
    }
    auto* outlet = Add<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    Text(outlet, 0, "00137A0000012345");
    outlet->L2R_TriggerId(Id(), 1);
    DrainSyncEvents();
    EXPECT_EQ(outlet->GetStatus(), "No Network Found");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::ZigBee).message);
    ResetOptionalDllWarnings();
}

} // namespace

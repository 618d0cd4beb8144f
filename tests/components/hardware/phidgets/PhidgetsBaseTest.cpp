// The Phidgets base as every family uses it, shown on interface kits: the
// address forms and the open calls they make, the attach check, the
// attached output, the re-sending of linked settings on attach, removal,
// and the saved record of every family member.

#include "FakePhidgets.h"

#include "components/hardware/phidgets/InstPhidgets.h"

namespace {

using namespace qmtest;

// Each test drives a component through the fake library and compares the text log of library calls
// that the fake keeps for each handle. A trigger on input 0 opens the device and reports false at
// once; the attach result arrives later from the fake's thread as a sync event. The component
// therefore shows its new state only after the test has drained events, which Triggered and
// OpenAttached do by waiting for a trigger count. LastHandle finds the newest device, so a test
// must ask for it before it opens another component.
constexpr short k004 = 566, k008 = 565, k01616 = 564, k222 = 1026, k888 = 645, kLcd = 567, kTouch = 568;

// Adds nothing of its own; TEST_F takes the suite name from the class.
class PhidgetsBaseTest : public PhidgetsFixture {};

TEST_F(PhidgetsBaseTest, AddressTextsSelectTheOpenCall)
{
    struct Case {
        const char* address;
        const char* open;
    };
    const Case cases[] = {
        {"", "CPhidget_open -1"},
        {"12345", "CPhidget_open 12345"},
        {"-5", "CPhidget_open -5"},
        {"board", "CPhidget_open 0"},
        {" 7 , lab server ", "CPhidget_openRemote 7 [lab server] []"},
        {"7,lab,secret", "CPhidget_openRemote 7 [lab] [secret]"},
        {"7,192.168.0.2,5001", "CPhidget_openRemoteIP 7 [192.168.0.2] 5001 []"},
        {"7,a.b.c.d,5001", "CPhidget_openRemoteIP 7 [a.b.c.d] 5001 []"},
        // A host name with one or two dots is a server id, its port a password.
        {"7,phidgets.example.com,5001", "CPhidget_openRemote 7 [phidgets.example.com] [5001]"},
        {"7,10.0.1,5001", "CPhidget_openRemote 7 [10.0.1] [5001]"},
        // With four parts the second is the address, dotted or not.
        {"7,lab,5001,pw", "CPhidget_openRemoteIP 7 [lab] 5001 [pw]"},
        {"7,10.0.0.1,5001,pw,more", "CPhidget_openRemoteIP 7 [10.0.0.1] 5001 [pw]"},
        {"7\r\n10.0.0.1\r\n80", "CPhidget_openRemoteIP 7 [10.0.0.1] 80 []"},
    };
    // No device is plugged in, so no attach step adds to the log and the whole of it can be
    // compared. A close comes before even the first open of a handle.
    for (const Case& c : cases) {
        CInst* kit = Component(k004, c.address);
        kit->L2R_TriggerId(Id(), 0);
        const std::vector<std::string> log = fake.Log(LastHandle());
        EXPECT_EQ(log, (std::vector<std::string>{"CPhidget_close", c.open})) << '"' << c.address << '"';
    }
}

TEST_F(PhidgetsBaseTest, DottedAddressesHaveFourNumbersAsFarAsTheDotsShow)
{
    // Only the placing of the dots counts: three of them, none leading and no two adjacent. That
    // is why a.b.c.d in the address table above also passes for an IP address.
    EXPECT_TRUE(IsDottedAddress("1.2.3.4"));
    EXPECT_TRUE(IsDottedAddress("10.20.30.40"));
    EXPECT_FALSE(IsDottedAddress(""));
    EXPECT_FALSE(IsDottedAddress(".1.2.3"));
    EXPECT_FALSE(IsDottedAddress("1..2.3"));
    EXPECT_FALSE(IsDottedAddress("1.2..3"));
    EXPECT_FALSE(IsDottedAddress("host.name"));
}

TEST_F(PhidgetsBaseTest, AnExpectedDeviceAttachesAndGetsTheLinkedSettings)
{
    fake.plug(100, 64);
    CInst* kit = Component(k004, "100");
    CSource* out1 = Flag(kit, 3, true);
    CSink* attached = Sink(kit, 0);
    // Before the board attaches, output inputs reach nothing.
    kit->L2R_TriggerId(Id(), 3);
    // The first trigger on the sink is the false report of the opening itself, the second the
    // attach report. The state must be read before draining to be seen as false.
    kit->L2R_TriggerId(Id(), 0);
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
    ASSERT_TRUE(Triggered(attached, 2));
    EXPECT_TRUE(kit->R2L_GetBoolean(Id(), 0));
    PhidgetHandle device = LastHandle();
    // Only the linked output input is sent, once the board is there.
    EXPECT_EQ(fake.Calls(device, "CPhidgetInterfaceKit_setOutputState"),
              (std::vector<std::string>{"CPhidgetInterfaceKit_setOutputState 1 1"}));
    // Linking a value sends it at once.
    fake.clearLog(device);
    // Input n sets board output n - 2, so input 5 becomes index 3 and input 3 becomes index 1.
    // Changing the source's value alone sends nothing; input 3 has to be triggered after it.
    Flag(kit, 5, true);
    out1->b = false;
    kit->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(fake.Calls(device, "CPhidgetInterfaceKit_setOutputState"),
              (std::vector<std::string>{"CPhidgetInterfaceKit_setOutputState 3 1",
                                        "CPhidgetInterfaceKit_setOutputState 1 0"}));
}

TEST_F(PhidgetsBaseTest, ADeviceOfAnotherKindIsClosedAndStaysUnattached)
{
    fake.plug(5, 129); // a 0/0/8 board given to a 0/0/4 component
    CInst* kit = Component(k004, "5");
    CSink* attached = Sink(kit, 0);
    kit->L2R_TriggerId(Id(), 0);
    // A refused device also produces the second trigger, with the state still false, so waiting on
    // the count ends in both cases.
    ASSERT_TRUE(Triggered(attached, 2));
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
    const std::vector<std::string> log = fake.Log(LastHandle());
    ASSERT_GE(log.size(), 2u);
    // The component can judge the device only by its id, so the id query comes directly before the
    // close.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"CPhidget_getDeviceID", "CPhidget_close"}));
}

TEST_F(PhidgetsBaseTest, DeviceIdsOfTheTable)
{
    struct Case {
        short typeId;
        int deviceId;
        bool accepted;
    };
    // One type can accept several device ids, and one id can serve two types: 125 is accepted by
    // both k888 and kLcd.
    const Case cases[] = {
        {k004, 64, true},    {k004, 129, false}, {k008, 129, true}, {k01616, 68, true},  {k222, 54, true},
        {k888, 69, true},    {k888, 125, true},  {k888, 64, false}, {kTouch, 119, true}, {kTouch, 118, true},
        {kTouch, 54, false}, {kLcd, 125, true},  {kLcd, 77, true},
    };
    int serial = 1;
    for (const Case& c : cases) {
        // A serial of its own for each case keeps a component from opening the device of an
        // earlier case.
        fake.plug(serial, c.deviceId);
        CInst* component = Component(c.typeId, std::to_string(serial++).c_str());
        OpenAttached(component);
        EXPECT_EQ(component->R2L_GetBoolean(Id(), 0), c.accepted) << c.typeId << " with " << c.deviceId;
    }
}

TEST_F(PhidgetsBaseTest, ReopeningReportsFalseThenAttachesAgainAndDetachWaits)
{
    fake.plug(9, 64);
    CInst* kit = Component(k004, "9");
    Flag(kit, 2, true);
    OpenAttached(kit);
    PhidgetHandle device = LastHandle();
    fake.clearLog(device);

    // This sink is added after the first attach, so its counts start here: 1 for the reopening, 2
    // for the attach, 3 for the detach and 4 for the repeated attach report.
    CSink* attached = Sink(kit, 0);
    kit->L2R_TriggerId(Id(), 0);
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
    ASSERT_EQ(attached->triggers.size(), 1u);
    ASSERT_TRUE(Triggered(attached, 2));
    EXPECT_TRUE(kit->R2L_GetBoolean(Id(), 0));

    // The handle was taken before the reopening and still reaches the component, so reopening must
    // keep the same device object.
    fake.detach(device);
    ASSERT_TRUE(Triggered(attached, 3));
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
    // Detached, the output inputs send nothing.
    fake.clearLog(device);
    kit->L2R_TriggerId(Id(), 2);
    EXPECT_TRUE(fake.Calls(device, "CPhidgetInterfaceKit_setOutputState").empty());
    // The next attach report sends the linked inputs again.
    fake.fire(device, "CPhidget_set_OnAttach_Handler", 0, 0, 0);
    ASSERT_TRUE(Triggered(attached, 4));
    EXPECT_TRUE(kit->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(fake.Calls(device, "CPhidgetInterfaceKit_setOutputState"),
              (std::vector<std::string>{"CPhidgetInterfaceKit_setOutputState 0 1"}));
}

TEST_F(PhidgetsBaseTest, RemovalClosesAndReinsertionOpensNothing)
{
    fake.plug(3, 64);
    CInst* kit = Component(k004, "3");
    OpenAttached(kit);
    PhidgetHandle device = LastHandle();
    fake.clearLog(device);
    kit->DetachLinks();
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(fake.Log(device), (std::vector<std::string>{"CPhidget_close"}));
    kit->AttachLinks();
    // Draining gives a late attach report the chance to show up; without it the checks below could
    // pass too early.
    DrainSyncEvents();
    EXPECT_EQ(fake.Log(device), (std::vector<std::string>{"CPhidget_close"}));
    EXPECT_FALSE(kit->R2L_GetBoolean(Id(), 0));
}

TEST_F(PhidgetsBaseTest, DestructionClosesThenDeletesTheHandle)
{
    fake.plug(4, 64);
    CInst* kit = Component(k004, "4");
    OpenAttached(kit);
    PhidgetHandle device = LastHandle();
    fake.clearLog(device);
    // Resetting the returned owner destroys the component here, while the fake still holds the
    // handle's log to read.
    root->GetContents().RemoveComponent(kit).reset();
    const std::vector<std::string> log = fake.Log(device);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"CPhidget_close", "CPhidget_delete"}));
}

TEST_F(PhidgetsBaseTest, TheFamilyAsksForThePhidgetsLibraryAndOpensOnlyOnInputZero)
{
    CInst* kit = Component(k004, "1");
    EXPECT_EQ(kit->GetRequiredDlls(), DWORD(rdPhidgets));
    EXPECT_FALSE(kit->IsInputActive(0));
    EXPECT_FALSE(kit->IsInputActive(2)); // not linked
    Flag(kit, 2, true);
    EXPECT_TRUE(kit->IsInputActive(2));
    // Input 1 counts as active because Component has linked the address to it.
    EXPECT_TRUE(kit->IsInputActive(1));
    // No input but 0 creates the device object.
    kit->L2R_TriggerId(Id(), 1);
    kit->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(LastHandle(), nullptr);
}

} // namespace

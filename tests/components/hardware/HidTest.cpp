// The HID component against the fake device library: the lists it shows,
// an output report and the answer that comes back as text, a second send
// before the answer, reports of no and of too many bytes, and a device
// that is unplugged and plugged in again.

#include "HardwareFixture.h"
#include "FakeHid.h"
#include "components/hardware/InstHID.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace qmtest;

enum Pin { pIndex, pOpen, pClose, pReport, pSend, pRefresh };
enum Out { oConnected, oProducts, oManufacturers, oIds, oReceived };

// Answers every output report with the data bytes 01 02 and 62 zeros.
void AnswerOneTwo(int device, const unsigned char*, int, void* context)
{
    std::vector<unsigned char> answer(64, 0);
    answer[0] = 1;
    answer[1] = 2;
    static_cast<FakeHid*>(context)->Push(device, answer);
}

class HidTest : public HardwareFixture {
protected:
    CInstHID* Hid()
    {
        auto* hid = Add<CInstHID>(CInstHID::kTypeId);
        index = Number(hid, pIndex, 0);
        report = Text(hid, pReport, "");
        hid->Initialise();
        return hid;
    }
    // Ticks the component as the central ticker would until done says so.
    bool TickUntil(CInstHID* hid, const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            hid->OnTick();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Send(CInstHID* hid, const CString& text)
    {
        report->s = text;
        hid->L2R_TriggerId(Id(), pSend);
    }

    FakeHid fake;
    CSource* index = nullptr;
    CSource* report = nullptr;
};

TEST_F(HidTest, PinsFollowTheSymbolAndTheRecordRoundTrips)
{
    EXPECT_TRUE(Add(CInstHID::kTypeId)->IsHardwareIO());
    const std::vector<int> pins = {ctInt,     ctTrigger,     ctTrigger,     ctString,      ctTrigger, ctTrigger,
                                   ctBoolean, ctStringArray, ctStringArray, ctStringArray, ctString};
    ExpectPinsAndRecord(CInstHID::kTypeId, pins);
}

TEST_F(HidTest, TheListsHoldTheDevicesThatOpenForReadingAndWriting)
{
    fake.add(0x04D8, 0x003F, 0x0002, L"Board", L"Maker", 1);
    fake.add(0x046D, 0xC31C, 0x6400, L"Keyboard", L"Keys", 0);
    fake.add(0x16C0, 0x05DF, 0x0100, L"Caf\u00e9 \u263a", L"Second", 1);
    CInstHID* hid = Hid();
    EXPECT_EQ(*hid->R2L_GetStringArray(0, oProducts), (StringArray{"Board", "Caf\xe9 ?"}));
    EXPECT_EQ(*hid->R2L_GetStringArray(0, oManufacturers), (StringArray{"Maker", "Second"}));
    EXPECT_EQ(*hid->R2L_GetStringArray(0, oIds),
              (StringArray{"vid_04d8&pid_003f&rev_0002", "vid_16c0&pid_05df&rev_0100"}));

    index->i = 2; // beyond the list
    hid->L2R_TriggerId(Id(), pOpen);
    EXPECT_FALSE(hid->R2L_GetBoolean(0, oConnected));
    index->i = -1;
    hid->L2R_TriggerId(Id(), pOpen);
    EXPECT_FALSE(hid->R2L_GetBoolean(0, oConnected));
}

TEST_F(HidTest, AReportGoesOutAndTheAnswerComesBackAsText)
{
    const int device = fake.add(0x04D8, 0x003F, 0x0002, L"Board", L"Maker", 1);
    fake.setResponder(device, AnswerOneTwo, &fake);
    CInstHID* hid = Hid();
    CSink* connected = Sink(hid, oConnected);
    CSink* received = Sink(hid, oReceived);
    hid->L2R_TriggerId(Id(), pOpen);
    ASSERT_TRUE(hid->R2L_GetBoolean(0, oConnected));
    EXPECT_EQ(connected->triggers.size(), 1u);

    Send(hid, "0A");
    std::vector<unsigned char> expected(65, 0);
    expected[1] = 0x0A;
    ASSERT_EQ(fake.writeCount(device), 1);
    EXPECT_EQ(fake.Write(device, 0), expected);
    const CString answer = CString("0102") + CString('0', 124);
    ASSERT_TRUE(TickUntil(hid, [&] { return hid->R2L_GetString(0, oReceived) == answer; }));
    EXPECT_EQ(received->triggers.size(), 1u);

    // The same answer again does not fire again.
    Send(hid, "0B");
    ASSERT_TRUE(TickUntil(hid, [&] { return fake.writeCount(device) == 2; }));
    for (int i = 0; i < 20; ++i)
        hid->OnTick();
    EXPECT_EQ(received->triggers.size(), 1u);

    // Without an answer the second send is dropped.
    fake.setResponder(device, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Send(hid, "01");
    Send(hid, "02");
    EXPECT_EQ(fake.writeCount(device), 3);
}

TEST_F(HidTest, ReportsOfNoAndOfTooManyBytes)
{
    const int device = fake.add(0x04D8, 0x003F, 0x0002, L"Board", L"Maker", 1);
    CInstHID* hid = Hid();
    hid->L2R_TriggerId(Id(), pOpen);
    ASSERT_TRUE(hid->R2L_GetBoolean(0, oConnected));

    // 65,536 hexadecimal digits: the first 128 make the 64 data bytes.
    std::string digits;
    for (int i = 0; i < 32768; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", i & 0xFF);
        digits += pair;
    }
    Send(hid, CString(digits));
    std::vector<unsigned char> expected(65, 0);
    for (int i = 0; i < 64; ++i)
        expected[static_cast<std::size_t>(i + 1)] = static_cast<unsigned char>(i);
    ASSERT_EQ(fake.writeCount(device), 1);
    EXPECT_EQ(fake.Write(device, 0), expected);

    // A report of no bytes changes nothing; one of 65,536 reads as the
    // 64 bytes the buffer holds.
    fake.Push(device, {});
    std::vector<unsigned char> big(65536, 0xEE);
    fake.Push(device, big);
    const CString full('E', 128);
    ASSERT_TRUE(TickUntil(hid, [&] { return hid->R2L_GetString(0, oReceived) == full; }));

    // An empty text sends a report of zeros.
    Send(hid, "");
    ASSERT_EQ(fake.writeCount(device), 2);
    EXPECT_EQ(fake.Write(device, 1), std::vector<unsigned char>(65, 0));
}

TEST_F(HidTest, AnUnpluggedDeviceClosesOnTheNextTickAndOpensAgainWhenBack)
{
    const int device = fake.add(0x04D8, 0x003F, 0x0002, L"Board", L"Maker", 1);
    CInstHID* hid = Hid();
    CSink* connected = Sink(hid, oConnected);
    hid->L2R_TriggerId(Id(), pOpen);
    ASSERT_TRUE(hid->R2L_GetBoolean(0, oConnected));

    fake.plug(device, 0);
    ASSERT_TRUE(TickUntil(hid, [&] { return !hid->R2L_GetBoolean(0, oConnected); }));
    EXPECT_EQ(connected->triggers.size(), 2u);
    Send(hid, "01");
    EXPECT_EQ(fake.writeCount(device), 0);

    fake.plug(device, 1);
    hid->L2R_TriggerId(Id(), pOpen);
    EXPECT_TRUE(hid->R2L_GetBoolean(0, oConnected));
    Send(hid, "01");
    EXPECT_EQ(fake.writeCount(device), 1);
}

TEST_F(HidTest, RemovalClosesTheDeviceAndReinsertionLeavesItClosed)
{
    fake.add(0x04D8, 0x003F, 0x0002, L"Board", L"Maker", 1);
    CInstHID* hid = Hid();
    hid->L2R_TriggerId(Id(), pOpen);
    ASSERT_TRUE(hid->IsConnected());
    hid->DetachLinks();
    EXPECT_FALSE(hid->IsConnected());
    hid->OnTick(); // still ticked while out of the schematic: nothing happens
    hid->AttachLinks();
    EXPECT_FALSE(hid->IsConnected());
    EXPECT_FALSE(hid->R2L_GetBoolean(0, oConnected));
}

} // namespace

// The system information components against the system's own answers:
// the clock, random GUIDs, the root volume's id, the adapters' addresses
// in /sys/class/net, and the saved records' bytes.

#include "../../support/ArchiveBytes.h"
#include "SystemFixture.h"
#include "components/system/InstNetworkAdapters.h"
#include "components/system/InstSystemInfo.h"
#include "engine/HostApplication.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace qmtest;

// Returns what the command prints, without trailing white space. A pipe that cannot be opened
// gives an empty text and the exit status is dropped, so a caller has to check for an empty
// result.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    // The cast is needed because std::isspace is undefined for negative char values.
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())))
        output.pop_back();
    return output;
}

} // namespace

TEST_F(SystemFixture, SystemTimeReportsTheLocalClockOncePerRunTimeId)
{
    auto* time = Add<CInstSystemTime>(CInstSystemTime::kTypeId);
    ASSERT_EQ(time->GetOutputCount(), 8);
    CSink* year = SinkOf(time, CInstSystemTime::Year);
    const std::time_t before = std::time(nullptr);
    const int id = synth.NewRunTimeId();
    time->L2R_TriggerId(id, 0);
    // Repeats the id on purpose: the second call must neither refill the time nor fire the outputs
    // again.
    time->L2R_TriggerId(id, 0);
    EXPECT_EQ(year->triggers.size(), 1u) << "the same id refills once";
    tm local{};
    localtime_r(&before, &local);
    // The C library counts years from 1900 and months from 0, hence the two offsets.
    EXPECT_EQ(time->R2L_GetInt(0, CInstSystemTime::Year), local.tm_year + 1900);
    EXPECT_EQ(time->R2L_GetInt(0, CInstSystemTime::Month), local.tm_mon + 1) << "January is 1";
    EXPECT_GE(time->R2L_GetInt(0, CInstSystemTime::DayOfWeek), 0);
    EXPECT_LE(time->R2L_GetInt(0, CInstSystemTime::DayOfWeek), 6);
    EXPECT_LT(time->R2L_GetInt(0, CInstSystemTime::Milliseconds), 1000);
    // The outputs are 0 to 7, so 8 is one past the last and answers 0.
    EXPECT_EQ(time->R2L_GetInt(0, 8), 0);
    // The weekday as the C library counts it: 0 on a Sunday.
    EXPECT_EQ(time->R2L_GetInt(0, CInstSystemTime::DayOfWeek), local.tm_wday);
}

TEST_F(SystemFixture, SystemTimeSavesSixteenBytesAndReportsThemAfterLoading)
{
    auto* time = Add<CInstSystemTime>(CInstSystemTime::kTypeId);
    // Sunday 7 March 2027, 13:04:05.678, as a saved schematic holds it.
    const std::vector<BYTE> record = {0, 0, 7, 0, 3, 0, 0xEB, 0x07, 13, 0, 4, 0, 5, 0, 0xA6, 0x02};
    CMemFile file(const_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
    CArchive in(&file, CArchive::load);
    time->LoadData(in, 160);
    // The record is eight 16-bit words, low byte first, and output i reports word i. The pair
    // 0xEB, 0x07 is 0x07EB, or 2027, and 0xA6, 0x02 is 0x02A6, or 678. No trigger is sent, as that
    // would replace the loaded time with the clock's.
    const int expected[] = {0, 7, 3, 2027, 13, 4, 5, 678};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(time->R2L_GetInt(0, i), expected[i]) << "output " << i;
    EXPECT_EQ(SavedBytes([&](CArchive& out) { time->SaveData(out); }), record);
}

TEST_F(SystemFixture, GeneratedGuidsHaveTheRegistryFormAndAreRandom)
{
    auto* guid = Add<CInstGenerateGuid>(CInstGenerateGuid::kTypeId);
    CSink* fired = SinkOf(guid, 0);
    // The fixed 4 and the digit from 8 to B are the version and variant marks of a random GUID.
    // With 32 digits, four hyphens and two braces the text is 38 characters long.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        Trigger(guid, 0);
        const std::string text = guid->R2L_GetString(0, 0).GetString();
        ASSERT_EQ(text.size(), 38u);
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // A set keeps equal texts once, so a size of 1000 means that no GUID came twice.
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(fired->triggers.size(), 1000u);
    EXPECT_EQ(guid->R2L_GetString(0, 1), CString());

    // Saved as an archive string: a length byte, then the 38 characters.
    const std::vector<BYTE> record = SavedBytes([&](CArchive& out) { guid->SaveData(out); });
    ASSERT_EQ(record.size(), 39u);
    EXPECT_EQ(record[0], 38);
    EXPECT_EQ(std::string(record.begin() + 1, record.end()), guid->GetText().GetString());
}

TEST_F(SystemFixture, DriveSerialIsTheRootVolumesIdInUpperCaseHexadecimal)
{
    auto* serial = Add<CInstHDSerial>(CInstHDSerial::kTypeId);
    CSink* fired = SinkOf(serial, 0);
    Trigger(serial, 0);
    EXPECT_EQ(fired->triggers.size(), 1u);
    // Takes the low 32 bits of the file system id and prints them without leading zeros, so the
    // text may be shorter than eight digits.
    const std::string expected =
        RunCommand("/usr/bin/python3 -c \"import os; print('%X' % (os.statvfs('/').f_fsid & 0xFFFFFFFF))\"");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(serial->R2L_GetString(0, 0).GetString()), expected);
}

TEST_F(SystemFixture, HelpTextTurnsBackslashNIntoLineFeeds)
{
    auto* help = Add<CInstMHelp>(CInstMHelp::kTypeId);
    // In memory the text is first\nsecond\\n with plain backslashes. Each backslash directly
    // before an n becomes a line feed together with it; the backslash before that pair stays, as
    // it does not escape the next one.
    SourceInto(help, 0, ctString)->s = "first\\nsecond\\\\n";
    EXPECT_EQ(help->GetHelpText(), CString("first\nsecond\\\n"));
    EXPECT_FALSE(help->IsInputActive(0));
}

TEST_F(SystemFixture, MacAddressesAreThoseOfSysClassNet)
{
    // Every interface's address, upper case with dashes, the all-zero ones left out.
    std::set<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        std::ifstream file(entry.path() / "address");
        std::string address;
        // An address of six bytes has 17 characters: twelve digits and five colons. Entries with
        // no readable address or one of another length are left out.
        if (!std::getline(file, address) || address.size() != 17 || address == "00:00:00:00:00:00")
            continue;
        std::transform(address.begin(), address.end(), address.begin(),
                       [](char c) { return c == ':' ? '-' : static_cast<char>(std::toupper(c)); });
        expected.insert(address);
    }
    auto* mac = Add<CInstMAC>(CInstMAC::kTypeId);
    CSink* fired = SinkOf(mac, 0);
    const int id = synth.NewRunTimeId();
    mac->L2R_TriggerId(id, 0);
    ASSERT_EQ(fired->triggers.size(), 1u);
    // Sets are compared because the order of the list is not part of the check; the insert result
    // catches an address listed twice.
    std::set<std::string> got;
    std::stringstream list(mac->R2L_GetString(0, 0).GetString());
    for (std::string address; std::getline(list, address, ',');)
        EXPECT_TRUE(got.insert(address).second) << address << " listed twice";
    EXPECT_EQ(got, expected);
}

TEST_F(SystemFixture, QuitAsksTheHostApplicationWhenThereIsOne)
{
    struct Application : IHostApplication {
        void Quit() override { ++quits; }
        int quits = 0;
    } application;
    auto* quit = Add<CInstQuitExe>(CInstQuitExe::kTypeId);
    // Fired with no host application set, so it must not reach the counter; only the second
    // trigger makes quits 1.
    Trigger(quit, 0);
    SetHostApplication(&application);
    Trigger(quit, 0);
    // The application is a local object, so the host pointer must be cleared before the test
    // returns or it would be left dangling.
    SetHostApplication(nullptr);
    EXPECT_EQ(application.quits, 1);
}

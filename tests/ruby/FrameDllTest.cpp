// The frame-library component between two Ruby components: a Frame from
// Ruby doubled by the test library's function, with its parameters; an
// export that is not there and a crashing function pass frames on
// unchanged; the saved data.

#include "RubyFixture.h"

#include "../support/ArchiveBytes.h"
#include "../support/ExternalProbe.h"
#include "../support/Valgrind.h"
#include "platform/Archive.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "ruby/InstFrameDll.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace qmtest {
namespace {

std::string Probe()
{
    return ExternalFixture("external_probe");
}

// A saved record: path, function, the parameters.
std::vector<BYTE> Record(const std::string& path, const char* function, const std::vector<float>& parameters)
{
    return SavedBytes([&](CArchive& ar) {
        ar << CString(path.c_str()) << CString(function) << static_cast<int>(parameters.size());
        for (float value : parameters)
            ar << value;
    });
}

class FrameDllTest : public RubyTest {
protected:
    // sender -> frame library -> receiver; the receiver keeps the arrays it got.
    CInstFrameDll* Chain(const std::vector<BYTE>& saved)
    {
        auto* dll = Add<CInstFrameDll>(CInstFrameDll::kTypeId, 40, 10);
        CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
        CArchive ar(&file, CArchive::load);
        dll->LoadData(ar, 135);
        sender = AddRuby("def send(e)\n output 0, eval(e)\nend", 10, 10);
        sender->SetOutputType(0, ctValue);
        Connect(sender, 0, dll, 0);
        receiver = AddRuby("def event(c, v)\n return unless v\n (@got ||= []) << v.to_array\nend", 60, 10);
        receiver->SetInputType(0, ctValue);
        Connect(dll, 0, receiver, 0);
        return dll;
    }
    void Send(const char* expression) { SendAndFire(sender, expression); }

    CExternalProbe probe;
    ProbeRecord* record = probe.Record();
    CInstRubyEdit* sender = nullptr;
    CInstRubyEdit* receiver = nullptr;
};

TEST_F(FrameDllTest, TheFunctionDoublesEveryFramesSamples)
{
    const std::vector<BYTE> saved = Record(Probe(), "doubles", {0.5f, 3.0f});
    CInstFrameDll* dll = Chain(saved);
    Send("Frame.new([1.0, -2.5, 0.25])");
    Send("Frame.new([4.0])");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0, -5.0, 0.5], [8.0]]");
    EXPECT_EQ(record->calls, 2);
    EXPECT_EQ(record->count, 2);
    EXPECT_EQ(record->inputsNull, 0);
    // Anything but a Frame is dropped.
    Send("[1.0, 2.0]");
    EXPECT_EQ(record->calls, 2);
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { dll->SaveData(ar); }), saved);
}

TEST_F(FrameDllTest, WithoutParametersTheFunctionGetsNoneAndANullPointer)
{
    Chain(Record(Probe(), "doubles", {}));
    Send("Frame.new([1.0])");
    EXPECT_EQ(record->count, 0);
    EXPECT_EQ(record->inputsNull, 1);
}

TEST_F(FrameDllTest, FramesPassUnchangedWhenTheFunctionIsMissingOrCrashes)
{
    struct Case {
        std::string path;
        const char* function;
        bool switchedOff;
    };
    const Case cases[] = {
        {Probe(), "not_exported", false},
        {"/nowhere/libnothing.so", "doubles", false},
        {Probe(), "crash", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        qm::ClearDebugOutput();
        CInstFrameDll* dll = Chain(Record(c.path, c.function, {}));
        {
            // The crashing function faults on purpose on this thread, which
            // fires the frame's event; the crash guard catches it.
            std::optional<ScopedDeliberateFaults> faults;
            if (c.switchedOff)
                faults.emplace();
            Send("Frame.new([1.5, 2.0])");
            Send("Frame.new([1.5, 2.0])");
        }
        EXPECT_EQ(EvalIn(receiver, "@got"), "[[1.5, 2.0], [1.5, 2.0]]");
        EXPECT_EQ(dll->HasError(), c.switchedOff);
        const std::vector<std::string> lines = qm::GetDebugOutput();
        const bool reported = !lines.empty() && lines.back().find("crashed at address") != std::string::npos;
        EXPECT_EQ(reported, c.switchedOff);
    }
}

TEST_F(FrameDllTest, ANewPathFreesTheLibraryOfTheOldOne)
{
    // Copies of their own, which nothing else in the process opens.
    const std::string first = testing::TempDir() + "framedll_first.so";
    const std::string second = testing::TempDir() + "framedll_second.so";
    for (const std::string& copy : {first, second})
        std::filesystem::copy_file(Probe(), copy, std::filesystem::copy_options::overwrite_existing);
    CInstFrameDll* dll = Chain(Record(first, "doubles", {}));
    Send("Frame.new([1.0])");
    EXPECT_TRUE(IsMapped(first));

    const std::vector<BYTE> next = Record(second, "doubles", {});
    CMemFile file(const_cast<BYTE*>(next.data()), static_cast<UINT>(next.size()));
    CArchive ar(&file, CArchive::load);
    dll->LoadData(ar, 135);
    Send("Frame.new([3.0])");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0], [6.0]]");
    EXPECT_FALSE(IsMapped(first));
    EXPECT_TRUE(IsMapped(second));
    for (const std::string& copy : {first, second})
        std::filesystem::remove(copy);
}

} // namespace
} // namespace qmtest

// The external-library component's Value parameters between two Ruby
// components: a Frame's count and samples in both cells of its pair, the
// library's changes sent on as a Frame after a call for Value parameters,
// kept in the cell until the next Frame, and freed with a change of type.

#include "RubyFixture.h"

#include "../support/ArchiveBytes.h"
#include "../support/ExternalProbe.h"
#include "components/media/InstExternalDll.h"
#include "model/TimedEventBase.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <string>
#include <vector>

namespace qmtest {
namespace {

constexpr short kPair = CInstExternalDll::kFixedPins;

class ExternalDllFramesTest : public RubyTest {
protected:
    ExternalDllFramesTest()
    {
        // Pairs: a Value that Frames reach, a Value without any, a Float.
        const std::vector<BYTE> saved = SavedBytes([](CArchive& ar) {
            ar << CString(ExternalFixture("external_probe").c_str()) << CString("double_frames") << 3;
            ar << static_cast<short>(ctValue) << CString("frame") << static_cast<short>(ctValue) << CString("none")
               << static_cast<short>(ctFloat) << CString("gain") << static_cast<BYTE>(0);
        });
        dll = Add<CInstExternalDll>(CInstExternalDll::kTypeId, 40, 10);
        CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
        CArchive ar(&file, CArchive::load);
        dll->LoadData(ar, 135);

        // One sender output reaches the Frame's input first, then the call.
        sender = AddRuby("def send(e)\n output 0, eval(e)\nend", 10, 10);
        sender->SetOutputType(0, ctValue);
        Connect(sender, 0, dll, kPair);
        Connect(sender, 0, dll, 5);
        receiver = AddRuby("def event(c, v)\n return unless v\n (@got ||= []) << v.to_array\nend", 70, 10);
        receiver->SetInputType(0, ctValue);
        Connect(dll, kPair, receiver, 0);
        Connect(dll, kPair + 1, receiver, 0);
    }
    void Send(const char* expression) { SendAndFire(sender, expression); }

    CExternalProbe probe;
    ProbeRecord* record = probe.Record();
    CInstExternalDll* dll = nullptr;
    CInstRubyEdit* sender = nullptr;
    CInstRubyEdit* receiver = nullptr;
};

TEST_F(ExternalDllFramesTest, TheLibraryChangesTheFrameThatTheOutputSendsOn)
{
    Send("Frame.new([1.0, -2.5, 0.25])");
    ASSERT_EQ(record->calls, 1);
    EXPECT_EQ(record->count, 3);
    EXPECT_EQ(record->inputs[0], 3u); // the count before the samples
    EXPECT_EQ(record->inputs[1], 0u); // a Value parameter no Frame reached
    EXPECT_STREQ(record->log, "3 of 3 cells the same");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0, -5.0, 0.5]]");

    // Another length takes a new block; the same length reuses it.
    Send("Frame.new([4.0])");
    Send("Frame.new([0.5])");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0, -5.0, 0.5], [8.0], [1.0]]");

    // Anything but a Frame leaves the cell as the library left it, and the
    // call on input 5 doubles that again.
    Send("[3.0]");
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0, -5.0, 0.5], [8.0], [1.0], [2.0]]");
    EXPECT_EQ(record->calls, 4);

    // A call by trigger sends no Frames.
    dll->L2R_TriggerId(synth.NewRunTimeId(), 4);
    for (int i = 0; i < 3; ++i)
        FireDueEvents(clock, synth);
    EXPECT_EQ(record->calls, 5);
    EXPECT_EQ(EvalIn(receiver, "@got.size"), "4");
}

TEST_F(ExternalDllFramesTest, AFrameOnItsWayIsDroppedWhenItsPairChangesType)
{
    Send("Frame.new([1.0])");
    // A call from outside the engine's heap: its Frame waits for the next tick.
    CTimedEventBase call(nullptr, 0.0);
    dll->T_Event(&call, 5);
    ASSERT_EQ(record->calls, 2);
    dll->SetInputType(kPair, ctFloat);
    for (int i = 0; i < 3; ++i)
        FireDueEvents(clock, synth);
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0]]");
}

TEST_F(ExternalDllFramesTest, AChangeOfTypeFreesTheFrameCell)
{
    Send("Frame.new([1.0, 2.0])");
    ASSERT_EQ(record->inputs[0], 2u);
    dll->SetInputType(kPair, ctFloat);
    dll->SetInputType(kPair, ctValue);
    Send("nil"); // reaches the call only
    EXPECT_EQ(record->inputs[0], 0u);
    EXPECT_EQ(EvalIn(receiver, "@got"), "[[2.0, 4.0]]");
}

} // namespace
} // namespace qmtest

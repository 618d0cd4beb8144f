// The export's progress counter: its default total, its steps through the
// component and module records, cancelling, and the progress bar.

#include "ModelFixture.h"

#include "model/ProgressCounter.h"
#include "platform/MessageLoop.h"

namespace {

using namespace qmtest;
using Bytes = std::vector<BYTE>;

class ProgressTest : public ModelTest {
protected:
    // Puts a new module at (20, 20) into the contents of `into`, so passing a module made here
    // nests one in the other.
    CInstCustom* AddModule(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, 20, 20)));
    }
};

constexpr UINT kKeyDown = 0x0100;

// Stands in for the progress bar's window and keeps the messages it gets in order of arrival.
struct BarWindow : IWindowProc {
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        return 0;
    }
    // The object's own address serves as the handle, a key for the loop and not a real window, so
    // it must be detached before the object goes.
    HWND Handle() { return reinterpret_cast<HWND>(this); }
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> received;
};

} // namespace

TEST_F(ProgressTest, CountsTheModulesAndStepsOncePerRecord)
{
    CInstCustom* outer = AddModule(engine.GetRootModule());
    AddModule(outer);
    AddModule(engine.GetRootModule());
    AddProbe(1, 1, outer);
    AddProbe(2, 2, outer);
    {
        // With a total of 0 the counter takes its own: outer, the module inside it and the second
        // one in the root make 3, while the two probes add nothing.
        CProgressCounter counter(&engine, 0);
        EXPECT_EQ(counter.GetTotal(), 3); // modules, nested ones included
        EXPECT_EQ(engine.GetProgressCounter(), &counter);
    }
    EXPECT_EQ(engine.GetProgressCounter(), nullptr);

    // A total of 100 keeps the counts of 4 and 8 below the limit.
    CProgressCounter counter(&engine, 100);
    const Bytes bytes = SavedBytes([&](CArchive& ar) { outer->Save(ar); });
    // outer, its inner module and its two probes.
    EXPECT_EQ(counter.GetCurrent(), 4);
    LoadingArchive ar(bytes);
    // Load expects the type id to have been read already.
    short typeId;
    *ar >> typeId;
    CInstCustom copy(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    copy.Load(*ar, 160);
    // Loading steps the same counter once more for each of the four records, from 4 to 8.
    EXPECT_EQ(counter.GetCurrent(), 8);

    // Steps beyond the total are dropped: five of them leave 2.
    CProgressCounter small(nullptr, 2);
    for (int i = 0; i < 5; ++i)
        small.Step(false);
    EXPECT_EQ(small.GetCurrent(), 2);
}

TEST_F(ProgressTest, ACancelledCounterStopsTheRecords)
{
    CInstCustom* module = AddModule(engine.GetRootModule());
    CProbe* probe = AddProbe(1, 1, module);
    // Saved before the counter exists, so that there is a whole record to load later.
    const Bytes bytes = SavedBytes([&](CArchive& ar) { module->Save(ar); });

    CProgressCounter counter(&engine, 10);
    counter.Cancel();
    EXPECT_TRUE(SavedBytes([&](CArchive& ar) { module->Save(ar); }).empty());
    EXPECT_TRUE(SavedBytes([&](CArchive& ar) { probe->Save(ar); }).empty());
    EXPECT_EQ(counter.GetCurrent(), 0);

    // A load ends before it reads anything.
    CInstCustom copy(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    // Skips the two bytes of the type id; the file reads straight from `bytes`, which must outlive
    // it.
    CMemFile file(const_cast<BYTE*>(bytes.data()) + 2, static_cast<UINT>(bytes.size() - 2));
    CArchive ar(&file, CArchive::load);
    copy.Load(ar, 160);
    float zoom;
    ar >> zoom;
    EXPECT_EQ(zoom, copy.GetZoom()); // still the first field of the record
    EXPECT_EQ(copy.GetContents().GetComponentCount(), 0);
}

TEST_F(ProgressTest, TheBarHearsItsRangeAndEachStep)
{
    CMessageLoop& loop = GetGuiLoop();
    loop.Pump();
    BarWindow bar;
    loop.AttachWindow(bar.Handle(), &bar);
    {
        CProgressCounter counter(&engine, 5);
        counter.AttachProgressBar(bar.Handle());
        // Input waiting in the loop is handled while the export works.
        loop.PostMessage(bar.Handle(), kKeyDown, 65, 0);
        // Step(true) lets the loop deliver the waiting key before position 1 is sent.
        counter.Step(true);
        counter.Step(false);
        // Finish moves the bar from 2 straight to the total, 5.
        counter.Finish();
    }
    loop.DetachWindow(bar.Handle());
    const std::vector<BarWindow::Message> expected = {{PBM_SETRANGE32, 0, 5}, {PBM_SETPOS, 0, 0}, {kKeyDown, 65, 0},
                                                      {PBM_SETPOS, 1, 0},     {PBM_SETPOS, 2, 0}, {PBM_SETPOS, 5, 0}};
    EXPECT_EQ(bar.received, expected);
}

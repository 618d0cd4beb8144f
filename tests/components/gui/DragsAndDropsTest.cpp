// The accumulating drags and the file drop on a front panel: drag
// sequences whose values follow from (x - anchor) * sensitivity + base,
// clamped; the cursor put back at the work area's edge; the values saved;
// and file lists filtered by extension, folder rule and maximum.

#include "GuiFixture.h"

#include "../../support/ArchiveBytes.h"
#include "../../support/StubSchematicView.h"
#include "components/gui/InstMouseDropFiles.h"
#include "platform/Cursor.h"
#include "platform/File.h"
#include "platform/Monitors.h"
#include "platform/Window.h"

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace qmtest {
namespace {

// Each test puts a drag or drop component on a panel, feeds its inputs from value sources and
// hands mouse events straight to the component, then reads its outputs by pulling them under a new
// run-time id. A drag test runs press, moves, release in that order, since the press fixes the
// anchor and base that later moves count from. The drag fixture keeps pointers to the sensitivity
// and value sources, so that a test can change them in the middle of a drag. The drop fixture
// keeps a real folder on disk, because the folder rule needs one.
constexpr short kDragX = 110, kDragY = 108, kDragXY = 111, kDropFiles = 662;

using K = CViewMouseEvent::Kind;

// Writes its tag into the log at each trigger.
class CTriggerRecorder : public CInst {
public:
    using CInst::CInst;
    // The input and the run-time id are ignored: only the order of the calls counts. The null
    // check lets a recorder sit on the panel before a test has given it a log.
    void L2R_TriggerId(int, short) override
    {
        if (log)
            log->push_back(tag);
    }
    std::vector<int>* log = nullptr;
    int tag = 0;
};

// The static's initialiser runs once per process, so several tests may call this and the type is
// still registered a single time. It has to run before the first Add(kRecorderType).
void EnsureRecorderSymbol()
{
    static const bool built = [] {
        CreatePrimitiveSymbol(kRecorderType).AddInputPin(1, ctTrigger, CString());
        RegisterComponentCreator(kRecorderType, CreateComponentOf<CTriggerRecorder>);
        return true;
    }();
    (void)built;
}

class DragTest : public GuiTest {
protected:
    // A drag of that type with each input fed by a value source.
    CInst* Drag(short type, float minimum, float maximum, float sensitivity, int cursorMode = 0)
    {
        // Inputs come in groups of four per axis: minimum, maximum, sensitivity, value. Axis 0
        // takes inputs 1 to 4 and axis 1 takes 5 to 8. The cursor mode follows the last group, so
        // it is input 5 on a one-axis drag and input 9 on the XY drag.
        CInst* drag = Add(type);
        const int axes = type == kDragXY ? 2 : 1;
        for (int a = 0; a < axes; ++a) {
            FeedFloat(drag, 1 + 4 * a, minimum);
            FeedFloat(drag, 2 + 4 * a, maximum);
            sensitivities[a] = FeedFloat(drag, 3 + 4 * a, sensitivity);
            values[a] = FeedFloat(drag, 4 + 4 * a, 0.0f);
        }
        Feed(drag, 1 + 4 * axes, voInt)->integer = cursorMode;
        return drag;
    }
    // Goes past any hit test by calling the component directly, and expects the event to be marked
    // as handled. Use it only for events the component should take.
    void Send(int kind, float x, float y, CInst* to)
    {
        CViewMouseEvent e = Event(kind, x, y);
        to->L2R_MouseEvent(synth.NewRunTimeId(), e, 0);
        EXPECT_TRUE(e.m_handled) << "kind " << kind;
    }
    // Sets the value through its input as a trigger from the source.
    void SetValue(CInst* drag, int axis, float value)
    {
        // The number has to be in place before the trigger leaves, because the drag reads its
        // input while the trigger is being delivered. The target is whichever drag the source in
        // values[axis] was linked to; the drag argument has no influence.
        values[axis]->number = value;
        values[axis]->GetOutput(voFloat)->Trigger(synth.NewRunTimeId());
        (void)drag;
    }
    float Value(CInst* c, int output = 0) { return c->R2L_GetFloat(synth.NewRunTimeId(), static_cast<short>(output)); }

    // Overwritten by each call to Drag, so after a second drag is made these point to the sources
    // of the newest one. A one-axis drag fills index 0 only.
    CValues* sensitivities[2] = {};
    CValues* values[2] = {};
};

TEST_F(DragTest, AHorizontalDragMovesFromTheValueAtThePressAndStopsAtTheRange)
{
    CInst* drag = Drag(kDragX, 0, 10, 0.5f);
    SetValue(drag, 0, 2);
    ASSERT_FLOAT_EQ(Value(drag), 2);
    Send(K::leftPressed, 4, 1, drag);
    // Output 4 of a one-axis drag is true from the press to the release. The capture lasts just as
    // long; the moves below do not depend on it, as they are sent to the component directly.
    EXPECT_TRUE(drag->R2L_GetBoolean(synth.NewRunTimeId(), 4));
    EXPECT_EQ(synth.GetCapturingComponent(), drag);
    // Value = (x - 4) * 0.5 + 2. At x 10 that is 5; at 40 it is 20, clamped to 10; at -100 it is
    // -50, clamped to 0. Going back to 4 after the clamped steps must give 2 again: clamping
    // changes the result, never the anchor or the base.
    const struct {
        float x;
        float value;
    } steps[] = {{10, 5}, {40, 10}, {60, 10}, {4, 2}, {-100, 0}};
    for (const auto& s : steps) {
        Send(K::moved, s.x, 1, drag);
        EXPECT_FLOAT_EQ(Value(drag), s.value) << "x " << s.x;
    }
    Send(K::pressEnded, -100, 1, drag);
    EXPECT_FALSE(drag->R2L_GetBoolean(synth.NewRunTimeId(), 4));
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
}

TEST_F(DragTest, AnInvertedRangeAlwaysGivesTheMinimum)
{
    // Minimum 5 lies above maximum 1. The lower limit has the last word: 20 is cut to 1 by the
    // maximum and then raised to 5 by the minimum. Applied the other way round, the same step
    // would end at 1.
    CInst* drag = Drag(kDragX, 5, 1, 1);
    Send(K::leftPressed, 0, 0, drag);
    for (float x : {-20.0f, 0.0f, 3.0f, 20.0f}) {
        Send(K::moved, x, 0, drag);
        EXPECT_FLOAT_EQ(Value(drag), 5) << "x " << x;
    }
    Send(K::pressEnded, 0, 0, drag);
}

TEST_F(DragTest, AChangedSensitivityAppliesFromTheValueReached)
{
    CInst* drag = Drag(kDragX, -100, 100, 1);
    Send(K::leftPressed, 0, 0, drag);
    Send(K::moved, 4, 0, drag);
    EXPECT_FLOAT_EQ(Value(drag), 4);
    // Changed without a trigger, so the drag has to notice the new sensitivity when it reads its
    // inputs at the next move.
    sensitivities[0]->number = 2;
    Send(K::moved, 5, 0, drag);
    // The base becomes the 4 already reached while the anchor stays at 0, which gives 14. Keeping
    // the old base would give 10, and moving the anchor to 4 as well would give 6.
    EXPECT_FLOAT_EQ(Value(drag), 4 + (5 - 0) * 2);
    Send(K::pressEnded, 5, 0, drag);
}

TEST_F(DragTest, TheVerticalDragFollowsYDownwardsAndTheXYDragBothAxes)
{
    CInst* y = Drag(kDragY, -100, 100, 1);
    // The x of the events jumps from 50 to 0 and must not matter: only 13 - 10 = 3 counts.
    Send(K::leftPressed, 50, 10, y);
    Send(K::moved, 0, 13, y);
    EXPECT_FLOAT_EQ(Value(y), 3);
    Send(K::pressEnded, 0, 13, y);

    CInst* xy = Drag(kDragXY, -100, 100, 2);
    // Each axis has its own anchor and value: (4 - 1) * 2 = 6 and (-1 - 1) * 2 = -4. The pressed
    // state is output 5 here, one further along than on a one-axis drag, because there are two
    // value outputs.
    Send(K::leftPressed, 1, 1, xy);
    Send(K::moved, 4, -1, xy);
    EXPECT_FLOAT_EQ(Value(xy, 0), 6);
    EXPECT_FLOAT_EQ(Value(xy, 1), -4);
    EXPECT_TRUE(xy->R2L_GetBoolean(synth.NewRunTimeId(), 5));
    Send(K::pressEnded, 4, -1, xy);
    EXPECT_FALSE(xy->R2L_GetBoolean(synth.NewRunTimeId(), 5));
}

// The order in which the outputs fire over one drag: a recorder on each
// output writes the output's number into one shared log.
TEST_F(DragTest, TheTriggersFireInTheirOrder)
{
    // One output fires ahead of the value outputs and one after them at each step. The release
    // runs a whole step again, even at an unchanged position, then fires the output that belongs
    // to the end alone, and the pressed state last. The press fires nothing but the pressed state.
    const struct {
        short type;
        std::vector<int> press, step, end;
    } cases[] = {
        {kDragX, {4}, {1, 0, 2}, {1, 0, 2, 3, 4}},
        {kDragXY, {5}, {2, 0, 1, 3}, {2, 0, 1, 3, 4, 5}},
    };
    EnsureRecorderSymbol();
    for (const auto& c : cases) {
        // A new panel per case keeps the drag and recorders of the case before out of this one.
        NewPanel();
        CInst* drag = Drag(c.type, -100, 100, 1);
        // The recorders hold a bare pointer to this vector, so nothing may trigger them once the
        // loop body has ended.
        std::vector<int> log;
        // Every output gets a recorder, including those that should stay silent, so comparing the
        // whole log also proves that nothing else fired.
        for (int output = 0; output < drag->GetOutputCount(); ++output) {
            auto* recorder = static_cast<CTriggerRecorder*>(Add(kRecorderType));
            recorder->log = &log;
            recorder->tag = output;
            Link(drag, output, recorder, 0);
        }
        Send(K::leftPressed, 0, 0, drag);
        EXPECT_EQ(log, c.press) << c.type;
        log.clear();
        Send(K::moved, 1, 1, drag);
        EXPECT_EQ(log, c.step) << c.type;
        log.clear();
        Send(K::pressEnded, 1, 1, drag);
        EXPECT_EQ(log, c.end) << c.type;
    }
}

TEST_F(DragTest, AValueSetThroughItsInputIsClampedAndTheBaseStays)
{
    CInst* drag = Drag(kDragX, 0, 10, 1);
    CViewProbe* valueOut = Probe();
    Link(drag, 0, valueOut, 1);
    SetValue(drag, 0, 25);
    EXPECT_FLOAT_EQ(Value(drag), 10);
    // One set value gives one trigger on the value output, even when the value had to be clamped
    // from 25 to 10.
    EXPECT_EQ(valueOut->triggers, 1);
    SetValue(drag, 0, -3);
    EXPECT_FLOAT_EQ(Value(drag), 0);
    // During a drag a set value lasts until the next step.
    SetValue(drag, 0, 4);
    Send(K::leftPressed, 0, 0, drag);
    SetValue(drag, 0, 9);
    EXPECT_FLOAT_EQ(Value(drag), 9);
    Send(K::moved, 1, 0, drag);
    // The base was fixed at 4 by the press, so the step gives 4 + 1 = 5. Had the 9 set in between
    // become the base, this would be 10.
    EXPECT_FLOAT_EQ(Value(drag), 5);
    Send(K::pressEnded, 1, 0, drag);
}

// A work area of 800 x 560 on a monitor of 800 x 600, the engine's window
// on it; cursor mode 1 puts the hidden cursor back to the press point
// within 5 pixels of the right edge and on the left edge, and the value
// carries on from where it was.
TEST_F(DragTest, CursorModeOneWrapsTheCursorAtTheWorkAreaEdge)
{
    qm::SetMonitors({{CRect(0, 0, 800, 600), CRect(0, 0, 800, 560)}});
    HWND window = CreateWindowEx(0, "schematic", WS_VISIBLE, 10, 10, 300, 200, nullptr, 0, nullptr);
    CStubSchematicView view(window);
    // The synth keeps a pointer to this local view, so it has to be taken away again before the
    // test returns.
    synth.SetSchematicView(&view);
    CInst* drag = Drag(kDragX, -1000, 1000, 1, 1);
    // The display count is shared by the process and need not start at a known value, so the test
    // compares with the count found here.
    const int count = qm::GetCursorDisplayCount();
    SetCursorPos(400, 300);
    Send(K::leftPressed, 0, 0, drag);
    // From here on the checks are EXPECT rather than ASSERT: a fatal failure would return early
    // and skip the clean-up of view, window and monitors at the end.
    EXPECT_EQ(qm::GetCursorDisplayCount(), count - 1);
    // Two positions are in play. The screen cursor alone decides whether to wrap, and the x of the
    // event alone decides the value, so the two can be chosen independently in each row.
    const struct {
        POINT cursor;
        float x;
        float value;
        bool wrapped;
    } steps[] = {
        {{700, 300}, 10, 10, false}, {{795, 300}, 20, 20, false}, // 795 = 800 - 5: not beyond
        {{796, 300}, 30, 30, true},                               // beyond: the base becomes 30
        {{500, 300}, 5, 35, false},                               // from the anchor again: 5 + 30
        {{0, 300}, 6, 36, true},                                  // the near edge
    };
    for (const auto& s : steps) {
        SetCursorPos(s.cursor.x, s.cursor.y);
        Send(K::moved, s.x, 0, drag);
        EXPECT_FLOAT_EQ(Value(drag), s.value) << "x " << s.x;
        POINT now{};
        GetCursorPos(&now);
        const POINT expected = s.wrapped ? POINT{400, 300} : s.cursor;
        EXPECT_EQ(now.x, expected.x) << "x " << s.x;
        EXPECT_EQ(now.y, expected.y) << "x " << s.x;
    }
    // The release also puts the cursor back to the press point, from wherever it is and without an
    // edge being near.
    SetCursorPos(600, 100);
    Send(K::pressEnded, 6, 0, drag);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count);
    POINT now{};
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 400);
    EXPECT_EQ(now.y, 300);
    synth.SetSchematicView(nullptr);
    DestroyWindow(window);
    // The monitor list is global, so it is emptied again for the tests that follow.
    qm::SetMonitors({});
}

TEST_F(DragTest, CursorModeTwoHidesTheCursorAndLeavesItWhereTheDragEnded)
{
    CInst* drag = Drag(kDragY, -1000, 1000, 1, 2);
    const int count = qm::GetCursorDisplayCount();
    SetCursorPos(100, 100);
    Send(K::leftPressed, 0, 0, drag);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count - 1);
    // Far below any work area used here. Mode 1 would put the cursor back; mode 2 has to leave it
    // alone both at the step and at the release.
    SetCursorPos(100, 0x7FFF);
    Send(K::moved, 0, 5, drag);
    Send(K::pressEnded, 0, 5, drag);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count);
    POINT now{};
    GetCursorPos(&now);
    EXPECT_EQ(now.y, 0x7FFF);
}

// The values are saved after the common record as 32-bit floats, low byte
// first: 2.5 is 0x40200000, -1 is 0xBF800000.
TEST_F(DragTest, TheValuesAreSavedAndLoaded)
{
    const struct {
        short type;
        std::vector<float> values;
        std::vector<BYTE> data;
    } cases[] = {
        {kDragX, {2.5f}, {0x00, 0x00, 0x20, 0x40}},
        {kDragY, {-1.0f}, {0x00, 0x00, 0x80, 0xBF}},
        {kDragXY, {2.5f, -1.0f}, {0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x80, 0xBF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        NewPanel();
        // The range of -10 to 10 lets 2.5 and -1 through unclamped, so the saved bytes are those
        // of the values as set.
        CInst* drag = Drag(c.type, -10, 10, 1);
        for (int a = 0; a < static_cast<int>(c.values.size()); ++a)
            SetValue(drag, a, c.values[a]);
        const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { drag->SaveData(ar); });
        // The whole output is compared, so range, sensitivity and cursor mode must not be written.
        // The XY drag writes its first axis before its second.
        EXPECT_EQ(saved, c.data);
        // The copy has no links, so the values read from it can only come from the record. The
        // memory file reads the bytes of saved in place, so that vector has to outlive the
        // archive.
        std::unique_ptr<CInst> copy = CreateComponentById(c.type, &synth, module, 0, 0);
        CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
        CArchive ar(&file, CArchive::load);
        copy->LoadData(ar, 160);
        for (int a = 0; a < static_cast<int>(c.values.size()); ++a)
            EXPECT_FLOAT_EQ(copy->R2L_GetFloat(synth.NewRunTimeId(), static_cast<short>(a)), c.values[a]);
    }
}

// ---- File drop ---------------------------------------------------------------------------------

class DropTest : public GuiTest {
protected:
    // The process id keeps test programs that run side by side out of each other's folder. The
    // inner entry is a folder whose name ends in .wav, so that a rule which looks at the extension
    // alone would take it for a sound file.
    DropTest()
    {
        folder = std::filesystem::temp_directory_path() / ("qm-drop-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "sounds.wav");
    }
    ~DropTest() override { std::filesystem::remove_all(folder); }

    // The default area starts at 2 and is 10 wide and high, so positions from 2 up to but not
    // including 12 are inside.
    CInst* Drop(const char* filter, bool folders, int maximum, RectF area = RectF(2, 2, 10, 10))
    {
        CInst* drop = Add(kDropFiles);
        Feed(drop, 1, voArea)->area = area;
        Feed(drop, 2, voString)->text = filter;
        Feed(drop, 3, voBoolean)->truth = folders;
        Feed(drop, 4, voInt)->integer = maximum;
        return drop;
    }
    CViewMouseEvent Files(int kind, float x, float y, std::vector<CString> names)
    {
        CViewMouseEvent e = Event(kind, x, y);
        e.m_droppedFiles = std::move(names);
        return e;
    }
    bool Over(CInst* drop) { return drop->R2L_GetBoolean(synth.NewRunTimeId(), 3); }
    // Returns a copy, so a result stays as it was when later events replace the component's list.
    StringArray FilesOf(CInst* drop) { return *drop->R2L_GetStringArray(synth.NewRunTimeId(), 0); }

    std::filesystem::path folder;
};

TEST_F(DropTest, TheFilterKeepsNamesByExtensionAndFolderRule)
{
    const CString aFolder = (folder / "sounds.wav").c_str();
    // Only aFolder exists on disk. The other names are judged by their text, so they need not
    // exist.
    const StringArray names = {"c:\\a\\b.wav", "c:\\a\\c.MP3", "c:\\a\\d.ogg", aFolder, "noextension", "dot."};
    // Extensions match in any case, with or without a leading "*.", and blanks and line breaks
    // around them are dropped. An empty filter takes any file, but folders still need the flag.
    // "*.*" is no wildcard for everything: it keeps just the name ending in a dot. A maximum of 0
    // or -5 still lets one name through, and a maximum of 2 keeps the first two in list order.
    const struct {
        const char* filter;
        bool folders;
        int maximum;
        StringArray accepted;
    } cases[] = {
        {"WAV, *.mp3", false, 10, {"c:\\a\\b.wav", "c:\\a\\c.MP3"}},
        {"WAV, *.mp3", true, 10, {"c:\\a\\b.wav", "c:\\a\\c.MP3", aFolder}},
        {"  ogg  ", false, 10, {"c:\\a\\d.ogg"}},
        {"", false, 10, {"c:\\a\\b.wav", "c:\\a\\c.MP3", "c:\\a\\d.ogg", "noextension", "dot."}},
        {"", true, 10, names},
        {"*.*", false, 10, {"dot."}},
        {"wav,\r\nmp3", false, 10, {"c:\\a\\b.wav", "c:\\a\\c.MP3"}},
        {"", false, 0, {"c:\\a\\b.wav"}},
        {"", false, -5, {"c:\\a\\b.wav"}},
        {"", true, 2, {"c:\\a\\b.wav", "c:\\a\\c.MP3"}},
        {"flac", true, 10, {aFolder}}, // a folder whatever its name
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInstMouseDropFiles::Accepted(names, c.filter, c.folders, c.maximum), c.accepted)
            << "filter '" << c.filter << "' folders " << c.folders << " max " << c.maximum;
}

TEST_F(DropTest, ADragOverAndADropInsideTheAreaTriggerTheirOutputs)
{
    CInst* drop = Drop("wav", false, 10);
    std::vector<CViewProbe*> outs;
    // The outputs are, in order: file list, x, y, over state, drop. The lists of counts below use
    // the same order.
    for (int o = 0; o < 5; ++o) {
        outs.push_back(Probe());
        Link(drop, o, outs.back(), 1);
    }
    auto counts = [&] {
        std::vector<int> c;
        for (CViewProbe* p : outs)
            c.push_back(p->triggers);
        return c;
    };
    CViewMouseEvent over = Files(K::filesDraggedOver, 3, 4, {"x.ogg", "y.wav"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), over, 0);
    EXPECT_TRUE(over.m_handled);
    EXPECT_TRUE(Over(drop));
    EXPECT_EQ(FilesOf(drop), (StringArray{"y.wav"}));
    // Entering the area fires everything but the drop output.
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 0}));
    // Moving on over the area: the position only.
    CViewMouseEvent move = Files(K::filesDraggedOver, 5, 6, {"x.ogg", "y.wav"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), move, 0);
    EXPECT_FLOAT_EQ(drop->R2L_GetFloat(synth.NewRunTimeId(), 1), 5);
    EXPECT_FLOAT_EQ(drop->R2L_GetFloat(synth.NewRunTimeId(), 2), 6);
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 2, 1, 0}));
    // The drop filters again, triggers the drop and ends over.
    CViewMouseEvent dropped = Files(K::filesDropped, 5, 6, {"z.wav"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), dropped, 0);
    EXPECT_TRUE(dropped.m_handled);
    EXPECT_FALSE(Over(drop));
    EXPECT_EQ(FilesOf(drop), (StringArray{"z.wav"}));
    // Compared with the counts before, each output fired once more; the over state did so because
    // it turned false.
    EXPECT_EQ(counts(), (std::vector<int>{2, 3, 3, 2, 1}));
}

TEST_F(DropTest, RefusedFilesAndDragsThatPassByLeaveNothingOver)
{
    CInst* drop = Drop("wav", false, 10);
    CViewProbe* overOut = Probe();
    Link(drop, 3, overOut, 1);
    CViewMouseEvent refused = Files(K::filesDraggedOver, 3, 3, {"a.ogg"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), refused, 0);
    EXPECT_FALSE(refused.m_handled);
    EXPECT_FALSE(Over(drop));
    EXPECT_EQ(overOut->triggers, 0);
    // In, then outside the area (its right edge is outside).
    CViewMouseEvent in = Files(K::filesDraggedOver, 3, 3, {"a.wav"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), in, 0);
    EXPECT_TRUE(in.m_handled);
    EXPECT_TRUE(Over(drop));
    // x = 12 is 2 + 10, the first position outside. The event still counts as handled because it
    // ends the over state, which also gives the second trigger: one for on, one for off.
    CViewMouseEvent out = Files(K::filesDraggedOver, 12, 3, {"a.wav"});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), out, 0);
    EXPECT_TRUE(out.m_handled);
    EXPECT_FALSE(Over(drop));
    EXPECT_EQ(overOut->triggers, 2);
    // Leaving the window once over is off changes nothing.
    CViewMouseEvent left = Files(K::fileDragLeft, 3, 3, {});
    drop->L2R_MouseEvent(synth.NewRunTimeId(), left, 0);
    EXPECT_FALSE(left.m_handled);
    EXPECT_EQ(overOut->triggers, 2);
    // The last accepted list stays.
    EXPECT_EQ(FilesOf(drop), (StringArray{"a.wav"}));
}

// Ten thousand names, a name with line breaks and a path of 5,000
// characters are names like any other.
TEST_F(DropTest, LargeListsAndOddNamesAreHandled)
{
    StringArray many;
    for (int i = 0; i < 10000; ++i)
        many.push_back(CString("/tmp/file") + CString(std::to_string(i).c_str()) + (i % 2 ? ".wav" : ".txt"));
    // Odd numbers end in .wav, so half of the names pass, from 1 to 9999 in their first order. The
    // maximum is far above the list size and cuts nothing.
    const StringArray accepted = CInstMouseDropFiles::Accepted(many, "wav", false, 100000);
    ASSERT_EQ(accepted.size(), 5000u);
    EXPECT_EQ(accepted.front(), CString("/tmp/file1.wav"));
    EXPECT_EQ(accepted.back(), CString("/tmp/file9999.wav"));

    const CString lines("/tmp/one\ntwo\r\nthree.wav");
    // 1 + 4995 + 4 = 5,000 characters, more than the 4,096 Linux takes for a path, so no such
    // folder can be found on disk. With folders allowed, the name still has to be accepted by its
    // extension.
    const CString longPath = CString("/") + CString(std::string(4995, 'p').c_str()) + ".wav";
    ASSERT_EQ(longPath.GetLength(), 5000);
    EXPECT_EQ(CInstMouseDropFiles::Accepted({lines, longPath}, "wav", true, 10), (StringArray{lines, longPath}));
}

} // namespace
} // namespace qmtest

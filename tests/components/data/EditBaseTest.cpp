// The edit box base: its width, its output, its state record, its panel
// and its deferred redraws.

#include "components/data/ports/InstEditBase.h"
#include "components/data/ports/KvEdit.h"
#include "drawing/DrawingSwitches.h"
#include "engine/EditChangeNotification.h"
#include "engine/Preferences.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/PropertyLink.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/WindowInput.h"
#include "platform/Wnd.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/StubSchematicView.h"
#include "tests/support/TypedKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include "../../support/ArchiveBytes.h"

namespace {

using qmtest::PressKey;
using qmtest::SavedBytes;
using qmtest::TypeText;

// The box and the trigger sink are both built on this id, so one registered symbol serves both
// classes.
constexpr short kBoxType = 962;

// Supplies the string pull for the edit box base by handing out the base's own text, so a value
// that reaches the output can be compared with what was set or typed.
class CBox : public CInstEditBase {
public:
    using CInstEditBase::CInstEditBase;
    CString R2L_GetString(int, short) override { return m_text; }
};

// Keeps the run-time ids in arrival order and drops the port index. Nothing is filtered, so a
// double fire shows up as a second entry.
class CTriggerSink : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short) override { ids.push_back(id); }
    std::vector<int> ids;
};

class EditBaseTest : public ::testing::Test {
protected:
    // The symbol is set up before any component with its id is constructed. The box goes in at (4,
    // 4), and the pixel positions expected by the editing tests are worked out from that place.
    EditBaseTest()
    {
        // gtest builds a new fixture for every test, but the symbol belongs to the whole process.
        // The function-local static runs the lambda the first time only.
        static const bool built = [] {
            CreatePrimitiveSymbol(kBoxType).InitEditBox(ctString, ctString, 0xFF006000, "Text", 14.0f);
            return true;
        }();
        (void)built;
        box = Add(std::make_unique<CBox>(kBoxType, &synth, root.get(), 4, 4));
        auto* s = Add(std::make_unique<CTriggerSink>(kBoxType, &synth, root.get(), 30, 4));
        root->CreateLink(box, s, 0, 0);
        sink = s;
    }
    // The module's contents take ownership. The raw pointer is read before the move, because the
    // unique_ptr is empty afterwards, and it is valid only until the component is removed.
    template <class T>
    T* Add(std::unique_ptr<T> component)
    {
        T* raw = component.get();
        root->GetContents().AddComponent(std::move(component));
        return raw;
    }
    // Loads a record into a newly built box, so a value the record does not hold shows up as the
    // constructor's default. The bytes are taken by value because the memory file works on a
    // writable buffer that must outlive the archive.
    CBox* LoadBox(std::vector<BYTE> bytes, WORD version)
    {
        CBox* copy = Add(std::make_unique<CBox>(kBoxType, &synth, root.get(), 0, 0));
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        copy->LoadData(ar, version);
        return copy;
    }

    // Declared before the root, so it is destroyed after the root and the components that were
    // built with a pointer to it.
    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    CBox* box = nullptr;
    CTriggerSink* sink = nullptr;
};

TEST_F(EditBaseTest, ResizingMovesTheOutputsToTheEditAreasEdge)
{
    // The symbol's width of 14 less 4 leaves an edit area of 10; the cases below keep that
    // difference of 4.
    EXPECT_EQ(box->GetEditWidth(), 10.0f);
    const struct {
        float width, editWidth;
        short offset;
    } cases[] = {{20.0f, 16.0f, 18}, {4.5f, 1.0f, 3}, {0.0f, 1.0f, 3}, {13.7f, 9.7f, 11}};
    // The edit width is the width less 4 but at least 1, and the output sits 2 beyond it, cut to a
    // whole number. Width 13.7 gives 9.7, then 11.7, stored as 11; width 4.5 would give 0.5, so it
    // becomes 1 and the offset 3.
    for (const auto& c : cases) {
        box->Resize(c.width, 4.0f);
        EXPECT_FLOAT_EQ(box->GetEditWidth(), c.editWidth) << c.width;
        EXPECT_EQ(box->GetOutput(0)->GetXOffset(), c.offset) << c.width;
    }
    box->Resize(14.0f, 4.0f);
    // GetRect scales by the zoom it is given, so 14 becomes 28 at zoom 2, while the label
    // rectangle stays in unscaled units.
    const RectF rect = box->GetRect(2.0f);
    EXPECT_FLOAT_EQ(rect.Width, 28.0f);
    EXPECT_FLOAT_EQ(box->GetLabelRect(PointF(4, 4)).Width, 14.0f);
}

TEST_F(EditBaseTest, OutputFiresUnlessBusy)
{
    // A busy box drops the fire altogether: the count of exactly one further down would be two if
    // it were only postponed.
    box->SetBusy(true);
    box->FireOutput();
    EXPECT_TRUE(sink->ids.empty());
    box->SetBusy(false);
    // The state lives on the stack, so SetData may read it but not keep or delete it. Setting it
    // replaces the text and fires the output once.
    CEditBaseStateData state("new");
    box->SetData(&state);
    EXPECT_EQ(box->GetText(), CString("new"));
    ASSERT_EQ(sink->ids.size(), 1u);
    EXPECT_EQ(sink->ids[0], box->GetLastFiredId());
    // GetData hands back a new record that the caller must delete, hence the unique_ptr. The
    // dynamic_cast confirms its class before the static_cast relies on it.
    std::unique_ptr<CStateData> copy(box->GetData());
    ASSERT_NE(dynamic_cast<CEditBaseStateData*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<CEditBaseStateData*>(copy.get())->text, CString("new"));
}

TEST_F(EditBaseTest, RecordGatesAndThePanel)
{
    // A width of 18 gives an edit width of 14, which differs from the default 10. Finding 14 after
    // loading therefore proves it came from the record.
    box->Resize(18.0f, 4.0f);
    box->SetLabel("Name");
    box->SetText("abc");
    box->ToggleProperties();
    CPropertyLink* link = box->GetProperty();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetModule(), nullptr);
    CInstCustom* panel = link->GetModule();
    // The panel offers the label on its first port and the text on its second.
    ASSERT_EQ(panel->GetInputPortCount(), 2);
    EXPECT_EQ(panel->GetInputPort(0)->R2L_GetString(synth.NewRunTimeId(), 0), CString("Name"));
    EXPECT_EQ(panel->GetInputPort(1)->R2L_GetString(synth.NewRunTimeId(), 0), CString("abc"));

    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { box->SaveData(ar); });
    // The record starts with the edit width, not the full width, followed by one byte for the open
    // panel and one for its link.
    const std::vector<BYTE> head = SavedBytes([](CArchive& ar) { ar << 14.0f << BYTE{1} << BYTE{1}; });
    // std::equal reads as many bytes from the saved record as the head has, so a shorter record
    // has to stop the test here.
    ASSERT_GE(saved.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), saved.begin()));
    CBox* copy = LoadBox(saved, 160);
    EXPECT_EQ(copy->GetEditWidth(), 14.0f);
    EXPECT_TRUE(copy->IsPropertyOpen());
    ASSERT_NE(copy->GetProperty(), nullptr);

    // Version 53 has no link byte: an open panel gets an empty link.
    CBox* old = LoadBox(SavedBytes([](CArchive& ar) { ar << 6.0f << BYTE{1}; }), 53);
    EXPECT_TRUE(old->IsPropertyOpen());
    ASSERT_NE(old->GetProperty(), nullptr);
    EXPECT_TRUE(old->GetProperty()->GetPanelEntries().empty());
    // Version 3 holds nothing of its own.
    CBox* oldest = LoadBox({}, 3);
    // With no bytes to read, the width stays at the symbol's 10 and the panel stays closed.
    EXPECT_EQ(oldest->GetEditWidth(), 10.0f);
    EXPECT_FALSE(oldest->IsPropertyOpen());
}

TEST_F(EditBaseTest, RedrawsWaitForThePollWhileDeferred)
{
    // The flag is global to the process, so its earlier value is put back at the end for the tests
    // that follow.
    const BYTE previous = DeferRedrawsFlag.load();
    DeferRedrawsFlag = 1;
    const std::size_t before = synth.GetRunState().DeferredItemCount();
    box->RequestRedraw();
    // A second request while one is waiting adds nothing, so the count rises by one rather than
    // two.
    box->RequestRedraw();
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before + 1);
    synth.GetRunState().PollDeferredItems();
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before);
    // The poll has taken the earlier item out, so this request queues the box anew. The box is
    // then destroyed with the item still waiting, and the count must fall back or the list would
    // point at a dead component.
    box->RequestRedraw();
    root->GetContents().RemoveComponent(box).reset(); // leaves the polled items with it
    EXPECT_EQ(synth.GetRunState().DeferredItemCount(), before);
    DeferRedrawsFlag = previous;
}

Gdiplus::ARGB PixelOf(const Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color colour;
    bitmap.GetPixel(x, y, &colour);
    return colour.GetValue();
}

TEST_F(EditBaseTest, TheBoxDrawsItsBodyFieldTextAndTheOpenBadge)
{
    // Samples such as (100, 45) lie just under the body and must still show the plain background,
    // which a shadow would tint.
    const bool shadows = GetDrawShadowsFlag();
    SetDrawShadowsFlag(false);
    constexpr Gdiplus::ARGB kBack = 0xFF0000FF, kGreen = 0xFF006000, kWhite = 0xFFFFFFFF, kBadge = 0xFF606060,
                            kLetter = 0xFFE6E6E6;
    // Every call starts from a fresh bitmap cleared to blue, a colour the box does not use in
    // these samples, so an untouched pixel can be told from a painted one.
    const auto draw = [&](const char* text) {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(160, 70);
        Gdiplus::Graphics g(bitmap.get());
        g.Clear(Gdiplus::Color(kBack));
        box->SetText(text);
        box->DrawAt(g, PointF(2.0f, 2.0f), 10.0f, 0);
        return bitmap;
    };
    // At (2, 2) and zoom 10, the edit area (1, 0, 10, 2) is the white field
    // (30, 20)-(130, 40) and the body (20, 16)-(140, 44). Open, the badge's
    // ellipse box starts 2.8 left of the body's right edge and 1.25 above
    // its bottom: (112, 31.5), 28 x 25, centre (126, 44); its band fills
    // y 37.75 to 44; the P's stem covers x 123.7 to 125.5, y 45.25 to 52.75,
    // its bowl reaches x 129.7.
    const struct {
        // The points (60, 15) and (100, 45) lie just above and just below the body and to the left
        // of the badge. They keep the background colour in both states and so catch drawing that
        // spills over.
        int x, y;
        Gdiplus::ARGB closed, open;
    } pixels[] = {
        {25, 18, kGreen, kGreen},  {60, 25, kWhite, kWhite}, {135, 39, kGreen, kBadge}, {126, 54, kBack, kBadge},
        {124, 50, kBack, kLetter}, {131, 50, kBack, kBadge}, {60, 15, kBack, kBack},    {100, 45, kBack, kBack},
    };
    // Drawn before the panel is toggled and with empty text, so the two pictures differ by the
    // badge and no glyph can cover the sample at (60, 25).
    const auto closed = draw("");
    box->ToggleProperties();
    const auto open = draw("");
    for (const auto& p : pixels) {
        EXPECT_EQ(PixelOf(*closed, p.x, p.y), p.closed) << p.x << "," << p.y;
        EXPECT_EQ(PixelOf(*open, p.x, p.y), p.open) << p.x << "," << p.y;
    }
    // The text: black, from the field's left edge, within the field.
    const auto text = draw("MMM");
    int dark = 0, outside = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 130; ++x) {
            // The lowest byte of an ARGB value is blue: 0xFF for the white field and 0 for black
            // text. Half way between them separates glyph pixels from the field, smoothed edges
            // included.
            const bool isDark = (PixelOf(*text, x, y) & 0xFF) < 0x80;
            // The field is 100 pixels wide, and three letters must stay in its left half. Centred
            // or right-aligned text would put dark pixels at x 80 or beyond.
            dark += isDark && x < 80;
            outside += isDark && x >= 80;
        }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(outside, 0);
    SetDrawShadowsFlag(shadows);
}

// The engine's schematic window: a headless window that keeps the
// edit-change notifications it is sent, with what the box was doing then.
class NotifyView : public CWnd, public CStubSchematicView {
public:
    // The texts are copied into strings because the record belongs to the sender and is only read
    // while the message is handled.
    struct Seen {
        HWND from;
        UINT_PTR controlId;
        UINT code;
        CInst* component;
        std::string oldText, newText;
        int byTab, byClick;
        bool busy;
    };
    std::vector<Seen> seen;
    int navigatorRefreshes = 0;

    bool CreateWindowUnder(HWND parent, int width, int height) override
    {
        return CreateEx(0, nullptr, "schematic", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, 0);
    }
    BOOL DestroyWindow() override { return CWnd::DestroyWindow(); }
    HWND GetSafeHwnd() const override { return m_hWnd; }
    // Only full refreshes count; a call for the current panel alone adds 0.
    void RefreshPanelHost(bool currentOnly) override { navigatorRefreshes += currentOnly ? 0 : 1; }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notification number travels in wParam and the address of the record in lParam. Other
        // messages go on to the default handling.
        if (message == WM_NOTIFY && wParam == kEditChangeNotification) {
            const auto* record = reinterpret_cast<const CEditChangeRecord*>(lParam);
            // The record carries a plain CInst, so this cast relies on edit boxes being the only
            // senders. The busy flag is sampled here, during the message, because it is cleared by
            // the time the key press returns.
            auto* box = static_cast<CInstEditBase*>(record->component);
            seen.push_back({record->from, record->controlId, record->code, record->component,
                            static_cast<const char*>(record->before), static_cast<const char*>(record->after),
                            record->endedByTab, record->endedByClick, box->IsBusy()});
            return 0;
        }
        return Default();
    }
};

class EditBaseEditingTest : public EditBaseTest {
protected:
    EditBaseEditingTest()
    {
        // The window is created before the engine learns of the view, because the in-place edit
        // becomes a child of this window.
        view.CreateWindowUnder(nullptr, 300, 200);
        synth.SetSchematicView(&view);
        root->SetZoom(10.0f);
        root->SetViewOffset(5.0f, 3.0f);
    }
    // The view is a member of this class and dies before the engine in the base class, so the
    // engine has to let go of it first. The pump then lets pending deletions run, and the window
    // count makes every editing test check for leaked windows too.
    ~EditBaseEditingTest() override
    {
        synth.SetSchematicView(nullptr);
        view.DestroyWindow();
        gui.Pump();
        EXPECT_EQ(qm::CountWindows(), 0u);
    }
    // Goes straight to the item handler without a position, so hit testing plays no part in
    // opening the edit.
    void Click()
    {
        CViewMouseEvent press;
        press.m_kind = CViewMouseEvent::leftPressed;
        box->OnItemClick(press);
    }

    CGuiLoopScope gui;
    NotifyView view;
};

TEST_F(EditBaseEditingTest, TheEditAreaTakesTheHitAndAPressOpensTheEditOverIt)
{
    // The symbol's edit area is (1, 0, 10, 2), the edit width 10.
    const struct {
        // The area takes in its left and top edges but not its right and bottom ones: x 1 hits and
        // x 11 misses, y 0 hits and y 2 misses.
        float x, y;
        bool hit;
    } points[] = {{1.0f, 0.0f, true},  {10.9f, 1.9f, true}, {11.0f, 1.0f, false},
                  {0.9f, 1.0f, false}, {5.0f, 2.0f, false}, {5.0f, -0.1f, false}};
    for (const auto& p : points) {
        CHitRecord* hit = box->HitTestItem(PointF(p.x, p.y));
        EXPECT_EQ(hit != nullptr, p.hit) << p.x << "," << p.y;
        if (hit) {
            EXPECT_EQ(hit->m_item, 1);
        }
    }

    box->SetText("old");
    CViewMouseEvent release;
    release.m_kind = CViewMouseEvent::leftReleased;
    // Only the press opens an edit; a release alone leaves the box as it was.
    box->OnItemClick(release);
    EXPECT_EQ(box->GetInPlaceEdit(), nullptr);
    Click();
    CKvEdit* edit = box->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    // Box at (4, 4), zoom 10, view offset (5, 3): the area's pixels are
    // (45, 37) to (145, 57); the edit lies 1.5 in at the top left and 0.5
    // plus one zoom unit in at the bottom right, truncated.
    RECT rect{};
    ::GetWindowRect(edit->m_hWnd, &rect);
    // On the left 45 + 1.5 = 46.5 gives 46, and at the top 37 + 1.5 = 38.5 gives 38. On the right
    // 145 - 0.5 - 10 = 134.5 gives 134; at the bottom only the 0.5 comes off, so 56.5 gives 56.
    // Screen and view coordinates agree here because the view sits at (0, 0) without a frame.
    EXPECT_EQ(rect.left, 46);
    EXPECT_EQ(rect.top, 38);
    EXPECT_EQ(rect.right, 134);
    EXPECT_EQ(rect.bottom, 56);
    EXPECT_EQ(::GetParent(edit->m_hWnd), view.m_hWnd);
    EXPECT_EQ(::GetFocus(), edit->m_hWnd);
    EXPECT_EQ(edit->GetWindowText(), CString("old"));
    int start = -1, end = -1;
    edit->GetSel(start, end);
    // The whole text starts out selected, so the first key typed replaces it instead of adding to
    // it.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_TRUE(sink->ids.empty()) << "giving the edit its text fires nothing";
    Click(); // an open edit stays the only one
    EXPECT_EQ(box->GetInPlaceEdit(), edit);
    PressKey(VK_ESCAPE);
    gui.Pump();
}

TEST_F(EditBaseEditingTest, EveryKeystrokeFiresAndTheEndIsReportedOnce)
{
    CPreferences& preferences = CPreferences::Get();
    const int navigator = preferences.m_navigatorUpdates;
    // With this setting at 0 each text change refreshes the navigator at once, which lets the
    // refreshes be counted.
    preferences.m_navigatorUpdates = 0;
    box->SetText("old");
    Click();
    // The handle is kept because the edit object is gone by the time the window is checked.
    HWND editWindow = box->GetInPlaceEdit()->m_hWnd;
    TypeText("new");
    EXPECT_EQ(box->GetText(), CString("new"));
    // One trigger for each of the three keys. The navigator sees one change more, since filling
    // the edit refreshes it without firing the output.
    ASSERT_EQ(sink->ids.size(), 3u);
    EXPECT_EQ(sink->ids.back(), box->GetLastFiredId());
    // Giving the edit its text at the start is a change as well.
    EXPECT_EQ(view.navigatorRefreshes, 4);
    preferences.m_navigatorUpdates = navigator;

    PressKey(VK_TAB);
    // Destroying the edit also takes the focus from it, yet the end must be reported once and not
    // a second time for that loss.
    ASSERT_EQ(view.seen.size(), 1u);
    const NotifyView::Seen& seen = view.seen[0];
    EXPECT_EQ(seen.from, editWindow);
    EXPECT_EQ(seen.controlId, CInstEditBase::kEditControlId);
    EXPECT_EQ(seen.code, 0u);
    EXPECT_EQ(seen.component, box);
    EXPECT_EQ(seen.oldText, "old");
    EXPECT_EQ(seen.newText, "new");
    EXPECT_EQ(seen.byTab, 1);
    EXPECT_EQ(seen.byClick, 0);
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(box->IsBusy());
    EXPECT_EQ(box->GetInPlaceEdit(), nullptr);
    EXPECT_FALSE(::IsWindow(editWindow));
    gui.Pump(); // the edit object goes

    // Escape puts the starting text back and reports it; a click outside
    // is reported as such.
    Click();
    TypeText("x");
    PressKey(VK_ESCAPE);
    ASSERT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(view.seen[1].oldText, "new");
    EXPECT_EQ(view.seen[1].newText, "new");
    EXPECT_EQ(box->GetText(), CString("new"));
    Click();
    // The point (250, 150) is inside the 300 by 200 view and well clear of the edit, which ends at
    // (134, 56).
    qm::DeliverMouseButton(view.m_hWnd, POINT{250, 150}, MouseButton::Left, true);
    qm::DeliverMouseButton(view.m_hWnd, POINT{250, 150}, MouseButton::Left, false);
    ASSERT_EQ(view.seen.size(), 3u);
    EXPECT_EQ(view.seen[2].byClick, 1);
    EXPECT_EQ(view.seen[2].byTab, 0);
}

// An edit ended by a key or by a click outside hands the keys back to the
// schematic window it lay over, so that the next key (Ctrl+S, a shortcut)
// reaches the schematic without a click; an edit that ended because the
// focus went elsewhere leaves it there.
TEST_F(EditBaseEditingTest, AnEditEndedByAKeyOrAClickGivesTheKeysBackToTheSchematic)
{
    const auto click = [&] {
        qm::DeliverMouseButton(view.m_hWnd, POINT{250, 150}, MouseButton::Left, true);
        qm::DeliverMouseButton(view.m_hWnd, POINT{250, 150}, MouseButton::Left, false);
    };
    const struct {
        const char* how;
        std::function<void()> end;
    } endings[] = {{"Return", [] { PressKey(VK_RETURN); }},
                   {"Tab", [] { PressKey(VK_TAB); }},
                   {"Escape", [] { PressKey(VK_ESCAPE); }},
                   {"a click outside", click}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        Click();
        ASSERT_NE(box->GetInPlaceEdit(), nullptr);
        // If the view already had the focus here, the check after the ending would prove nothing.
        ASSERT_NE(::GetFocus(), view.m_hWnd);
        TypeText("0.5");
        ending.end();
        EXPECT_EQ(box->GetInPlaceEdit(), nullptr);
        EXPECT_EQ(::GetFocus(), view.m_hWnd);
        gui.Pump();
    }

    // Another window takes the focus: it keeps it.
    NotifyView other;
    other.CreateWindowUnder(nullptr, 50, 50);
    Click();
    ::SetFocus(other.m_hWnd);
    // Losing the focus ends the edit within the SetFocus call, before any messages are pumped.
    EXPECT_EQ(box->GetInPlaceEdit(), nullptr);
    EXPECT_EQ(::GetFocus(), other.m_hWnd);
    gui.Pump();
    // The display takes the focus from the program: no window gets it.
    Click();
    qm::DeliverFocusLost();
    EXPECT_EQ(box->GetInPlaceEdit(), nullptr);
    EXPECT_EQ(::GetFocus(), nullptr);
    gui.Pump();
    // The fixture's destructor expects no window to be left, so this extra one is closed here.
    other.DestroyWindow();
}

TEST_F(EditBaseEditingTest, ABoxThatGoesWhileEditingTakesItsEditWithIt)
{
    Click();
    HWND editWindow = box->GetInPlaceEdit()->m_hWnd;
    root->GetContents().RemoveComponent(box).reset();
    // The window goes together with the box, without waiting for the pump. No change is reported,
    // as the record would name a component that is being destroyed.
    EXPECT_FALSE(::IsWindow(editWindow));
    EXPECT_TRUE(view.seen.empty());
    gui.Pump();
}

} // namespace

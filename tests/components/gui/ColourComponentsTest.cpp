// The colour component and the colour dialog component: the colour kept,
// saved and drawn; the alpha slider's drag and the chooser's answer as
// undoable state changes of the schematic window; the dialog component's
// output alpha and its OK and Cancel triggers. The chooser is a headless
// window of the window layer driven by its keys.

#include "UndoRecorder.h"
#include "ValueTestHelpers.h"

#include "../../support/GuiLoopScope.h"
#include "../../support/StubSchematicView.h"
#include "../../support/TypedKeys.h"
#include "components/gui/InstColour.h"
#include "components/gui/InstColourDialog.h"
#include "platform/ColorDialog.h"

#include <memory>
#include <vector>

namespace qmtest {
namespace {

class ColourTest : public ValueTest {
protected:
    ColourTest() { synth.SetSchematicView(&view); }
    ~ColourTest() override
    {
        qm::EndColorDialog();
        gui.Pump();
        synth.SetSchematicView(nullptr);
    }
    CInstColor* NewColour(Gdiplus::ARGB colour)
    {
        auto* c = static_cast<CInstColor*>(Add(CInstColor::kTypeId));
        CColorEditStateData state(colour);
        c->SetData(&state);
        return c;
    }
    // A mouse event at a point relative to the component.
    void Mouse(CInst* c, int kind, float dx, float dy)
    {
        CViewMouseEvent e = Event(kind, c->GetX() + dx, c->GetY() + dy);
        c->OnItemClick(e);
    }
    static Gdiplus::ARGB Alpha(Gdiplus::ARGB colour) { return colour >> 24; }

    CGuiLoopScope gui;
    CUndoRecorder view;
};

TEST_F(ColourTest, AColourIsBlackAtFirstAndItsRecordKeepsAlphaRedGreenBlue)
{
    auto* fresh = static_cast<CInstColor*>(Add(CInstColor::kTypeId));
    EXPECT_EQ(fresh->R2L_GetColor(Id(), 0)->GetValue(), 0xFF000000u);

    CInstColor* c = NewColour(0x80102030);
    // The property header (panel closed, no link), then A, R, G, B.
    const std::vector<BYTE> record = Record(c);
    EXPECT_EQ(record, (std::vector<BYTE>{0, 0, 0x80, 0x10, 0x20, 0x30}));
    LoadRecord(fresh, record);
    EXPECT_EQ(fresh->GetColour(), 0x80102030u);
    // A short record raises the archive's error.
    const std::vector<BYTE> cut(record.begin(), record.end() - 1);
    EXPECT_ANY_THROW(LoadRecord(fresh, cut));
}

TEST_F(ColourTest, ATriggerTakesTheLinkedColourOrBlack)
{
    CInstColor* c = NewColour(0xFF00FF00);
    CViewProbe* out = Watch(c, 0);
    c->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(c->GetColour(), 0xFF000000u); // nothing linked
    CValues* source = Feed(c, 0, voColour);
    source->colour = Gdiplus::Color(0x40ABCDEF);
    c->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(c->GetColour(), 0x40ABCDEFu);
    EXPECT_EQ(out->triggers, 2);
}

TEST_F(ColourTest, TheSwatchAndTheSliderAnswerHitTestsUpToTheirEdges)
{
    CInstColor* c = NewColour(0xFF000000);
    const struct {
        float x, y;
        bool hit;
    } cases[] = {
        {1.375f, 2.0f, true}, {3.6f, 3.9f, true}, {3.625f, 3.0f, false}, {2.0f, 4.0f, false},   {1.3f, 3.0f, false},
        {0.375f, 4.5f, true}, {4.6f, 5.7f, true}, {2.0f, 5.75f, false},  {4.625f, 5.0f, false}, {0.3f, 5.0f, false},
    };
    for (const auto& h : cases)
        EXPECT_EQ(c->HitTestItem(PointF(h.x, h.y)) != nullptr, h.hit) << h.x << ", " << h.y;
}

TEST_F(ColourTest, DraggingTheSliderIsOneUndoStepOfFortyAlphaStepsAGridUnit)
{
    const struct {
        float dx;
        Gdiplus::ARGB alpha;
    } drags[] = {{1.0f, 140}, {-10.0f, 0}, {0.0f, 100}, {-0.5f, 80}, {5.0f, 255}, {0.02f, 100}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.dx);
        view.steps.clear();
        CInstColor* c = NewColour(0x64FF8000); // alpha 100
        CViewProbe* out = Watch(c, 0);
        Mouse(c, CViewMouseEvent::leftPressed, 2.0f, 5.0f);
        ASSERT_TRUE(c->IsDragging());
        Mouse(c, CViewMouseEvent::moved, 2.0f + d.dx, 5.5f); // vertical movement counts for nothing
        EXPECT_EQ(Alpha(c->GetColour()), d.alpha);
        EXPECT_EQ(out->triggers, 0); // nothing sent while dragging
        Mouse(c, CViewMouseEvent::pressEnded, 2.0f + d.dx, 5.5f);
        EXPECT_FALSE(c->IsDragging());
        ASSERT_EQ(view.steps.size(), 1u);
        EXPECT_EQ(c->GetColour(), d.alpha << 24 | 0xFF8000);
        EXPECT_EQ(out->triggers, 1); // applying the step triggers
        view.Undo();
        EXPECT_EQ(c->GetColour(), 0x64FF8000u);
    }
    // Without a schematic window (an exported program's engine) nothing can
    // undo the drag: it ends with the colour dragged to.
    synth.SetSchematicView(nullptr);
    CInstColor* c = NewColour(0x64FF8000);
    Mouse(c, CViewMouseEvent::leftPressed, 2.0f, 5.0f);
    Mouse(c, CViewMouseEvent::moved, 3.0f, 5.0f);
    Mouse(c, CViewMouseEvent::pressEnded, 3.0f, 5.0f);
    EXPECT_EQ(c->GetColour(), 0x8CFF8000u);
    synth.SetSchematicView(&view);
    // Other kinds and presses elsewhere start nothing.
    Mouse(c, CViewMouseEvent::moved, 2.0f, 5.0f);
    Mouse(c, CViewMouseEvent::leftPressed, 0.1f, 0.1f);
    EXPECT_FALSE(c->IsDragging());
    EXPECT_EQ(qm::GetColorDialogWindow(), nullptr);
}

TEST_F(ColourTest, TheSwatchOpensTheChooserAndItsChoiceKeepsTheAlpha)
{
    CInstColor* c = NewColour(0x80102030);
    Mouse(c, CViewMouseEvent::leftPressed, 2.0f, 3.0f);
    ASSERT_NE(qm::GetColorDialogWindow(), nullptr);
    EXPECT_EQ(qm::GetColorDialogColor(), RGB(0x10, 0x20, 0x30));
    // Tab to the red slider, End: red 255; Tab to green, Home: green 0.
    PressKey(VK_TAB);
    PressKey(VK_END);
    PressKey(VK_TAB);
    PressKey(VK_HOME);
    EXPECT_EQ(qm::GetColorDialogColor(), RGB(0xFF, 0x00, 0x30));
    PressKey(VK_RETURN);
    EXPECT_TRUE(view.steps.empty()); // the answer comes once the chooser has closed
    gui.Pump();
    EXPECT_EQ(qm::GetColorDialogWindow(), nullptr);
    ASSERT_EQ(view.steps.size(), 1u);
    EXPECT_EQ(c->GetColour(), 0x80FF0030u);
    view.Undo();
    EXPECT_EQ(c->GetColour(), 0x80102030u);

    // Escape changes nothing.
    Mouse(c, CViewMouseEvent::leftPressed, 2.0f, 3.0f);
    PressKey(VK_TAB);
    PressKey(VK_END);
    PressKey(VK_ESCAPE);
    gui.Pump();
    EXPECT_EQ(view.steps.size(), 1u);
    EXPECT_EQ(c->GetColour(), 0x80102030u);
}

TEST_F(ColourTest, AComponentDeletedWhileItsChooserIsOpenTakesNoAnswer)
{
    CInstColor* c = NewColour(0xFF000000);
    Mouse(c, CViewMouseEvent::leftPressed, 2.0f, 3.0f);
    ASSERT_NE(qm::GetColorDialogWindow(), nullptr);
    std::unique_ptr<CInst> removed = module->GetContents().RemoveComponent(c);
    removed.reset();
    PressKey(VK_RETURN);
    gui.Pump();
    EXPECT_TRUE(view.steps.empty());
}

TEST_F(ColourTest, TheSwatchShowsTheColourOverACheckerboardAndTheMarkerTheAlpha)
{
    // Drawn at zoom 8 from the origin: the swatch spans pixels 11 to 29
    // across and 16 to 32 down; the slider's line lies at y 38, from x 6 to
    // 34, the marker's apex at 6 + 28 * alpha / 255.
    const struct {
        Gdiplus::ARGB colour;
        int markerX;
    } cases[] = {{0xFFFF0000, 34}, {0x00FF0000, 6}, {0x80FF0000, 20}};
    for (const auto& k : cases) {
        CInstColor* c = NewColour(k.colour);
        Gdiplus::Bitmap picture(48, 56, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&picture);
        g.Clear(Gdiplus::Color(kWhite));
        c->DrawAt(g, PointF(0, 0), 8.0f, 0);
        // The swatch's middle: the colour over the checker's light or dark square.
        const Gdiplus::Color mid(Pixel(picture, 20, 24));
        if (k.colour >> 24 == 0xFF) {
            EXPECT_EQ(mid.GetValue(), k.colour);
        } else if (k.colour >> 24 == 0) {
            EXPECT_TRUE(mid.GetValue() == 0xFFC8C8C8 || mid.GetValue() == 0xFFFFFFFF) << std::hex << mid.GetValue();
        } else {
            // Half red over 0xC8 or 0xFF: green and blue halve, red stays high.
            EXPECT_GE(mid.GetR(), 220);
            EXPECT_NEAR(mid.GetG(), mid.GetB(), 1);
            EXPECT_TRUE(std::abs(mid.GetG() - 100) <= 2 || std::abs(mid.GetG() - 127) <= 2) << int(mid.GetG());
        }
        // Both checker colours show through a clear swatch, 4 pixels apart.
        if (k.colour >> 24 == 0) {
            EXPECT_NE(Pixel(picture, 16, 20), Pixel(picture, 20, 20));
        }
        // The marker: grey just under its apex, not a marker's width beside it.
        EXPECT_EQ(Pixel(picture, k.markerX, 42), 0xFF969696u) << k.markerX;
        EXPECT_NE(Pixel(picture, k.markerX + 6, 44), 0xFF969696u) << k.markerX;
        if (HasFailure()) {
            KeepOnFailure(picture, "colour-swatch");
        }
    }
}

// ---- The colour dialog component -------------------------------------------------------------

class ColourDialogTest : public ColourTest {
protected:
    ColourDialogTest()
    {
        dialog = static_cast<CInstColorDialog*>(Add(CInstColorDialog::kTypeId));
        output = Watch(dialog, 0);
        ok = Watch(dialog, 1);
        cancelled = Watch(dialog, 2);
    }
    CInstColorDialog* dialog = nullptr;
    CViewProbe* output = nullptr;
    CViewProbe* ok = nullptr;
    CViewProbe* cancelled = nullptr;
};

TEST_F(ColourDialogTest, TheOutputsAlphaIsTheLowByteOfInputOneOr255)
{
    EXPECT_EQ(dialog->R2L_GetColor(Id(), 0)->GetValue(), 0xFF000000u);
    const struct {
        int alpha;
        Gdiplus::ARGB expected;
    } cases[] = {{511, 0xFF000000}, {256, 0x00000000}, {0x1280, 0x80000000}, {-1, 0xFF000000}};
    CValues* alpha = Int(dialog, 1, 0);
    for (const auto& a : cases) {
        alpha->integer = a.alpha;
        EXPECT_EQ(dialog->R2L_GetColor(Id(), 0)->GetValue(), a.expected) << a.alpha;
    }
}

TEST_F(ColourDialogTest, OkKeepsTheChoiceAsAnUndoStepAndCancelFiresWithTheIncomingId)
{
    CValues* start = Feed(dialog, 2, voColour);
    start->colour = Gdiplus::Color(0x7F336699);
    dialog->L2R_TriggerId(Id(), 0);
    ASSERT_NE(qm::GetColorDialogWindow(), nullptr);
    EXPECT_EQ(qm::GetColorDialogColor(), RGB(0x33, 0x66, 0x99));
    // Tab three times to blue, Page Up: 0x99 + 16.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_PRIOR);
    PressKey(VK_RETURN);
    gui.Pump();
    EXPECT_EQ(dialog->GetChosen(), RGB(0x33, 0x66, 0xA9));
    EXPECT_EQ(ok->triggers, 1);
    EXPECT_EQ(cancelled->triggers, 0);
    EXPECT_EQ(output->triggers, 1); // applying the step triggers output 0
    EXPECT_EQ(dialog->R2L_GetColor(Id(), 0)->GetValue(), 0xFF3366A9u);
    ASSERT_EQ(view.steps.size(), 1u);
    view.Undo();
    EXPECT_EQ(dialog->GetChosen(), 0u);

    // Cancel, by its button: Shift+Tab from the palette reaches it.
    dialog->L2R_TriggerId(Id(), 0);
    PressKey(VK_TAB, true);
    PressKey(VK_SPACE);
    gui.Pump();
    EXPECT_EQ(cancelled->triggers, 1);
    EXPECT_EQ(ok->triggers, 1);
    EXPECT_EQ(view.steps.size(), 1u);
    // Other inputs open nothing, and neither does linking.
    dialog->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(qm::GetColorDialogWindow(), nullptr);
    CValues* trigger = Feed(dialog, 0, voTrigger);
    (void)trigger;
    EXPECT_EQ(qm::GetColorDialogWindow(), nullptr);
    EXPECT_FALSE(dialog->IsInputActive(0));
}

TEST_F(ColourDialogTest, WithoutASchematicWindowTheChoiceIsTakenPlainly)
{
    // An exported program's engine has no window to own the chooser, and
    // nothing to undo the choice with.
    synth.SetSchematicView(nullptr);
    CValues* start = Feed(dialog, 2, voColour);
    start->colour = Gdiplus::Color(0xFF336699);
    dialog->L2R_TriggerId(Id(), 0);
    ASSERT_NE(qm::GetColorDialogWindow(), nullptr);
    PressKey(VK_RETURN);
    gui.Pump();
    EXPECT_EQ(dialog->GetChosen(), RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(ok->triggers, 1);
    EXPECT_EQ(output->triggers, 1);
    EXPECT_TRUE(view.steps.empty());
    synth.SetSchematicView(&view);
}

TEST_F(ColourDialogTest, ItsRecordIsRedGreenBlue)
{
    CColorDialogStateData state(RGB(1, 2, 3));
    dialog->SetData(&state);
    const std::vector<BYTE> record = Record(dialog);
    EXPECT_EQ(record, (std::vector<BYTE>{1, 2, 3}));
    auto* copy = static_cast<CInstColorDialog*>(Add(CInstColorDialog::kTypeId));
    LoadRecord(copy, record);
    EXPECT_EQ(copy->GetChosen(), RGB(1, 2, 3));
}

} // namespace
} // namespace qmtest

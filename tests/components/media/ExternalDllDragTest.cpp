// The external-library component's resize handle: where it is hit, the
// drag that adds and removes parameter pairs two grid units at a time
// (the first one a Float, the next of the last one's type, never below the
// six fixed rows), and the handle's outline while it is held.

#include "components/media/InstExternalDll.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/HitRecord.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/Utf16.h"
#include "drawing/DrawImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kX = 20, kY = 10;
constexpr short kFixed = CInstExternalDll::kFixedPins;

class ExternalDllDragTest : public ::testing::Test {
protected:
    ExternalDllDragTest()
    {
        CInstCustom* root = synth.GetRootModule();
        dll = static_cast<CInstExternalDll*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstExternalDll::kTypeId, &synth, kX, kY)));
    }
    // A mouse event at grid point (kX + dx, kY + dy).
    void Mouse(int kind, float dx, float dy)
    {
        CViewMouseEvent event;
        event.m_kind = kind;
        event.m_point = PointF(kX + dx, kY + dy);
        dll->OnItemClick(event);
    }
    // The handle's top row lies at 2 x inputs + 2.25; its middle half a unit lower.
    float HandleY() const { return 2.0f * static_cast<float>(dll->GetInputCount()) + 2.75f; }
    std::vector<int> PairTypes() const
    {
        std::vector<int> types;
        for (int i = kFixed; i < dll->GetInputCount(); ++i) {
            EXPECT_EQ(dll->GetOutput(i)->GetType(), dll->GetInput(i)->GetType()) << i;
            types.push_back(dll->GetInput(i)->GetType());
        }
        EXPECT_EQ(dll->GetOutputCount(), dll->GetInputCount());
        EXPECT_EQ(dll->GetPairCount(), dll->GetInputCount() - kFixed);
        return types;
    }

    CSynth synth;
    CInstExternalDll* dll = nullptr;
};

TEST_F(ExternalDllDragTest, TheHandleIsHitBelowTheLastRow)
{
    struct Case {
        float x, y; // from the component's position, with the six fixed rows
        bool hit;
    };
    const Case cases[] = {
        {-0.5f, 14.25f, true},   {0.6f, 15.2f, true},  {0.0f, 14.75f, true},  {-0.51f, 14.75f, false},
        {0.625f, 14.75f, false}, {0.0f, 14.2f, false}, {0.0f, 15.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        CHitRecord* hit = dll->HitTestItem(PointF(c.x, c.y));
        EXPECT_EQ(hit != nullptr, c.hit);
        if (hit) {
            EXPECT_EQ(hit->m_item, CInstExternalDll::kResizeHandleItem);
        }
    }
    // With a pair the handle is two rows lower.
    dll->AddPair(ctInt, "n");
    EXPECT_EQ(dll->HitTestItem(PointF(0.0f, 14.75f)), nullptr);
    EXPECT_NE(dll->HitTestItem(PointF(0.0f, 16.75f)), nullptr);
}

TEST_F(ExternalDllDragTest, DraggingAddsAndRemovesOnePairPerTwoUnits)
{
    // Dragging up first removes nothing: the six fixed rows stay.
    const float grab = HandleY();
    Mouse(CViewMouseEvent::leftPressed, 0.0f, grab);
    EXPECT_EQ(synth.GetCapturingComponent(), dll);
    Mouse(CViewMouseEvent::moved, 0.0f, grab - 4.0f);
    EXPECT_EQ(dll->GetInputCount(), kFixed);

    struct Step {
        float down; // from where the handle was grabbed
        std::vector<int> types;
    };
    const Step steps[] = {
        {0.4f, {}},                          // less than half a unit: nothing
        {2.0f, {ctFloat}},                   // the first pair is a Float
        {2.4f, {ctFloat}},                   // within half a unit of the handle's new row
        {4.0f, {ctFloat, ctFloat}},          // the next takes the last one's type
        {9.0f, {ctFloat, ctFloat, ctFloat}}, // one pair per move, however far
        {4.0f, {ctFloat, ctFloat}},
        {0.0f, {ctFloat}},
        {-3.0f, {}},
        {-5.0f, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.down);
        Mouse(CViewMouseEvent::moved, 0.0f, grab + step.down);
        EXPECT_EQ(PairTypes(), step.types);
    }
    Mouse(CViewMouseEvent::pressEnded, 0.0f, grab);
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
    Mouse(CViewMouseEvent::moved, 0.0f, grab + 6.0f);
    EXPECT_EQ(dll->GetInputCount(), kFixed) << "a move after the release drags nothing";
}

TEST_F(ExternalDllDragTest, ThePairAfterAStringIsAStringAndRemovingOneDropsItsLinks)
{
    dll->AddPair(ctString, "text");
    CInstCustom* root = synth.GetRootModule();
    CInstExternalDll* other = static_cast<CInstExternalDll*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstExternalDll::kTypeId, &synth, 60, 10)));
    other->AddPair(ctString, "in");
    ASSERT_NE(root->CreateLink(dll, other, kFixed, kFixed), nullptr);

    // A press outside the handle starts nothing.
    Mouse(CViewMouseEvent::leftPressed, 3.0f, HandleY());
    Mouse(CViewMouseEvent::moved, 3.0f, HandleY() + 2.0f);
    EXPECT_EQ(PairTypes(), (std::vector<int>{ctString}));

    const float grab = HandleY();
    Mouse(CViewMouseEvent::leftPressed, 0.0f, grab);
    Mouse(CViewMouseEvent::moved, 0.0f, grab + 2.0f);
    EXPECT_EQ(PairTypes(), (std::vector<int>{ctString, ctString}));
    Mouse(CViewMouseEvent::moved, 0.0f, grab - 2.0f);
    Mouse(CViewMouseEvent::moved, 0.0f, grab - 2.0f);
    EXPECT_EQ(PairTypes(), std::vector<int>{});
    EXPECT_TRUE(other->GetInput(kFixed)->GetLinks().empty());
    Mouse(CViewMouseEvent::pressEnded, 0.0f, grab);
}

// Keeps the drawing for a look when the test failed.
void KeepOnFailure(Gdiplus::Bitmap& bitmap, const char* name)
{
    CLSID png;
    if (!::testing::Test::HasFailure() || GetEncoderClsid("image/png", png) < 0)
        return;
    const std::string path = std::string(QM_BINARY_DIR) + "/" + name + ".png";
    const std::u16string file = Cp1252ToUtf16(CString(path.c_str()));
    bitmap.Save(reinterpret_cast<const WCHAR*>(file.c_str()), &png);
    std::printf("kept the picture as %s\n", path.c_str());
}

Gdiplus::ARGB PixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color colour;
    bitmap.GetPixel(x, y, &colour);
    return colour.GetValue();
}

TEST_F(ExternalDllDragTest, TheHandlesOutlineDarkensWhileItIsHeld)
{
    // At zoom 16 the handle's left edge lies at x = (2 - 0.5) x 16 = 24 and
    // its pen is 2 pixels wide there: pixels 23 and 24 are the pen's alone.
    // The body, 2 x 6 + 4 units high, is filled 0xFF606060.
    auto drawn = [&] {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(240, 320, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(bitmap.get());
        dll->DrawAt(g, PointF(2.0f, 2.0f), 16.0f, 0);
        return bitmap;
    };
    const int edgeY = static_cast<int>((2.0f + 14.75f) * 16.0f);
    auto still = drawn();
    EXPECT_EQ(PixelAt(*still, 23, edgeY), 0xFF969696u);
    EXPECT_EQ(PixelAt(*still, 24, edgeY), 0xFF969696u);
    EXPECT_EQ(PixelAt(*still, 120, 280), 0xFF606060u); // below the last row
    KeepOnFailure(*still, "external_dll_handle");

    Mouse(CViewMouseEvent::leftPressed, 0.0f, HandleY());
    auto held = drawn();
    EXPECT_EQ(PixelAt(*held, 23, edgeY), 0xFF606060u);
    Mouse(CViewMouseEvent::pressEnded, 0.0f, HandleY());
    EXPECT_EQ(PixelAt(*drawn(), 23, edgeY), 0xFF969696u);
}

} // namespace

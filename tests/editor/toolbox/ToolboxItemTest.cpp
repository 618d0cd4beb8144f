// Toolbox entries: the layout of a row by symbol size, width and preview
// scale, the name cut to fit, the tag chips from right to left, and the
// backgrounds of the current, other and unusable entries.

#include "../ModuleHeaderBytes.h"

#include "../../drawing/DrawingTestSupport.h"
#include "../../support/FileBytes.h"
#include "../../support/KeptBitmap.h"
#include "../../support/ScopedXdgFolders.h"

#include "drawing/DrawText.h"
#include "drawing/UiFont.h"
#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxItemOwner.h"
#include "model/ComponentFactory.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gdiplus;

namespace qmtest {
namespace {

class FakeToolbox : public IToolboxItemOwner {
public:
    bool CanInsert(const CGOToolboxItem& /*item*/) override { return canInsert; }
    const CGOToolboxItem* GetCurrentItem() const override { return current; }
    int GetCurrentInsertCount() const override { return insertCount; }

    bool canInsert = true;
    const CGOToolboxItem* current = nullptr;
    int insertCount = 1;
};

class ToolboxItemTest : public ::testing::Test {
protected:
    // An entry for a module file whose header gives the name, size and tags.
    std::unique_ptr<CGOToolboxItem> ModuleItem(const char* name, float width, float height,
                                               std::vector<const char*> tags = {})
    {
        const std::string path = folders.Path(std::string(name) + ".hom");
        const std::vector<BYTE> bytes = HeaderBytes({.name = name, .tags = tags, .width = width, .height = height});
        WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
        auto module = std::make_unique<CModule>();
        WORD version = 0;
        EXPECT_TRUE(module->LoadFromFile(path.c_str(), true, version));
        return std::make_unique<CGOToolboxItem>(&toolbox, std::move(module));
    }

    ScopedXdgFolders folders;
    FakeToolbox toolbox;
    TestCanvas canvas{240, 120};
};

// The width of a text in the label's font.
float LabelWidth(Graphics* graphics, const CString& text)
{
    const std::unique_ptr<Font> font(CreateUiFont(17, 10));
    return MeasureText(graphics, text, font.get(), 1000).Width;
}

} // namespace

TEST_F(ToolboxItemTest, RowHeightFollowsTheSymbolTheWidthAndTheScale)
{
    // Width 200 leaves 176 for the preview. 100 x 40 at scale 1 fits: 40 + 30.
    // At scale 3 it is fitted: 40 x 176 / 100 = 70.4, rounded to 70; the
    // preview then is 100 x 70 / 40 = 175 wide. Scale 0 or no size: 21.
    const struct {
        float width, height, scale;
        float rowHeight;
        bool compact;
        RectF image;
    } cases[] = {
        {100, 40, 1, 70, false, RectF(22, 12, 100, 40)},
        {100, 40, 3, 100, false, RectF(22, 12, 175, 70)},
        {100, 40, 0, 21, true, RectF()},
        {0, 0, 1, 21, true, RectF()},
    };
    for (const auto& c : cases) {
        const auto item = ModuleItem("Osc", c.width, c.height);
        item->Layout(&canvas.graphics, PointF(10, 5), 200, c.scale);
        EXPECT_TRUE(item->GetRect().Equals(RectF(10, 5, 200, c.rowHeight))) << c.scale << " " << c.width;
        EXPECT_EQ(item->IsCompact(), c.compact);
        EXPECT_EQ(item->GetImagePart().IsVisible(), !c.compact);
        if (!c.compact) {
            EXPECT_TRUE(item->GetImagePart().GetRect().Equals(c.image)) << c.scale;
        }
        // The counter covers the whole row; the tags end 12 short of its right edge.
        EXPECT_TRUE(item->GetCounterPart().GetRect().Equals(item->GetRect()));
        const RectF tags = item->GetTagsPart().GetRect();
        EXPECT_FLOAT_EQ(tags.X + tags.Width, 10 + 200 - 12);
    }
}

TEST_F(ToolboxItemTest, ANameTooLongForTheRowIsCutToTheLongestBeginningThatFits)
{
    const auto shortName = ModuleItem("Osc", 10, 4);
    shortName->Layout(&canvas.graphics, PointF(), 200, 0);
    EXPECT_EQ(shortName->GetLabelPart().GetShownText(), "Osc");

    // At width 120 the label may take 120 - 34 - 13 (the favourite button) = 73.
    const auto longName = ModuleItem("Stereo Delay With Feedback", 10, 4);
    longName->Layout(&canvas.graphics, PointF(), 120, 0);
    const CString shown = longName->GetLabelPart().GetShownText();
    ASSERT_GT(shown.GetLength(), 3);
    ASSERT_EQ(shown.Right(3), "...");
    const int n = shown.GetLength() - 3;
    EXPECT_LE(LabelWidth(&canvas.graphics, shown), 73);
    EXPECT_GT(LabelWidth(&canvas.graphics, CString("Stereo Delay With Feedback").Left(n + 1) + "..."), 73);
    EXPECT_FLOAT_EQ(longName->GetLabelPart().GetMeasuredSize().Width, LabelWidth(&canvas.graphics, shown));
}

TEST_F(ToolboxItemTest, TagChipsRunFromRightToLeftUntilOneDoesNotFit)
{
    const auto item = ModuleItem("M", 10, 4, {"Audio", "Oscillators", "X"});
    CGOToolboxItemTags& tags = item->GetTagsPart();
    const std::unique_ptr<Font> font(CreateUiFont(15, 9));
    const auto chipWidth = [&](const char* tag) {
        return MeasureText(&canvas.graphics, tag, font.get(), 1000).Width + 2;
    };
    // Room for "Audio", its gap and "X", not for "Oscillators": the loop stops there.
    const float room = chipWidth("Audio") + 2 + chipWidth("X") + 1;
    ASSERT_LT(room - chipWidth("Audio") - 2, chipWidth("Oscillators"));
    tags.SetRect(RectF(20, 10, room + 3 + 10, 20));
    const RectF button = tags.GetAddTagButton().GetRect();
    EXPECT_TRUE(button.Equals(RectF(20 + room + 3, 15, 10, 10)));

    const auto chips = tags.LayOutChips(&canvas.graphics);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0].tag, "Audio");
    EXPECT_FLOAT_EQ(chips[0].rect.X + chips[0].rect.Width, button.X - 3);

    // Wider, all three fit: each 2 pixels left of the one before.
    tags.SetRect(RectF(20, 10, 300, 20));
    const auto all = tags.LayOutChips(&canvas.graphics);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FLOAT_EQ(all[0].rect.X + all[0].rect.Width, tags.GetAddTagButton().GetRect().X - 3);
    for (int i = 1; i < 3; ++i)
        EXPECT_FLOAT_EQ(all[i].rect.X + all[i].rect.Width, all[i - 1].rect.X - 2) << i;
    EXPECT_EQ(all[2].tag, "X");
}

TEST_F(ToolboxItemTest, BackgroundsShowTheCurrentEntryAndEntriesThatCannotBeInserted)
{
    // Gradients from BlendColor(base, white, t): near the top of a row 40
    // high the colour is close to t1's. Current: base (0, 100, 250), t1 0.93
    // gives (237, 244, 255); other: black with 0.98 gives 250 each.
    const auto item = ModuleItem("M", 0, 0);
    item->Layout(&canvas.graphics, PointF(0, 0), 200, 0);
    item->SetRect(RectF(0, 0, 200, 40));
    const auto row = [&](int y) { return Color(canvas.Pixel(150, y)); };

    item->Paint(&canvas.graphics, 1, nullptr);
    EXPECT_NEAR(row(0).GetR(), 250, 1);
    EXPECT_NEAR(row(0).GetB(), 250, 1);
    EXPECT_EQ(canvas.Pixel(150, 39), 0xFFE6E6E6u); // the bottom line

    toolbox.current = item.get();
    toolbox.insertCount = 1;
    EXPECT_TRUE(item->IsPressed());
    EXPECT_EQ(item->GetCounterPart().GetText(), "");
    item->Paint(&canvas.graphics, 1, nullptr);
    EXPECT_NEAR(row(0).GetR(), 237, 2);
    EXPECT_NEAR(row(0).GetG(), 244, 2);
    EXPECT_NEAR(row(0).GetB(), 255, 1);
    // Towards the bottom, t2 0.95: (242, 247, 255).
    EXPECT_NEAR(row(37).GetR(), 242, 2);
    const ARGB corner = canvas.Pixel(2, 2);

    // Two copies: the counter's white quarter oval shows in the corner.
    toolbox.insertCount = 2;
    EXPECT_EQ(item->GetCounterPart().GetText(), "+2");
    item->Paint(&canvas.graphics, 1, nullptr);
    EXPECT_NE(canvas.Pixel(2, 2), corner);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFFFFFFFFu);

    // Not insertable: hatched over the background, and still hit.
    toolbox.current = nullptr;
    toolbox.canInsert = false;
    EXPECT_TRUE(item->IsDisabled());
    TestCanvas hatched(240, 120);
    item->Paint(&hatched.graphics, 1, nullptr);
    int changed = 0;
    for (int x = 100; x < 140; ++x)
        changed += hatched.Pixel(x, 20) != hatched.Pixel(100, 20);
    EXPECT_GT(changed, 0); // stripes
    // The row's left margin is the entry's own; further right the tag area
    // takes the hit.
    const PointF margin(3, 20), tagArea(150, 20);
    EXPECT_EQ(item->HitTest(&margin), item.get());
    EXPECT_EQ(item->HitTest(&tagArea), &item->GetTagsPart());
    KeepBitmapOnFailure(hatched.bitmap, "editor", "toolbox-item-hatched");
}

} // namespace qmtest

namespace qmtest {

TEST(ToolboxItemParts, IconButtonsColourTheirIconByState)
{
    // Outline alpha 255 when on, else 205, 50 less when not under the mouse;
    // pressed (a favourite): gold, else white with a grey outline.
    const struct {
        bool pressed, checked, hot;
        ARGB fill, outline;
    } cases[] = {
        {false, false, false, 0xFFFFFFFF, 0x9BA0A0A0}, {false, false, true, 0xFFFFFFFF, 0xCDA0A0A0},
        {false, true, false, 0xFFFFFFFF, 0xCDA0A0A0},  {false, true, true, 0xFFFFFFFF, 0xFFA0A0A0},
        {true, false, true, 0xFFFAF500, 0xCDB4A000},   {true, true, false, 0xFFFAF500, 0xCDB4A000},
    };
    for (const auto& c : cases) {
        CGOToolboxItemFavouriteBtn button;
        button.SetRect(RectF(2, 2, 12, 12));
        button.SetPressed(c.pressed);
        button.SetChecked(c.checked);
        button.SetHot(c.hot);
        TestCanvas canvas(20, 20);
        button.Paint(&canvas.graphics, 1, nullptr);
        EXPECT_EQ(button.GetIcon().GetFillColor().GetValue(), c.fill) << c.pressed << c.checked << c.hot;
        EXPECT_EQ(button.GetIcon().GetColor().GetValue(), c.outline) << c.pressed << c.checked << c.hot;
        EXPECT_TRUE(button.GetIcon().GetRect().Equals(button.GetRect()));
    }
}

TEST(ToolboxItemParts, StarAndTagIconsMatchTheReference)
{
    // tests/drawing/reference/make_toolbox_icon_references.py draws both
    // from their definitions: a star at (4, 4, 48, 48) gold with an outline
    // of (255, 180, 160, 0), and a tag at (60, 4, 48, 48) white with a grey
    // outline, its hole left unfilled.
    TestCanvas canvas(112, 56, 0xFF404040);
    canvas.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    CGOFavouriteIcon star;
    star.SetRect(RectF(4, 4, 48, 48));
    star.SetFillColor(Color(255, 250, 245, 0));
    star.SetColor(Color(255, 180, 160, 0));
    star.Paint(&canvas.graphics, 1, nullptr);
    CGOTagIcon tag;
    tag.SetRect(RectF(30, 2, 24, 24));
    tag.SetFillColor(Color(255, 255, 255, 255));
    tag.SetColor(Color(255, 160, 160, 160));
    tag.Paint(&canvas.graphics, 2, nullptr);
    EXPECT_TRUE(MatchesReference(canvas.bitmap, "toolbox-icons.png", 8, 0));
}

TEST(ToolboxItemParts, ExperimentalTypesGetTheirStripOnTheFirstLayoutAndTypesWithALetterABadge)
{
    FakeToolbox toolbox;
    TestCanvas canvas(240, 60);
    int experimental = 0, lettered = 0, plain = 0;
    for (unsigned int id = 1; id < kPrimitiveSymbolSlots; ++id) {
        const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(id);
        if (!symbol)
            continue;
        const bool isExperimental = symbol->GetFlags() & CPrimitiveSymbol::tfExperimental;
        if (isExperimental && !experimental)
            experimental = static_cast<int>(id);
        if (!isExperimental && GetShortcutLetter(static_cast<int>(id)) && !lettered)
            lettered = static_cast<int>(id);
        if (!isExperimental && !GetShortcutLetter(static_cast<int>(id)) && !plain)
            plain = static_cast<int>(id);
    }
    ASSERT_NE(experimental, 0);
    ASSERT_NE(lettered, 0);
    ASSERT_NE(plain, 0);
    const auto make = [&](int id) {
        return std::make_unique<CGOToolboxItem>(
            &toolbox, std::make_unique<CInst>(static_cast<short>(id), nullptr, nullptr, 0, 0));
    };

    const auto flagged = make(experimental);
    EXPECT_TRUE(flagged->IsExperimental());
    EXPECT_EQ(flagged->GetFlagPart(), nullptr);
    flagged->Layout(&canvas.graphics, PointF(0, 0), 200, 0);
    CGOToolboxItemFlag* strip = flagged->GetFlagPart();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->GetRect().Equals(RectF(0, 0, 3.5f, 21)));
    flagged->Layout(&canvas.graphics, PointF(0, 30), 200, 0);
    EXPECT_EQ(flagged->GetFlagPart(), strip);
    EXPECT_TRUE(strip->GetRect().Equals(RectF(0, 30, 3.5f, 21)));
    flagged->Paint(&canvas.graphics, 1, nullptr);
    const Color amber(canvas.Pixel(1, 40));
    EXPECT_GE(amber.GetR(), 240);
    EXPECT_LE(amber.GetB(), 120);

    // The badge sits 5 right of the label; without a letter there is none
    // and the tags start where the badge would.
    const auto badged = make(lettered), bare = make(plain);
    EXPECT_FALSE(bare->GetShortcutPart().IsVisible());
    EXPECT_EQ(bare->GetFlagPart(), nullptr);
    ASSERT_TRUE(badged->GetShortcutPart().IsVisible());
    for (CGOToolboxItem* item : {badged.get(), bare.get()})
        item->Layout(&canvas.graphics, PointF(0, 0), 200, 0);
    const RectF label = badged->GetLabelPart().GetRect(), badge = badged->GetShortcutPart().GetRect();
    EXPECT_FLOAT_EQ(badge.X, label.X + label.Width + 5 - 4);
    EXPECT_FLOAT_EQ(badged->GetTagsPart().GetRect().X, badge.X + 4 + badge.Width + 5);
    const RectF bareLabel = bare->GetLabelPart().GetRect();
    EXPECT_FLOAT_EQ(bare->GetTagsPart().GetRect().X, bareLabel.X + bareLabel.Width + 5);
}

TEST(ToolboxItemImageTest, TheSymbolIsScaledToFitAndCentredInThePreview)
{
    // zoom = the smaller of the two ratios; the position (grid units) puts
    // the symbol's corner on the fitted rectangle's.
    const struct {
        RectF natural, rect;
        float zoom;
        PointF position;
    } cases[] = {
        {RectF(0, 0, 10, 5), RectF(20, 10, 100, 40), 8, PointF(3.75f, 1.25f)}, // 80 wide: 10 left over each side
        {RectF(-1, 0, 4, 4), RectF(0, 0, 40, 80), 10, PointF(1, 2)},           // 40 high: 20 above and below
        {RectF(0, 0, 0, 5), RectF(0, 0, 40, 80), 0, PointF()},
    };
    for (const auto& c : cases) {
        PointF position;
        EXPECT_FLOAT_EQ(CGOToolboxItemImage::FitSymbol(c.natural, c.rect, position), c.zoom);
        EXPECT_FLOAT_EQ(position.X, c.position.X);
        EXPECT_FLOAT_EQ(position.Y, c.position.Y);
    }
}

TEST_F(ToolboxItemTest, APreviewReadsItsModuleFromTheFileAndDrawsIt)
{
    CInstCustom source(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    CModule saved("Osc", &source);
    const std::string path = folders.Path("Osc.hom");
    ASSERT_TRUE(saved.SaveToFile(path.c_str()));
    auto header = std::make_unique<CModule>();
    WORD version = 0;
    ASSERT_TRUE(header->LoadFromFile(path.c_str(), true, version));
    CModule* entry = header.get();
    CGOToolboxItem item(&toolbox, std::move(header));
    entry->Unload(); // as the list panel does far from the view
    ASSERT_EQ(entry->GetModule(), nullptr);

    item.Layout(&canvas.graphics, PointF(0, 0), 200, 4);
    ASSERT_TRUE(item.GetImagePart().IsVisible());
    const RectF image = item.GetImagePart().GetRect();
    TestCanvas blank(240, 120);
    item.GetImagePart().Paint(&blank.graphics, 1, nullptr);
    EXPECT_NE(entry->GetModule(), nullptr);
    // The module's box covers the preview's middle.
    EXPECT_NE(blank.Pixel(static_cast<int>(image.X + image.Width / 2), static_cast<int>(image.Y + image.Height / 2)),
              0xFFFFFFFF);
}

} // namespace qmtest

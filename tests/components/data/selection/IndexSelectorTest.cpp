/*
 * Drives one CInstIndexSelector through real links: a string and a boolean source feed inputs 0
 * and 1, and sinks on outputs 0 and 1 record what fires. A test sets the source values, triggers
 * an input under some wave id, then pulls the index, the item text or the options. The selection
 * carries over from one Trigger call to the next within a test, so the order of the calls matters.
 * Other tests click rows and toggle the panel directly, save and reload the selector, or draw it
 * into a bitmap and probe single pixels.
 */
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/selection/InstIndexSelector.h"
#include "model/PropertyLink.h"
#include "platform/Gdiplus.h"

#include <string>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSink;
using qmtest::CSource;

class IndexSelectorTest : public AdaptiveFixture {
protected:
    IndexSelectorTest()
    {
        selector = Add<CInstIndexSelector>(CInstIndexSelector::kTypeId);
        list = Source(ctString, "list");
        sort = Source(ctBoolean, "sort");
        Link(list, 0, selector, 0);
        Link(sort, 0, selector, 1);
        index = Sink(selector, 0);
        item = Sink(selector, 1);
    }
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        for (const CString& option : selector->GetOptions())
            items.push_back(option.GetString());
        return items;
    }
    // Sets the inputs and triggers input 0; true when both outputs fired once.
    bool Trigger(const char* text, bool sorted = false, int input = 0)
    {
        list->s = text;
        sort->b = sorted;
        // Clearing both sinks first makes the sizes below count this trigger alone.
        index->triggers.clear();
        item->triggers.clear();
        selector->L2R_TriggerId(Id(), static_cast<short>(input));
        // Both outputs must fire equally often, which is why the return value can look at the
        // index sink only.
        EXPECT_EQ(index->triggers.size(), item->triggers.size());
        return index->triggers.size() == 1;
    }
    // With nothing selected this gives 0, not -1; GetSelectedIndex tells "none" from the first
    // item.
    int Index() { return selector->R2L_GetInt(Id(), 0); }
    std::string Item() { return selector->R2L_GetString(Id(), 1).GetString(); }
    CSource* SelectBy(const char* text)
    {
        CSource* select = Source(ctString, "select");
        select->s = text;
        // Input 2 stays unlinked in tests that don't call this. The text takes effect at the next
        // trigger.
        Link(select, 0, selector, 2);
        return select;
    }

    CInstIndexSelector* selector = nullptr;
    CSource* list = nullptr;
    CSource* sort = nullptr;
    CSink* index = nullptr;
    CSink* item = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(IndexSelectorTest, ItemsAreSplitTrimmedAndSorted)
{
    EXPECT_TRUE(selector->GetOptions().empty());
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Item(), "");

    EXPECT_TRUE(Trigger("  b , a,c  "));
    EXPECT_EQ(Items(), (Names{"b", "a", "c"}));
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Item(), "b");
    EXPECT_TRUE(Trigger("b , a,c", true));
    EXPECT_EQ(Items(), (Names{"a", "b", "c"}));
    EXPECT_TRUE(Trigger("x,\r\ny,", false));
    // The line break is trimmed like a space, and the empty piece after the last comma counts as
    // an item.
    EXPECT_EQ(Items(), (Names{"x", "y", ""}));
    // Byte order, upper case first.
    EXPECT_TRUE(Trigger("b,B,a,\xe9", true));
    // \xe9 comes last because bytes compare as unsigned: 0xE9 is above 'b' (0x62), while as a
    // signed char it would be negative and come first.
    EXPECT_EQ(Items(), (Names{"B", "a", "b", "\xe9"}));
    EXPECT_EQ(selector->R2L_GetString(Id(), 2), ""); // the panel's list only while shown
}

TEST_F(IndexSelectorTest, TriggersFireOncePerWaveWhenSomethingChanged)
{
    // Sorting off: every refresh counts as a change.
    EXPECT_TRUE(Trigger("a,b"));
    EXPECT_TRUE(Trigger("a,b"));
    const int id = Id();
    // Sorting is still off, so two refreshes would fire twice; the single trigger below is due to
    // the shared id.
    list->s = "a,b";
    index->triggers.clear();
    selector->L2R_TriggerId(id, 0);
    selector->L2R_TriggerId(id, 1);
    EXPECT_EQ(index->triggers.size(), 1u);
    EXPECT_EQ(index->triggers[0].first, id);

    // Sorting on: the same list and selection fire nothing.
    EXPECT_TRUE(Trigger("a,b", true));
    EXPECT_FALSE(Trigger("a,b", true));
    EXPECT_TRUE(Trigger("a,b,c", true));

    // A list that shrank below the selection resets it to 0.
    selector->SetSelection(2);
    EXPECT_TRUE(Trigger("a", true));
    EXPECT_EQ(Index(), 0);
    EXPECT_TRUE(Trigger("", true));
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    EXPECT_EQ(Item(), "");
}

TEST_F(IndexSelectorTest, TheSelectionTextSelectsItsItem)
{
    CSource* select = SelectBy("c");
    EXPECT_TRUE(Trigger("a,b,c", true));
    EXPECT_EQ(Item(), "c");
    EXPECT_EQ(Index(), 2);
    // A text that matches no item leaves the selection alone. Sorting must be on here, since an
    // unsorted refresh fires even when nothing moved.
    select->s = "none";
    EXPECT_FALSE(Trigger("a,b,c", true, 2));
    EXPECT_EQ(Item(), "c");
    select->s = "";
    EXPECT_FALSE(Trigger("a,b,c", true, 2));
    EXPECT_EQ(Item(), "c");
    select->s = "A"; // exact, case-sensitive
    EXPECT_FALSE(Trigger("a,b,c", true, 2));
    select->s = "a";
    EXPECT_TRUE(Trigger("a,b,c", true, 2));
    EXPECT_EQ(Index(), 0);
}

TEST_F(IndexSelectorTest, ClicksSelectAndDeselect)
{
    EXPECT_TRUE(Trigger("a,b,c", true));
    index->triggers.clear();
    item->triggers.clear();
    selector->ToggleOption(1);
    EXPECT_EQ(Item(), "b");
    EXPECT_EQ(index->triggers.size(), 1u);
    EXPECT_EQ(item->triggers.size(), 1u);

    // Clicking the selected row deselects it without a trigger.
    selector->ToggleOption(1);
    EXPECT_EQ(selector->GetSelectedIndex(), -1);
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Item(), "");
    // Still the one trigger from the first click.
    EXPECT_EQ(index->triggers.size(), 1u);
    // The next refresh selects item 0 again.
    EXPECT_TRUE(Trigger("a,b,c", true));
    EXPECT_EQ(Item(), "a");
}

TEST_F(IndexSelectorTest, WithoutAnEngineNothingFires)
{
    CInstIndexSelector loose(CInstIndexSelector::kTypeId, nullptr, nullptr, 0, 0);
    loose.L2R_TriggerId(1, 0);
    EXPECT_EQ(loose.GetSelectedIndex(), -1);
    loose.SelectOption(0, 1); // no links, no engine: no fault
}

TEST_F(IndexSelectorTest, SavesTheSelectionAndThePanelState)
{
    EXPECT_TRUE(Trigger("a,b,c", true));
    selector->ToggleOption(2);
    const std::vector<BYTE> closed = SaveDataOf(*selector);
    // Guards the indexing below, where size() - 2 would wrap around on shorter data.
    ASSERT_GE(closed.size(), 2u);
    EXPECT_EQ(closed[closed.size() - 2], 0); // properties shown
    EXPECT_EQ(closed[closed.size() - 1], 0); // has a property link
    auto* copy = LoadInto<CInstIndexSelector>(CInstIndexSelector::kTypeId, closed, 200);
    EXPECT_EQ(copy->GetSelectedIndex(), 2);
    EXPECT_FALSE(copy->IsPropertyOpen());
    EXPECT_EQ(copy->GetProperty(), nullptr);

    selector->ToggleProperties();
    ASSERT_TRUE(selector->IsPropertyOpen());
    ASSERT_NE(selector->GetProperty(), nullptr);
    // Output 2 gives the list now that the panel is shown; with the panel closed it is empty.
    EXPECT_EQ(selector->R2L_GetString(Id(), 2), "a,b,c");
    const std::vector<BYTE> open = SaveDataOf(*selector);
    auto* reopened = LoadInto<CInstIndexSelector>(CInstIndexSelector::kTypeId, open, 200);
    EXPECT_TRUE(reopened->IsPropertyOpen());
    EXPECT_NE(reopened->GetProperty(), nullptr);
    selector->ToggleProperties();
    EXPECT_FALSE(selector->IsPropertyOpen());
}

} // namespace

namespace {

TEST_F(IndexSelectorTest, ShownPropertiesDrawABadgeAtTheLowerRightCorner)
{
    EXPECT_TRUE(Trigger("a,b", true)); // 7 rows
    // Zoom 10 at (1, 0): the body spans x 10 .. 130, y 0 .. 70; the badge
    // 102 .. 130 by 57.5 .. 82.5, reaching below the body.
    const auto drawn = [&](int x, int y) {
        // A fresh white bitmap for each probe, so no earlier drawing can show through.
        Gdiplus::Bitmap bitmap(160, 120, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        selector->DrawAt(g, PointF(1.0f, 0.0f), 10.0f, 0);
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    };
    // (116, 80) lies below the body's edge at 70 but inside the badge, so only the badge can
    // colour it; (60, 100) is outside both.
    EXPECT_EQ(drawn(116, 80), 0xFFFFFFFFu);
    selector->ToggleProperties();
    EXPECT_EQ(drawn(116, 80), 0xFF606060u);
    EXPECT_EQ(drawn(60, 100), 0xFFFFFFFFu);
}

} // namespace

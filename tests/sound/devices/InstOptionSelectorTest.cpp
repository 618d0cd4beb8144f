// The option selector: rows and size, single and multi selection by click,
// the saved record's bytes and how a load restores it, shortened texts and
// the drawn rows.

#include "sound/devices/InstOptionSelector.h"

#include "model/ConnectorOut.h"
#include "model/HitRecord.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Gdiplus.h"
#include "drawing/DrawText.h"

#include <gtest/gtest.h>
#include "../../support/ArchiveBytes.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// A selector with given options; records what the subclass is told.
class CTestSelector : public CInstOptionSelector {
public:
    // Placed at (10, 20), the origin that ClickOnRow and the expected rectangles build on.
    explicit CTestSelector(int options, bool single = true) : CInstOptionSelector(962, nullptr, nullptr, 10, 20)
    {
        for (int i = 0; i < options; ++i)
            m_options.push_back(CString("Option ") + CString(std::to_string(i).c_str()));
        m_singleSelect = single ? 1 : 0;
    }
    // Logs the call before the base class acts on it, so calls shows that clicks (byUser 1) and
    // loads (byUser 0) both come through this override.
    void SelectOption(int index, int byUser) override
    {
        calls.push_back({index, byUser});
        CInstOptionSelector::SelectOption(index, byUser);
    }
    bool IsOptionDisabled(int index) override { return disabled.count(index) != 0; }
    void AddOutputPin() { AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 0, 3)); }
    void SetOptions(std::vector<CString> options) { m_options = std::move(options); }

    std::vector<std::pair<int, int>> calls;
    std::set<int> disabled;
};

// A left press at the middle of row i, in schematic coordinates.
CViewMouseEvent ClickOnRow(const CTestSelector& s, int row, int kind = CViewMouseEvent::leftPressed)
{
    CViewMouseEvent event;
    event.m_kind = kind;
    // The rows begin 2.2 below the selector's top, are 1.6 high and repeat every 2, and 0.8
    // reaches the middle: row 1 gives y = 20 + 2.2 + 2 + 0.8 = 25. The 1.5 in x lies inside a row.
    event.m_point = PointF(10.0f + 0.5f + 1.0f, 20.0f + 2.2f + 2.0f * row + 0.8f);
    (void)s;
    return event;
}

void Click(CTestSelector& s, int row, int kind = CViewMouseEvent::leftPressed)
{
    CViewMouseEvent event = ClickOnRow(s, row, kind);
    s.OnItemClick(event);
}

// Lays out the expected record: each word takes four bytes, lowest first, so 3 becomes 03 00 00
// 00.
std::vector<BYTE> Le32(std::initializer_list<uint32_t> words)
{
    std::vector<BYTE> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(w >> (8 * i)));
    return bytes;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void LoadFrom(CInstOptionSelector& s, const std::vector<BYTE>& bytes, WORD version)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing leaves the position at the end; without the seek the load would find no data.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    s.LoadData(ar, version);
}

} // namespace

TEST(InstOptionSelector, RowsFollowTheOptionCountAndResizeKeepsAMinimumWidth)
{
    // Two rows per option plus 3, never fewer than 5: 3 options give 9, while 0 options would give
    // 3 and are raised to 5.
    const std::pair<int, int> rows[] = {{0, 5}, {1, 5}, {2, 7}, {3, 9}, {10, 23}};
    for (auto [options, expected] : rows) {
        CTestSelector s(options);
        EXPECT_EQ(s.GetVisibleRows(), expected) << options << " options";
        // At zoom 2 the body of width 12 has a margin of 1 on each side: X = (10 - 1) * 2 = 18,
        // Width = (12 + 2) * 2 = 28.
        const RectF r = s.GetRect(2.0f);
        EXPECT_FLOAT_EQ(r.X, 18.0f);
        EXPECT_FLOAT_EQ(r.Y, 40.0f);
        EXPECT_FLOAT_EQ(r.Width, 28.0f);
        EXPECT_FLOAT_EQ(r.Height, 2.0f * expected);
    }
    CTestSelector s(2);
    s.AddOutputPin();
    s.AddOutputPin();
    // The width passed in includes those margins: 7 - 2 = 5 is raised to the minimum of 6, and 20
    // below gives 18. The outputs stay on the right edge.
    s.Resize(7.0f, 99.0f);
    EXPECT_FLOAT_EQ(s.GetWidth(), 6.0f);
    EXPECT_EQ(s.GetOutput(0)->GetXOffset(), 6);
    EXPECT_EQ(s.GetOutput(1)->GetXOffset(), 6);
    EXPECT_EQ(s.GetOutput(1)->GetYOffset(), 3);
    s.Resize(20.0f, 0.0f);
    EXPECT_FLOAT_EQ(s.GetWidth(), 18.0f);
    EXPECT_EQ(s.GetOutput(0)->GetXOffset(), 18);
    const RectF label = s.GetLabelRect(PointF(10.0f, 20.0f));
    EXPECT_FLOAT_EQ(label.Y, 18.5f);
    EXPECT_FLOAT_EQ(label.Width, 20.0f);
    EXPECT_FLOAT_EQ(label.Height, 2.0f);
}

TEST(InstOptionSelector, SingleSelectClicksChooseReplaceClearAndSkipDisabledOptions)
{
    CTestSelector s(3);
    s.disabled = {2};
    EXPECT_EQ(s.GetSelectedIndex(), -1);
    Click(s, 1);
    EXPECT_EQ(s.GetSelectedIndex(), 1);
    EXPECT_EQ(s.calls, (std::vector<std::pair<int, int>>{{1, 1}}));
    Click(s, 0);
    EXPECT_EQ(s.GetSelectedIndex(), 0);
    EXPECT_FALSE(s.IsSelected(1));
    Click(s, 2);
    EXPECT_EQ(s.GetSelectedIndex(), 0);
    Click(s, 0);
    EXPECT_EQ(s.GetSelectedIndex(), -1);
    EXPECT_EQ(s.CountSelected(), 0);
    Click(s, 1, CViewMouseEvent::rightPressed);
    EXPECT_EQ(s.GetSelectedIndex(), -1);
    // Between two rows nothing is hit.
    CViewMouseEvent gap = ClickOnRow(s, 0);
    // 0.9 below the middle of row 0 is 0.1 past its lower edge, with row 1 starting 0.3 further
    // down.
    gap.m_point.Y += 0.9f;
    s.OnItemClick(gap);
    EXPECT_EQ(s.GetSelectedIndex(), -1);
}

TEST(InstOptionSelector, MultiSelectTogglesOnlyTheClickedOption)
{
    CTestSelector s(4, false);
    Click(s, 3);
    Click(s, 1);
    // With several options selected the lowest index is returned, whatever the click order.
    EXPECT_EQ(s.GetSelectedIndex(), 1);
    EXPECT_EQ(s.CountSelected(), 2);
    Click(s, 1);
    EXPECT_EQ(s.GetSelectedIndex(), 3);
    EXPECT_TRUE(s.IsSelected(3));
    EXPECT_FALSE(s.IsSelected(-1));
    EXPECT_FALSE(s.IsSelected(40));
    s.SetSelection(9); // beyond the flags: they grow
    // SetSelection adds to the selection in this mode: 3 and 9 are now selected.
    EXPECT_EQ(s.CountSelected(), 2);
    s.SelectOption(-3, 1);
    EXPECT_EQ(s.CountSelected(), 2);
}

TEST(InstOptionSelector, HitTestCoversTheRowsOnly)
{
    CTestSelector s(2);
    // Hit testing takes points relative to the selector's own corner. The two rows lie at y 2.2 to
    // 3.8 and 4.2 to 5.8 and end at x = 10.
    CHitRecord* hit = s.HitTestItem(PointF(1.0f, 2.3f));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_item, -1);
    EXPECT_NE(s.HitTestItem(PointF(9.9f, 5.7f)), nullptr);
    EXPECT_EQ(s.HitTestItem(PointF(1.0f, 2.0f)), nullptr);  // title bar
    EXPECT_EQ(s.HitTestItem(PointF(10.1f, 3.0f)), nullptr); // right of the rows
    EXPECT_EQ(s.HitTestItem(PointF(1.0f, 5.9f)), nullptr);  // below the last row
    // An empty selector still shows a body 5 rows high, but has no option to hit.
    CTestSelector empty(0);
    EXPECT_EQ(empty.HitTestItem(PointF(1.0f, 3.0f)), nullptr);
}

TEST(InstOptionSelector, SavesWidthHeightAndSelectionInItsRecord)
{
    // Single mode stores width, height and the selected index; no selection is stored as -1, the
    // 0xFFFFFFFF below.
    CTestSelector single(3);
    Click(single, 2);
    EXPECT_EQ(qmtest::SavedBytes([&](CArchive& ar) { single.SaveData(ar); }),
              Le32({FloatBits(12.0f), FloatBits(8.0f), 2}));
    CTestSelector none(3);
    EXPECT_EQ(qmtest::SavedBytes([&](CArchive& ar) { none.SaveData(ar); }),
              Le32({FloatBits(12.0f), FloatBits(8.0f), 0xFFFFFFFFu}));
    CTestSelector multi(6, false);
    // 9.5 less the margins is the 7.5 saved; the height of 0 is not taken over and 8 stays.
    multi.Resize(9.5f, 0.0f);
    // Clicked as 4, 0, 5 but saved in ascending order after their count.
    Click(multi, 4);
    Click(multi, 0);
    Click(multi, 5);
    EXPECT_EQ(qmtest::SavedBytes([&](CArchive& ar) { multi.SaveData(ar); }),
              Le32({FloatBits(7.5f), FloatBits(8.0f), 3, 0, 4, 5}));
}

TEST(InstOptionSelector, LoadRestoresThroughTheSubclassAndSkipsDisabledOptions)
{
    const std::vector<BYTE> multiRecord = Le32({FloatBits(20.0f), FloatBits(3.0f), 3, 0, 2, 3});
    CTestSelector multi(4, false);
    multi.disabled = {2};
    multi.AddOutputPin();
    // Index 2 is disabled now, so only 0 and 3 of the three saved indices are selected again; the
    // 0 in each call marks them as not made by the user.
    LoadFrom(multi, multiRecord, 13);
    EXPECT_EQ(multi.calls, (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}}));
    EXPECT_EQ(multi.CountSelected(), 2);
    EXPECT_FLOAT_EQ(multi.GetWidth(), 20.0f);
    EXPECT_EQ(multi.GetOutput(0)->GetXOffset(), 20);

    CTestSelector single(4);
    LoadFrom(single, Le32({FloatBits(12.0f), FloatBits(8.0f), 1}), 160);
    EXPECT_EQ(single.GetSelectedIndex(), 1);
    EXPECT_EQ(single.calls, (std::vector<std::pair<int, int>>{{1, 0}}));

    CTestSelector old(4);
    // A record of version 12 is not applied: the saved width 30 and index 1 leave the default 12
    // and no selection.
    LoadFrom(old, Le32({FloatBits(30.0f), FloatBits(8.0f), 1}), 12);
    EXPECT_EQ(old.GetSelectedIndex(), -1);
    EXPECT_FLOAT_EQ(old.GetWidth(), 12.0f);
    EXPECT_TRUE(old.calls.empty());
}

TEST(InstOptionSelector, TextsThatDoNotFitEndInDots)
{
    Gdiplus::Bitmap bitmap(200, 50, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&bitmap);
    std::unique_ptr<Gdiplus::Font> font(CreateGdiplusFont("Arial", 11.0f, Gdiplus::FontStyleRegular));
    ASSERT_NE(font, nullptr);
    auto width = [&](const char* t) { return MeasureText(&g, CString(t), font.get(), 1024.0f).Width; };
    const CString text = "Loudspeakers";
    EXPECT_EQ(CInstOptionSelector::ShortenToFit(g, text, *font, 16.0f, width("Loudspeakers") + 1.0f), text);
    // The longest prefix whose "..." form measures below the limit.
    const float limit = width("Loud...") + 0.01f;
    // The limit is a hair above the width of "Loud...", so one more letter no longer fits.
    const CString shortened = CInstOptionSelector::ShortenToFit(g, text, *font, 16.0f, limit);
    EXPECT_EQ(shortened, CString("Loud..."));
    EXPECT_LT(width("Loud..."), limit);
    EXPECT_GE(width("Louds..."), limit);
    // Not even one letter fits beside the dots, so they stand alone.
    EXPECT_EQ(CInstOptionSelector::ShortenToFit(g, text, *font, 16.0f, width("L...") - 0.5f), CString("..."));
}

TEST(InstOptionSelector, DrawsSelectedRowsInTheSelectedFillAndOthersGrey)
{
    // Zoom 10 at position (1, 0): row i spans x 15 .. 110, y 22 + 20 i .. 38 + 20 i.
    Gdiplus::Bitmap bitmap(160, 120, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(0xFFFFFFFF));
    CTestSelector s(3);
    s.SetOptions({"", "", ""});
    s.disabled = {2};
    Click(s, 0);
    // Drawn at (1, 0) instead of the selector's own position, which the click above still uses.
    s.DrawAt(g, PointF(1.0f, 0.0f), 10.0f, 0);
    auto pixel = [&](int x, int y) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    };
    EXPECT_EQ(pixel(40, 30), 0xFF600000u);  // row 0, selected
    EXPECT_EQ(pixel(40, 50), 0xFF808080u);  // row 1
    EXPECT_EQ(pixel(40, 70), 0xFF737373u);  // row 2, disabled
    EXPECT_EQ(pixel(40, 85), 0xFF606060u);  // body below the rows
    EXPECT_EQ(pixel(60, 7), 0xFFFFFFFFu);   // title bar
    EXPECT_EQ(pixel(150, 60), 0xFFFFFFFFu); // right of the body
}

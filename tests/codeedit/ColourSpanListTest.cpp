/*
 * Checks how coloured spans over a text become gapless runs for drawing. Spans have inclusive
 * ends, and colour 0 fills whatever no span covers. BuildRuns cuts one range out of the flat spans
 * and counts offsets from the start of that range, while BuildLineRuns does this for every line of
 * a text at once. The last test holds the two against each other, so a change to one must keep the
 * other in step.
 */
#include "codeedit/ColourSpanList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the low byte and blue in the high one, as in a Windows COLORREF.
constexpr DWORD kRed = 0x0000FF;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0xFF0000;

TEST(ColourSpanColourTest, PartsCountByTheirLowByte)
{
    // Only the low byte of each part counts: 0x1FF gives FF, 0x100 gives 00 and 0x2AB gives AB.
    EXPECT_EQ(SpanColour(0x1FF, 0x100, 0x2AB), 0xAB00FFu);
    EXPECT_EQ(SpanColour(128, 128, 0), 0x008080u);
    EXPECT_EQ(SpanColour(0, 0, 255), 0xFF0000u);
}

struct RunsCase {
    const char* name;
    std::vector<ColourSpan> flat;
    int start;
    int end;
    std::vector<ColourSpan> runs;
};

// In "offsets from start" the range is 10 to 15. The red span is cut to 10..12 and becomes 0..2,
// offset 13 is a gap at 3, blue 14 becomes 4, and 15 is the tail at 5. An end one below the start,
// as in 5 to 4, means an empty line and yields no runs.
TEST(ColourSpanListTest, BuildRunsCoversTheRangeLaterSpansWinning)
{
    const RunsCase cases[] = {
        {"one span", {{2, 4, kRed}}, 0, 9, {{0, 1, 0}, {2, 4, kRed}, {5, 9, 0}}},
        {"overlap", {{0, 5, kBlue}, {3, 8, kGreen}}, 0, 9, {{0, 2, kBlue}, {3, 8, kGreen}, {9, 9, 0}}},
        {"outside", {{20, 30, kRed}}, 0, 9, {{0, 9, 0}}},
        {"empty line", {{0, 9, kRed}}, 5, 4, {}},
        {"offsets from start",
         {{0, 12, kRed}, {14, 14, kBlue}},
         10,
         15,
         {{0, 2, kRed}, {3, 3, 0}, {4, 4, kBlue}, {5, 5, 0}}},
        {"same colour joins", {{0, 1, kRed}, {2, 3, kRed}}, 0, 3, {{0, 3, kRed}}},
    };
    for (const RunsCase& c : cases) {
        ColourSpanList list;
        list.AddSpan(0, 0, kGreen); // emptied first
        list.BuildRuns(c.flat, c.start, c.end);
        EXPECT_EQ(list.GetSpans(), c.runs) << c.name;
    }
}

TEST(ColourSpanListTest, SortAndFillFillsGapsAndTail)
{
    ColourSpanList none;
    none.SortAndFill(0);
    EXPECT_TRUE(none.GetSpans().empty());
    // The argument is a length, so 7 fills offsets 0 to 6.
    none.SortAndFill(7);
    EXPECT_EQ(none.GetSpans(), (std::vector<ColourSpan>{{0, 6, 0}}));

    ColourSpanList one;
    one.AddSpan(4, 6, kRed);
    one.SortAndFill(10);
    EXPECT_EQ(one.GetSpans(), (std::vector<ColourSpan>{{0, 3, 0}, {4, 6, kRed}, {7, 9, 0}}));
}

TEST(ColourSpanListTest, GetSpanOutsideTheListIsTheNoSpan)
{
    ColourSpanList list;
    list.AddSpan(1, 2, kRed);
    EXPECT_EQ(list.GetSpan(0), (ColourSpan{1, 2, kRed}));
    // Below the list, one past its only span, and far past it.
    for (int index : {-1, 1, 100})
        EXPECT_EQ(list.GetSpan(index), (ColourSpan{-1, -1, 0xFFFFFF})) << index;
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ColourSpanListTest, BuildLineRunsCutsAtLineEnds)
{
    // "ab\r\ncd\r\n\r\nx" with one span across the first line end.
    const std::string text = "ab\r\ncd\r\n\r\nx";
    const std::vector<ColourSpan> flat = {{1, 4, kRed}, {10, 10, kBlue}};
    ColourSpanLines lines = BuildLineRuns(flat, text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].GetSpans(), (std::vector<ColourSpan>{{0, 0, 0}, {1, 1, kRed}}));
    EXPECT_EQ(lines[1].GetSpans(), (std::vector<ColourSpan>{{0, 0, kRed}, {1, 1, 0}}));
    EXPECT_TRUE(lines[2].GetSpans().empty());
    EXPECT_EQ(lines[3].GetSpans(), (std::vector<ColourSpan>{{0, 0, kBlue}}));
    // The same as BuildRuns over each line's range.
    const int ranges[4][2] = {{0, 1}, {4, 5}, {8, 7}, {10, 10}};
    for (int i = 0; i < 4; ++i) {
        ColourSpanList one;
        one.BuildRuns(flat, ranges[i][0], ranges[i][1]);
        EXPECT_EQ(one, lines[static_cast<std::size_t>(i)]) << i;
    }
    // An empty text still has one line, so one list comes back.
    EXPECT_EQ(BuildLineRuns({}, "").size(), 1u);
}

} // namespace

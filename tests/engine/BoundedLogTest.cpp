// The bounded log of the device and network components: entries join at
// the end, the oldest whole entries leave once the text passes its bound,
// an entry longer than the bound keeps its end.

#include "engine/BoundedLog.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundedLog, TheOldestWholeEntriesLeavePastTheBound)
{
    CBoundedLog log(10);
    struct Step {
        const char* entry;
        const char* text; // the log afterwards
    } steps[] = {
        {"abc", "abc"},
        {"", "abc"},
        {"defg", "abcdefg"},
        {"hij", "abcdefghij"}, // exactly the bound
        {"k", "defghijk"},     // "abc" left whole
        {"0123456789xy", "23456789xy"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        log.Append(step.entry);
        EXPECT_EQ(log.GetText(), step.text);
        EXPECT_EQ(log.GetLength(), CString(step.text).GetLength());
    }
    log.Clear();
    EXPECT_EQ(log.GetText(), "");
    log.Append("z");
    EXPECT_EQ(log.GetText(), "z");
}

} // namespace

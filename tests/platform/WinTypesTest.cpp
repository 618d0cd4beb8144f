#include "platform/WinTypes.h"

#include <gtest/gtest.h>

// The archive formats depend on these widths.
TEST(WinTypes, HaveTheWidthsOf32BitWindows)
{
    EXPECT_EQ(sizeof(BYTE), 1u);
    EXPECT_EQ(sizeof(WORD), 2u);
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(LONGLONG), 8u);
    EXPECT_EQ(sizeof(void*), 4u);
}

// The process-wide code size limit: the preference until a header sets it.

#include "engine/CodeSizeLimit.h"
#include "engine/Preferences.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeSizeLimit, TheFirstReadTakesThePreferenceAndASetOverridesIt)
{
    ForgetCodeSizeLimit(); // an earlier test may have read or set it
    const int preference = CPreferences::Get().m_lastMaxCodeSize;
    EXPECT_EQ(GetCodeSizeLimit(), preference);
    // Taken once: a later change of the preference does not move it.
    CPreferences::Get().m_lastMaxCodeSize = preference + 1;
    EXPECT_EQ(GetCodeSizeLimit(), preference);
    CPreferences::Get().m_lastMaxCodeSize = preference;
    SetCodeSizeLimit(123456);
    EXPECT_EQ(GetCodeSizeLimit(), 123456);
    ForgetCodeSizeLimit();
}

} // namespace

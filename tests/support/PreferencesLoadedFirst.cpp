// The process-wide preferences hand the values the component model reads
// to it when they are first loaded, on their first use. Every test program
// loads them before its first test, so that this never happens inside a
// test that has set the model's values for its own scope (which would then
// change under it, depending on which test ran first).

#include "engine/Preferences.h"

#include <gtest/gtest.h>

namespace qmtest {
namespace {

class PreferencesLoadedFirst : public ::testing::Environment {
public:
    void SetUp() override { CPreferences::Get(); }
};

[[maybe_unused]] ::testing::Environment* const g_preferencesLoaded =
    ::testing::AddGlobalTestEnvironment(new PreferencesLoadedFirst);

} // namespace
} // namespace qmtest

// A message box that no test answers fails the running test rather than
// wait for ever for a user of the display that an earlier test opened
// (UnansweredBoxes.h).

#include "tests/support/UnansweredBoxes.h"

#include <gtest/gtest.h>

namespace qmtest {
namespace {

class UnansweredBoxesFail : public ::testing::Environment {
public:
    void SetUp() override
    {
        qm::SetUnansweredBoxReport(
            [](const qm::MessageBoxRequest& request) { ADD_FAILURE() << UnansweredBoxMessage(request); });
    }
    void TearDown() override { qm::SetUnansweredBoxReport({}); }
};

[[maybe_unused]] ::testing::Environment* const g_unansweredBoxesFail =
    ::testing::AddGlobalTestEnvironment(new UnansweredBoxesFail);

} // namespace
} // namespace qmtest

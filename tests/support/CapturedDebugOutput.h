#pragma once

// A fixture whose tests read the debugger output: it starts empty and goes
// to the test's record only (not to stderr) until the test ends.

#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

namespace qmtest {

class CapturedDebugOutput : public testing::Test {
protected:
    void SetUp() override
    {
        qm::ClearDebugOutput();
        m_wasToStderr = qm::IsDebugOutputToStderr();
        qm::SetDebugOutputToStderr(false);
    }
    void TearDown() override { qm::SetDebugOutputToStderr(m_wasToStderr); }

private:
    bool m_wasToStderr = false;
};

} // namespace qmtest

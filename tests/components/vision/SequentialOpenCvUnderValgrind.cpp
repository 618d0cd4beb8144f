// Under valgrind, OpenCV runs its kernels on the calling thread. Its pool
// (TBB) hands work to its threads and back with atomics and futexes that
// helgrind does not follow, so every kernel's result would read as a race
// between the worker that wrote it and the caller that reads it. Natively
// the pool runs as it does in a plug-in.

#include "../../support/Valgrind.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

class CSequentialOpenCvUnderValgrind : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (RunningOnValgrind())
            cv::setNumThreads(0);
    }
};

[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CSequentialOpenCvUnderValgrind);

} // namespace

/*
 * Holds the process-wide feedback limits in two atomics and turns a stored setting into a mode,
 * then the mode into limits.
 */
#include "model/FeedbackLimits.h"

namespace {
std::atomic<int> feedbackLimit{kInitialFeedbackLimits.limit};
std::atomic<int> feedbackExtra{kInitialFeedbackLimits.extra};
} // namespace

FeedbackLimits GetFeedbackLimits()
{
    return {feedbackLimit.load(std::memory_order_relaxed), feedbackExtra.load(std::memory_order_relaxed)};
}

void SetFeedbackLimits(FeedbackLimits limits)
{
    feedbackLimit.store(limits.limit, std::memory_order_relaxed);
    feedbackExtra.store(limits.extra, std::memory_order_relaxed);
}

TriggerLimitMode TriggerLimitModeForSetting(int setting)
{
    // A setting of 0, 2 or -1 becomes Normal, and so 20 and 1.
    return setting == 1 ? TriggerLimitMode::High : TriggerLimitMode::Normal;
}

FeedbackLimits FeedbackLimitsForMode(TriggerLimitMode mode)
{
    return mode == TriggerLimitMode::High ? kHighFeedbackLimits : kNormalFeedbackLimits;
}

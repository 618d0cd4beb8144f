#pragma once

// The feedback limits of links: a link passes nested calls up to the limit
// L, marks itself when the depth reaches L and stops passing calls at L + X.
// Process-wide; the engine run state sets them from the trigger-limit mode
// (High: 1,000 and 10, Normal: 20 and 1). Before any run state exists
// they are 2 and 1. Read on whatever thread drives a wave, hence atomic.

#include <atomic>

struct FeedbackLimits {
    int limit;
    int extra;
};

inline constexpr FeedbackLimits kInitialFeedbackLimits{2, 1};
inline constexpr FeedbackLimits kNormalFeedbackLimits{20, 1};
inline constexpr FeedbackLimits kHighFeedbackLimits{1000, 10};

FeedbackLimits GetFeedbackLimits();
void SetFeedbackLimits(FeedbackLimits limits);
// Which limits apply; High also lets a trigger keep its wave's id
// (CInst::AssignNewId).
enum class TriggerLimitMode { Normal, High };

// The "Trigger Limit" setting as preferences and plug-in headers store it:
// only 1 selects High.
TriggerLimitMode TriggerLimitModeForSetting(int setting);
FeedbackLimits FeedbackLimitsForMode(TriggerLimitMode mode);

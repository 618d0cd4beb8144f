#pragma once

// Sets the process-wide run mode for a scope and puts the old one back.

#include "model/RunMode.h"

namespace qmtest {

class ScopedRunMode {
public:
    explicit ScopedRunMode(int mode) : m_previous(GetRunMode()) { SetRunMode(mode); }
    ~ScopedRunMode() { SetRunMode(m_previous); }
    ScopedRunMode(const ScopedRunMode&) = delete;
    ScopedRunMode& operator=(const ScopedRunMode&) = delete;

private:
    int m_previous;
};

} // namespace qmtest

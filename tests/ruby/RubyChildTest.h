#pragma once

// Runs one disabled test of this test program in a fresh process of its
// own (the interpreter starts once per process, and some tests change what
// a process keeps: its signal handlers, a heap grown to the memory cap).

#include <string>

namespace qmtest {

// The test's full name ("Suite.DISABLED_Name"); 0 when it passed. The child
// also writes its result to a file: a running interpreter may reap children
// itself, and then waitpid has no status to give.
int RunDisabledTestInChild(const std::string& fullName);

} // namespace qmtest

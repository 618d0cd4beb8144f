#pragma once

// The cause code of the exception that a call throws, so that a test can
// state it in one line: EXPECT_EQ(CauseOf<CArchiveException>(...), ...).

#include <gtest/gtest.h>

#include <functional>

template <class Exception>
typename Exception::Cause CauseOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.m_cause;
    }
    ADD_FAILURE() << "no exception";
    return Exception::Cause::none;
}

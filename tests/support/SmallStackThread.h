#pragma once

// Runs work on a thread with a stack of the given size and waits for it: a
// parser that recursed once per character of a hostile text overflows such
// a stack at once, where the main thread's 8 MB would hide it.

#include <pthread.h>

#include <cstddef>

#include <gtest/gtest.h>

namespace qmtest {

template <class Work>
void RunWithStack(std::size_t stackBytes, Work work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    auto entry = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

} // namespace qmtest

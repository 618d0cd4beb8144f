#pragma once

// Run-time ids drawn on several threads at once, as the GUI, audio and
// device threads draw them: every id drawn, sorted.

#include <algorithm>
#include <thread>
#include <vector>

namespace qmtest {

template <class Draw>
std::vector<int> DrawIdsOnThreads(int threads, int idsPerThread, Draw draw)
{
    std::vector<std::vector<int>> drawn(static_cast<std::size_t>(threads));
    std::vector<std::thread> running;
    for (auto& ids : drawn)
        running.emplace_back([&ids, idsPerThread, &draw] {
            for (int i = 0; i < idsPerThread; ++i)
                ids.push_back(draw());
        });
    for (std::thread& thread : running)
        thread.join();
    std::vector<int> all;
    for (const auto& ids : drawn)
        all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace qmtest

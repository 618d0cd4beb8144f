#include "model/LinkRecordOrder.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Link.h"

#include <array>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>

namespace {

// The most links a connector can hold while every order index fits a byte.
constexpr std::size_t kByteOrders = 256;
constexpr int kNone = -1;

} // namespace

std::vector<CLinkRecordEntry> OrderLinksForRecord(const std::vector<CLink*>& written)
{
    const int count = static_cast<int>(written.size());
    std::vector<CLinkRecordEntry> entries;
    entries.reserve(written.size());
    std::unordered_map<const CLink*, int> entryOf;
    entryOf.reserve(written.size());
    for (int i = 0; i < count; ++i) {
        CLink* link = written[i];
        entries.push_back({link, link->GetSourceOrder(), link->GetTargetOrder()});
        entryOf.emplace(link, i);
    }

    // Number the written links at each connector, and chain them in its
    // order where it holds more than a byte counts: next[i] are the links
    // that must follow link i (one per end), before[i] how many must come first.
    std::vector<std::array<int, 2>> next(written.size(), {kNone, kNone});
    std::vector<int> before(written.size(), 0);
    bool chained = false;
    std::unordered_set<const CConnectorBase*> numbered;
    std::vector<int> chain;
    for (CLink* link : written) {
        for (int end = 0; end < 2; ++end) {
            CConnectorBase* connector = end == 0 ? static_cast<CConnectorBase*>(link->GetSource()) : link->GetTarget();
            if (!connector || !numbered.insert(connector).second)
                continue;
            chain.clear();
            for (CLink* listed : connector->GetLinks()) {
                const auto found = entryOf.find(listed);
                if (found == entryOf.end())
                    continue;
                (end == 0 ? entries[found->second].sourceOrder : entries[found->second].targetOrder) =
                    static_cast<int>(chain.size());
                chain.push_back(found->second);
            }
            if (chain.size() <= kByteOrders)
                continue;
            chained = true;
            for (std::size_t c = 1; c < chain.size(); ++c) {
                next[chain[c - 1]][end] = chain[c];
                ++before[chain[c]];
            }
        }
    }
    if (!chained)
        return entries;

    // Kahn's topological order, earliest in the module's list first.
    std::vector<CLinkRecordEntry> ordered;
    ordered.reserve(written.size());
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int i = 0; i < count; ++i)
        if (before[i] == 0)
            ready.push(i);
    std::vector<bool> done(written.size(), false);
    int earliest = 0; // every link before it is written
    while (static_cast<int>(ordered.size()) < count) {
        int i;
        if (!ready.empty()) {
            i = ready.top();
            ready.pop();
            if (done[i])
                continue;
        } else {
            // Two connectors disagree: the earliest link left breaks the cycle.
            while (done[earliest])
                ++earliest;
            i = earliest;
        }
        done[i] = true;
        ordered.push_back(entries[i]);
        for (int following : next[i])
            if (following != kNone && !done[following] && --before[following] == 0)
                ready.push(following);
    }
    return ordered;
}

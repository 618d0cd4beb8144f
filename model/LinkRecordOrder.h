#pragma once

// The order in which a module's link records are written, and the order
// index each record gives its link at both ends.
//
// A record keeps only the low byte of an order index. The reader restores
// the index at a connector that already lists 256 links from the number of
// links read before (LinkRecord.cpp); that holds when the records of such a
// connector's links follow its order. So the links of every connector with
// more than 256 of them are written in that connector's order, and all
// others keep their place in the module's list. Where two such connectors
// share links in orders that disagree, no record order serves both: the
// earlier link in the module's list goes first, and one of the two comes
// back from a load in another order.

#include <vector>

class CLink;

struct CLinkRecordEntry {
    CLink* link;
    // Positions among the written links at the source and at the target.
    int sourceOrder;
    int targetOrder;
};

// The links to write (in the module's order) as they are to be written.
std::vector<CLinkRecordEntry> OrderLinksForRecord(const std::vector<CLink*>& written);

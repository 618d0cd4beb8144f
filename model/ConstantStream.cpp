/*
 * Decides constancy by walking upstream from input to link source to owning component, and counts
 * value rewrites in one atomic.
 */
#include "model/ConstantStream.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/Link.h"

#include <atomic>

namespace {
std::atomic<unsigned> g_streamValueWrites{0};
} // namespace

bool IsConstantStream(CConnectorIn& input, int id)
{
    if (!input.TakesPartInStreams())
        return false;
    // Without links the loop never runs and the answer is true.
    for (int i = 0; i < input.GetLinkCount(); ++i) {
        CLink* link = input.GetLink(i);
        CConnectorOut* source = link ? link->GetSource() : nullptr;
        if (!source || !IsConstantStream(*source, id))
            return false;
    }
    return true;
}

bool IsConstantStream(CConnectorOut& output, int id)
{
    if (output.FeedsStreamValue())
        return true;
    auto* source = dynamic_cast<IConstantStreamSource*>(output.GetOwner());
    return source && source->IsConstantStream(id);
}

void NoteStreamValueWritten()
{
    // Release pairs with the acquire load, so whoever sees this count also sees lanes written
    // before it.
    g_streamValueWrites.fetch_add(1, std::memory_order_acq_rel);
}

unsigned StreamValueWriteCount()
{
    return g_streamValueWrites.load(std::memory_order_acquire);
}

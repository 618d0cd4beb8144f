/*
 * Follows an input's first link back to the component owning the output at its far end and asks
 * that component for its frame.
 */
#include "components/vision/VideoFrameSource.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/Link.h"

CVideoFrame* PullVideoFrame(CConnectorIn* input, int id)
{
    CLink* link = input ? input->GetLink(0) : nullptr;
    CConnectorOut* output = link ? link->GetSource() : nullptr;
    // An owner that is no frame source casts to null, which ends in a null frame.
    auto* source = output ? dynamic_cast<IVideoFrameSource*>(output->GetOwner()) : nullptr;
    return source ? source->GetVideoFrame(id, static_cast<short>(output->GetIndex())) : nullptr;
}

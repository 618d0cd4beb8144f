/*
 * Shows each arriving frame in a window of the vision library and keeps it for consumers of output
 * 0. The trigger handler copies the frame into m_frame, shows it and then triggers the output, so
 * a consumer that pulls in answer gets the frame just shown.
 */
#include "components/vision/InstImShow.h"

#include "components/data/floats/FloatPulls.h"
#include "components/vision/InstOpenCVBase.h"
#include "components/vision/VisionModule.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

bool CInstImShow::IsInputActive(int)
{
    return false;
}

CVideoFrame* CInstImShow::R2L_GetMat(int, short)
{
    // m_frame is made before the arriving frame is tested, so it can exist while still empty;
    // m_shown holds it back until a frame has been assigned.
    return m_shown ? m_frame.get() : nullptr;
}

void CInstImShow::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    CVideoFrame* frame = GetInput(0)->GetMat(id);
    const CString name = PullString(*this, 1, id);
    // Made only once the module check has passed, so a non-null m_frame is also the condition for
    // using GetVisionApi() below.
    if (!m_frame && GetEngine() && CheckVisionModule())
        m_frame = std::make_unique<CVideoFrame>();
    if (!frame || frame->Empty() || !m_frame)
        return;
    *m_frame = *frame;
    m_shown = true;
    const QmImage image = ImageOf(*m_frame);
    QmVisionError error{};
    if (!GetVisionApi()->showImage(name.GetString(), &image, &error))
        ReportVisionError(*this, error);
    Fire(*this, 0, id);
}

REGISTER_COMPONENT_CLASS(CInstImShow, CreateComponentOf<CInstImShow>);

/*
 * Runs a cascade detector over the frame on input 0 at each trigger there and keeps the number of
 * hits and the first hit's rectangle. The cascade is loaded once into m_cascade and then reused.
 * Both outputs fire after the members are set, and their getters only read them.
 */
#include "components/vision/InstHaarFace.h"

#include "components/data/floats/FloatPulls.h"
#include "components/vision/VisionModule.h"
#include "model/ComponentFactory.h"

int CInstHaarFace::R2L_GetInt(int, short index)
{
    return index == 1 ? m_count : 0;
}

RectF* CInstHaarFace::R2L_GetArea(int, short)
{
    return m_count > 0 ? &m_rect : nullptr;
}

void CInstHaarFace::L2R_TriggerId(int id, short index)
{
    if (index != 0 || !GetEngine() || !CheckVisionModule())
        return;
    const CInputFrame input = GetInputFrame(*this, id, 0);
    if (!input.frame)
        return;
    const CString path = PullString(*this, 1, id);
    const int minimumSize = PullInt(*this, 2, id);
    // Pruning alone gives 9 (1 + 8), the biggest object alone 4, both 13.
    const int flags = FlagsOf(PullBoolean(*this, 3, id), PullBoolean(*this, 4, id));
    PullBoolean(*this, 5, id);
    const QmVisionApi& api = *GetVisionApi();
    QmVisionError error{};
    // Tried again on every trigger until a file loads; the path is read for
    // that load only.
    if (!m_cascade) {
        m_cascade = CVisionHandle(api.loadCascade(path.GetString(), &error), api.destroyCascade);
        // A steady trigger with a bad path is reported once; a different bad path is reported
        // again.
        if (!m_cascade && path != m_failedPath) {
            m_failedPath = path;
            ReportVisionError(*this, "no cascade in \"" + path + "\": " + error.text);
        }
    }
    // Without a cascade the count stays 0, which also makes output 0 give null whatever m_rect
    // still holds.
    m_count = 0;
    if (m_cascade) {
        const QmImage image = ImageOf(*input.frame);
        QmRect first{};
        if (api.detectObjects(m_cascade.Get(), &image, flags, minimumSize, &m_count, &first, &error)) {
            if (m_count > 0)
                m_rect = RectF(static_cast<float>(first.x), static_cast<float>(first.y),
                               static_cast<float>(first.width), static_cast<float>(first.height));
        } else {
            // The call had the address of m_count and may have written to it before failing.
            m_count = 0;
            ReportVisionError(*this, error);
        }
    }
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

REGISTER_COMPONENT_CLASS(CInstHaarFace, CreateComponentOf<CInstHaarFace>);

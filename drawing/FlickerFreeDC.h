#pragma once

// A memory device context for painting without flicker: drawing goes into
// an off-screen bitmap of the painted area, filled with the target's
// background colour first, and is copied to the target in one step when the
// object goes. On a printing context it draws straight onto the target.

#include "platform/DC.h"

namespace Gdiplus {

class CFlickerFreeDC : public CDC {
public:
    // rect: the painted area in the target's logical coordinates; null for
    // the target's clip box.
    explicit CFlickerFreeDC(CDC* target, const CRect* rect = nullptr);
    ~CFlickerFreeDC() override;
    CFlickerFreeDC(const CFlickerFreeDC&) = delete;
    CFlickerFreeDC& operator=(const CFlickerFreeDC&) = delete;

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_target; // borrowed
    CRect m_rect;
    BOOL m_memory;
};

} // namespace Gdiplus

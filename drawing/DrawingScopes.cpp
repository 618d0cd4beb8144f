#include "drawing/DrawingScopes.h"

using namespace Gdiplus;

namespace {

// Keeps the smoothing mode (left invalid when it cannot be read), sets the new one.
SmoothingMode Swap(Graphics* graphics, SmoothingMode mode)
{
    SmoothingMode saved = SmoothingModeInvalid;
    if (graphics) {
        saved = graphics->GetSmoothingMode();
        graphics->SetSmoothingMode(mode);
    }
    return saved;
}

TextRenderingHint Swap(Graphics* graphics, TextRenderingHint hint)
{
    TextRenderingHint saved = TextRenderingHintSystemDefault;
    if (graphics) {
        saved = graphics->GetTextRenderingHint();
        graphics->SetTextRenderingHint(hint);
    }
    return saved;
}

void Restore(Graphics* graphics, SmoothingMode smoothing, TextRenderingHint hint)
{
    if (!graphics)
        return;
    graphics->SetSmoothingMode(smoothing);
    graphics->SetTextRenderingHint(hint);
}

} // namespace

CGraphicsQualityScope::CGraphicsQualityScope(Graphics* graphics, bool clearType) : m_graphics(graphics)
{
    m_smoothing = Swap(graphics, SmoothingModeHighQuality);
    m_textHint = Swap(graphics, clearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias);
}

CGraphicsQualityScope::~CGraphicsQualityScope()
{
    Restore(m_graphics, m_smoothing, m_textHint);
}

CGraphicsSharpScope::CGraphicsSharpScope(Graphics* graphics, bool clearType) : m_graphics(graphics)
{
    m_smoothing = Swap(graphics, SmoothingModeNone);
    m_textHint = Swap(graphics, clearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintSystemDefault);
}

CGraphicsSharpScope::~CGraphicsSharpScope()
{
    Restore(m_graphics, m_smoothing, m_textHint);
}

CClipRectScope::CClipRectScope(Graphics* graphics, const RectF& rect) : m_graphics(graphics)
{
    if (!graphics)
        return;
    graphics->GetClip(&m_saved);
    graphics->SetClip(rect, CombineModeReplace);
}

CClipRectScope::~CClipRectScope()
{
    if (m_graphics)
        m_graphics->SetClip(&m_saved, CombineModeReplace);
}

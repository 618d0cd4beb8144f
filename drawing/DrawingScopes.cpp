/*
 * Each constructor reads the current settings of a graphics and sets new ones, and its destructor
 * writes the old values back. The quality and sharp scopes share Swap and Restore and differ in
 * the modes they choose; the clip scope keeps a whole region instead. With a null graphics a scope
 * does nothing.
 */
#include "drawing/DrawingScopes.h"

using namespace Gdiplus;

namespace {

// Keeps a setting (the smoothing mode stays invalid when it cannot be
// read), sets the new one.
template <typename Setting>
Setting Swap(Graphics* graphics, Setting value, Setting unread, Setting (Graphics::*get)() const,
             Status (Graphics::*set)(Setting))
{
    if (!graphics)
        return unread;
    // Read before the new value is set, or the scope would restore its own setting.
    const Setting saved = (graphics->*get)();
    (graphics->*set)(value);
    return saved;
}

SmoothingMode Swap(Graphics* graphics, SmoothingMode mode)
{
    return Swap(graphics, mode, SmoothingModeInvalid, &Graphics::GetSmoothingMode, &Graphics::SetSmoothingMode);
}

TextRenderingHint Swap(Graphics* graphics, TextRenderingHint hint)
{
    return Swap(graphics, hint, TextRenderingHintSystemDefault, &Graphics::GetTextRenderingHint,
                &Graphics::SetTextRenderingHint);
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
    // Without ClearType the text is antialiased without grid fitting; the sharp scope leaves it to
    // the system setting instead.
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
    // The rectangle takes the place of the current clip, so the saved region is needed to get the
    // earlier one back.
    graphics->SetClip(rect, CombineModeReplace);
}

CClipRectScope::~CClipRectScope()
{
    if (m_graphics)
        m_graphics->SetClip(&m_saved, CombineModeReplace);
}

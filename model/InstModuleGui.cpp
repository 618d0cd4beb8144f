// The saved data of a module GUI port (little-endian, floats IEEE single):
//   panel x, panel y           float each: the panel's place in the parent panel
//   body width, body height    float each (int32 each before file version 155)
//   anchor byte                bits 0-3 anchor flags, bit 4 an anchor rectangle
//                              follows (from file version 155)
//   anchor rectangle           4 floats, when bit 4 is set
//   edge byte                  bits 0-3 edge flags, bit 4 no title frame
//   body rectangle             4 floats, unless all four edge flags are set
//   enabled                    byte

#include "model/InstModuleGui.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/GuiItemList.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModelEngine.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "drawing/DrawingScopes.h"
#include "drawing/DrawingGeometry.h"
#include "platform/Archive.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusRegion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kFloatBodyVersion = 155; // body size as floats and the anchor byte from here
constexpr BYTE kAnchorAreaFollows = 0x10;
constexpr BYTE kNoTitleFrame = 0x10;
// Masks the low four bits of the anchor byte and the edge byte, so that bit 4, which means
// something different in each, never ends up among the flags.
constexpr BYTE kFlagBits = 0x0F;

// With a title frame, this body leaves 2 by 1 units for the panel: x from 1 to 6 - 3 = 3, y from 1
// to 3 - 1 = 2.
constexpr float kFrontBodyWidth = 6.0f;
constexpr float kFrontBodyHeight = 3.0f;
constexpr float kPropertiesBodyWidth = 20.0f;
constexpr float kPropertiesBodyHeight = 8.0f;

// Inputs of the current ports: 1 mouse moves, 2 (front panel) no title frame.
constexpr short kMouseMovesInput = 1;
constexpr short kNoTitleFrameInput = 2;
// Pins of the older ports.
constexpr short kPanelXInput = 1;
constexpr short kPanelYInput = 2;
// Output 0 is the view chain on old and current ports alike, so the size outputs start at 1.
constexpr short kWidthOutput = 1;
constexpr short kHeightOutput = 2;

// Tests the ids of both classes, because the base constructor picks the body size for older ports
// too, and a virtual call made there would not reach the derived class.
bool IsPropertiesType(short typeId)
{
    return typeId == CInstModuleGui::kPropertiesTypeId || typeId == CInstModuleGuiSupersed::kPropertiesTypeId;
}

float RoundToEven(float value)
{
    // So 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(value); // the default rounding mode rounds ties to even
}

// The field order is part of the file format and has to stay the same as in WriteRect.
RectF ReadRect(CArchive& ar)
{
    RectF r;
    ar >> r.X >> r.Y >> r.Width >> r.Height;
    return r;
}

void WriteRect(CArchive& ar, const RectF& r)
{
    ar << r.X << r.Y << r.Width << r.Height;
}

} // namespace

// Both classes share one factory; Create tells them apart by the type id.
REGISTER_COMPONENT_CLASS(CInstModuleGui, CInstModuleGui::Create);
REGISTER_COMPONENT_CLASS(CInstModuleGuiSupersed, CInstModuleGui::Create);

CInstModuleGui::CInstModuleGui(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y),
      m_bodyWidth(IsPropertiesType(typeId) ? kPropertiesBodyWidth : kFrontBodyWidth),
      m_bodyHeight(IsPropertiesType(typeId) ? kPropertiesBodyHeight : kFrontBodyHeight)
{}

// The engine and the parent hold plain pointers to this port, so both must let go of it here.
// DetachLinks also calls RemoveModuleGui, so the parent can get that call twice for one port.
CInstModuleGui::~CInstModuleGui()
{
    if (IModelEngine* engine = GetEngine(); engine && engine->GetMouseSource() == this)
        engine->SetMouseSource(nullptr);
    if (m_parent)
        m_parent->RemoveModuleGui(this);
}

std::unique_ptr<CInst> CInstModuleGui::Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    std::unique_ptr<CInstModuleGui> port;
    if (typeId == CInstModuleGuiSupersed::kFrontPanelTypeId || typeId == CInstModuleGuiSupersed::kPropertiesTypeId)
        port = std::make_unique<CInstModuleGuiSupersed>(typeId, engine, parent, x, y);
    else
        port = std::make_unique<CInstModuleGui>(typeId, engine, parent, x, y);
    // The parent gets a plain pointer while the caller receives ownership. Registering comes after
    // construction, so virtual calls made from there already reach the older port's overrides.
    if (parent)
        parent->SetModuleGui(port.get());
    return port;
}

// ---- Record ------------------------------------------------------------------------------

void CInstModuleGui::SaveData(CArchive& ar)
{
    // Writes the newest layout without exception, with float sizes and the anchor byte. The order
    // must match LoadData, since the fields carry no tags.
    ar << m_panelX << m_panelY << m_bodyWidth << m_bodyHeight;
    // Flags of 0x3 with a stored anchor rectangle give 0x13, without one 0x03.
    ar << static_cast<BYTE>((m_anchorFlags & kFlagBits) | (m_anchorArea ? kAnchorAreaFollows : 0));
    if (m_anchorArea)
        WriteRect(ar, *m_anchorArea);
    // On a front panel HasTitleFrame asks an input, so the bit records that input's value at the
    // time of saving. LoadData looks at it when all four edge flags are set.
    ar << static_cast<BYTE>((m_edgeFlags & kFlagBits) | (HasTitleFrame() ? 0 : kNoTitleFrame));
    // An area that touches all four edges follows from the body size, so its rectangle is left
    // out.
    if ((m_edgeFlags & efAll) != efAll)
        WriteRect(ar, m_area);
    ar << static_cast<BYTE>(m_enabled ? 1 : 0);
}

void CInstModuleGui::LoadData(CArchive& ar, WORD version)
{
    ar >> m_panelX >> m_panelY;
    // Older records hold whole numbers and no anchor byte. Reading one here would shift every
    // field after it, so the anchor members keep the values they had.
    if (version < kFloatBodyVersion) {
        int width, height;
        ar >> width >> height;
        m_bodyWidth = static_cast<float>(width);
        m_bodyHeight = static_cast<float>(height);
    } else {
        ar >> m_bodyWidth >> m_bodyHeight;
        BYTE anchor;
        ar >> anchor;
        m_anchorFlags = anchor & kFlagBits;
        if (anchor & kAnchorAreaFollows)
            m_anchorArea = ReadRect(ar);
    }
    BYTE edges;
    ar >> edges;
    m_edgeFlags = edges & kFlagBits;
    if (m_edgeFlags != efAll) {
        m_area = ReadRect(ar);
    } else if (edges & kNoTitleFrame) {
        m_area = RectF(-1.0f, 0.0f, m_bodyWidth - 2.0f, m_bodyHeight);
    } else {
        // Inside a title frame the area runs from 1 to width - 3 and from 1 to height - 1, so a
        // body of 20 by 8 gives 16 by 6. Only the size is set; the position stays as it was.
        m_area.Width = m_bodyWidth - 4.0f;
        m_area.Height = m_bodyHeight - 2.0f;
    }
    BYTE enabled;
    ar >> enabled;
    m_enabled = enabled != 0;
}

// ---- Module membership ---------------------------------------------------------------------

void CInstModuleGui::DetachLinks()
{
    CInst::DetachLinks();
    if (m_parent)
        m_parent->RemoveModuleGui(this);
}

// Undoes the removal in DetachLinks, so a port that is put back becomes known to its parent again.
void CInstModuleGui::AttachLinks()
{
    CInst::AttachLinks();
    if (m_parent)
        m_parent->SetModuleGui(this);
}

// ---- Queries ---------------------------------------------------------------------------------

bool CInstModuleGui::PullBoolean(short index)
{
    // A missing input reads as false. The value is fetched anew on each call, which is why methods
    // that need the title frame several times keep it in a local.
    CConnectorIn* input = GetInput(index);
    return input && input->GetBoolean(NewTriggerId());
}

bool CInstModuleGui::IsPropertiesPanel()
{
    return GetTypeId() == kPropertiesTypeId;
}

bool CInstModuleGui::IsMouseMoveEnabled()
{
    return MouseMovesFrom(kMouseMovesInput);
}

// An input without links gives the default instead of its own value. The index is a parameter
// because the older ports have this input in another place.
bool CInstModuleGui::MouseMovesFrom(short index)
{
    CConnectorIn* input = GetInput(index);
    if (!input || input->GetLinkCount() == 0)
        return m_mouseMoveDefault;
    return PullBoolean(index);
}

bool CInstModuleGui::HasTitleFrame()
{
    // The input says "no title frame", so a missing input, which reads as false, leaves the frame
    // on.
    return IsPropertiesPanel() || !PullBoolean(kNoTitleFrameInput);
}

bool CInstModuleGui::IsViewUnlinked()
{
    CConnectorOut* output = GetOutput(0);
    return !output || output->GetLinkCount() == 0;
}

// Joins two coordinate systems: the position is the panel's place in the parent panel, while the
// size comes from m_area, whose own X and Y are the place on the module's body. Without a parent
// the result is empty.
RectF CInstModuleGui::GetViewArea()
{
    if (!m_parent)
        return RectF();
    return RectF(m_panelX, m_panelY, m_area.Width, m_area.Height);
}

RectF* CInstModuleGui::R2L_GetViewArea(int /*id*/, short /*index*/)
{
    // The answer is a pointer, so it is kept in a member that outlives the call; the next call
    // overwrites it.
    m_viewArea = RectF(m_panelX, m_panelY, m_area.Width, m_area.Height);
    return &m_viewArea;
}

// Stores the size and nothing else. The area follows when FitToModule runs, or when SetArea clamps
// against the new limits.
void CInstModuleGui::SetBodySize(float width, float height)
{
    m_bodyWidth = width;
    m_bodyHeight = height;
}

// ---- Geometry --------------------------------------------------------------------------------

float CInstModuleGui::MinimumLeft()
{
    // Without a frame the limits are x from -1 to width - 1 and y from 0 to height. The title
    // frame takes 2 units off the left and right and 1 off the top and bottom, so a body of 20 by
    // 8 leaves x from 1 to 17 and y from 1 to 7.
    return HasTitleFrame() ? 1.0f : -1.0f;
}

float CInstModuleGui::MinimumTop()
{
    return HasTitleFrame() ? 1.0f : 0.0f;
}

float CInstModuleGui::MaximumRight()
{
    return m_bodyWidth - (HasTitleFrame() ? 3.0f : 1.0f);
}

float CInstModuleGui::MaximumBottom()
{
    return m_bodyHeight - (HasTitleFrame() ? 1.0f : 0.0f);
}

// Cuts the area at the left and top limits, then shifts it back from the right and bottom ones,
// then limits the size. With limits 1 to 17, x -1 and width 10 become x 1 and width 8, so the
// right edge stays at 9; x 10 and width 10 become x 7 with the width kept.
void CInstModuleGui::ClampArea()
{
    const float minLeft = MinimumLeft();
    const float minTop = MinimumTop();
    if (m_area.X < minLeft) {
        m_area.Width -= minLeft - m_area.X;
        m_area.X = minLeft;
    }
    if (m_area.Y < minTop) {
        m_area.Height -= minTop - m_area.Y;
        m_area.Y = minTop;
    }
    const float maxRight = MaximumRight();
    const float maxBottom = MaximumBottom();
    m_area.X = std::min(m_area.X, maxRight - m_area.Width);
    m_area.Y = std::min(m_area.Y, maxBottom - m_area.Height);
    // The floor of 1 also catches a size that the cuts above made negative: x -10 and width 5
    // become x 1 and width -6, and end as width 1.
    m_area.Width = std::max(1.0f, std::min(m_area.Width, maxRight - m_area.X));
    m_area.Height = std::max(1.0f, std::min(m_area.Height, maxBottom - m_area.Y));
}

// The flags record which limits the area touches now, so that FitToModule can keep the right and
// bottom edges there when the body changes size. Exact comparison works because SetArea rounds to
// whole numbers, which add without error at these sizes.
void CInstModuleGui::UpdateEdgeFlags()
{
    m_edgeFlags = 0;
    if (m_area.X == MinimumLeft())
        m_edgeFlags |= efLeft;
    if (m_area.Y == MinimumTop())
        m_edgeFlags |= efTop;
    if (m_area.X + m_area.Width == MaximumRight())
        m_edgeFlags |= efRight;
    if (m_area.Y + m_area.Height == MaximumBottom())
        m_edgeFlags |= efBottom;
}

void CInstModuleGui::SetArea(float left, float top, float width, float height, bool notify)
{
    const RectF before = m_area;
    m_area = RectF(RoundToEven(left), RoundToEven(top), RoundToEven(width), RoundToEven(height));
    // One pass can push the left or top edge off the body; the second puts it back.
    ClampArea();
    // With limits 1 to 17, x 1 and width 20 leave the first pass as x -3 and width 20; this pass
    // cuts them to x 1 and width 16.
    ClampArea();
    // Without notify the flags keep their earlier state, so later refits still follow the edges
    // recorded before.
    if (notify)
        UpdateEdgeFlags();
    TellViewsIfResized(before);
}

void CInstModuleGui::TellViewsIfResized(const RectF& before)
{
    // Views draw relative to the area's corner, so a move without a change of size is no news to
    // them.
    if (m_area.Width == before.Width && m_area.Height == before.Height)
        return;
    // A schematic that loads lays its panels out before their views are read.
    IModelEngine* engine = GetEngine();
    if (!engine || engine->IsLoading())
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->ViewAreaChanged(NewTriggerId());
}

// The area is given in the parent panel's coordinates. Its position goes to the panel position,
// its size to m_area, and the body is sized around the area, whose place on the body is not set
// from it.
void CInstModuleGui::SetViewArea(bool notify, const RectF& area)
{
    const bool title = HasTitleFrame();
    m_panelX = area.X;
    m_panelY = area.Y;
    m_area.Width = area.Width;
    m_area.Height = area.Height;
    // The inverse of MaximumRight and MaximumBottom: with a title frame, an area at 1, 1 of 16 by
    // 6 gives a body of 1 + 16 + 3 = 20 by 1 + 6 + 1 = 8.
    m_bodyWidth = m_area.X + area.Width + (title ? 3.0f : 1.0f);
    m_bodyHeight = m_area.Y + area.Height + (title ? 1.0f : 0.0f);
    // Cleared so that FitToModule does not stretch the new size to old edges; UpdateEdgeFlags sets
    // the flags again from the final area.
    m_edgeFlags = 0;
    if (m_parent && m_parent->GetCurrentGui() == this)
        m_parent->UpdateGuiLayout();
    else
        FitToModule();
    UpdateEdgeFlags();
    // A change that follows the parent's resize passes false and must not take new anchors: they
    // would be measured from a size already limited to 1, and the panel could not return to its
    // old place.
    if (notify)
        TakeAnchors();
    else if (IModelEngine* engine = GetEngine())
        engine->ResizeToModuleGui(this);
}

CInstModuleGui::Placement CInstModuleGui::GetPlacement() const
{
    return Placement{
        PointF(m_panelX, m_panelY), SizeF(m_bodyWidth, m_bodyHeight), m_area, m_edgeFlags, m_anchorFlags, m_anchorArea};
}

// Puts the values back as GetPlacement gave them, without rounding, clamping or measuring the
// anchors again, so the stored flags and anchors still fit the stored area.
void CInstModuleGui::SetPlacement(const Placement& placement)
{
    const RectF before = m_area;
    m_panelX = placement.panel.X;
    m_panelY = placement.panel.Y;
    m_bodyWidth = placement.body.Width;
    m_bodyHeight = placement.body.Height;
    m_area = placement.area;
    m_edgeFlags = placement.edgeFlags;
    m_anchorFlags = placement.anchorFlags;
    m_anchorArea = placement.anchorArea;
    if (m_parent && m_parent->GetCurrentGui() == this)
        m_parent->UpdateGuiLayout();
    TellViewsIfResized(before);
}

// ---- Anchors -----------------------------------------------------------------------------

std::optional<RectF> CInstModuleGui::ParentArea()
{
    // Input 0 leads to the panel that contains this one. The answer can point into a member of the
    // answering port, which its next answer overwrites, so a copy is returned.
    CConnectorIn* input = GetInput(0);
    const RectF* area = input ? input->GetViewArea(NewTriggerId()) : nullptr;
    if (!area)
        return std::nullopt;
    return *area;
}

// Stores the distance of the panel's near edges from the parent's far edges, usually negative: x
// 30 in a parent 100 wide gives -70. The size is stored as well, to find the far edge later.
// Without a parent area the anchors are dropped, and L2R_ViewAreaChanged then does nothing.
void CInstModuleGui::TakeAnchors()
{
    const std::optional<RectF> parent = ParentArea();
    if (!parent) {
        m_anchorArea.reset();
        return;
    }
    m_anchorArea = RectF(m_panelX - parent->Width, m_panelY - parent->Height, m_area.Width, m_area.Height);
}

void CInstModuleGui::SetFlag(bool recompute, BYTE mask, bool on)
{
    // The final mask also removes the high bits that ~mask brings in when it is widened to int.
    m_anchorFlags = (on ? (m_anchorFlags | mask) : (m_anchorFlags & ~mask)) & efAll;
    if (recompute)
        TakeAnchors();
}

namespace {

// One axis of an anchored panel: near and far say which of its edges
// follow the parent's far edge; anchor is the near edge's distance from it.
bool FollowEdge(bool near, bool far, float parentSize, float anchor, float anchorSize, float& position, float& size)
{
    const float oldPosition = position, oldSize = size;
    if (near && far) {
        // The examples here use a panel from 30 to 50 in a parent of 100, anchor -70, with the
        // parent growing to 110. With both edges following, the position becomes 40 and the size
        // stays 20.
        position = parentSize + anchor;
    } else if (near) {
        // Only the near edge moves: the size becomes 50 - 40 = 10 and the position 40. The
        // position is derived from the limited size, so the far edge stays at 50 even when the
        // size stops at 1.
        size = std::max(1.0f, position + size - (parentSize + anchor));
        position += oldSize - size;
    } else if (far) {
        // Only the far edge moves: -70 + 20 + 110 - 30 = 30, which puts it at 60. Using the
        // anchored size instead of the current one lets the panel recover after being squeezed to
        // 1.
        size = std::max(1.0f, anchor + anchorSize + parentSize - position);
    }
    return position != oldPosition || size != oldSize;
}

} // namespace

void CInstModuleGui::L2R_ViewAreaChanged(int /*id*/, short /*index*/)
{
    if (!m_anchorArea)
        return;
    const std::optional<RectF> parent = ParentArea();
    if (!parent)
        return;
    RectF area(m_panelX, m_panelY, m_area.Width, m_area.Height);
    const bool moved = FollowEdge(TestFlag(efLeft), TestFlag(efRight), parent->Width, m_anchorArea->X,
                                  m_anchorArea->Width, area.X, area.Width);
    const bool movedDown = FollowEdge(TestFlag(efTop), TestFlag(efBottom), parent->Height, m_anchorArea->Y,
                                      m_anchorArea->Height, area.Y, area.Height);
    // Nothing is laid out again when the parent's change left this panel in place.
    if (moved || movedDown)
        SetViewArea(false, area);
}

// Stretches the area to a changed body along the edges recorded as touching it. The left and top
// limits do not depend on the body size, so they need no step here. The result says whether a far
// edge follows the body, not whether the size really changed.
bool CInstModuleGui::FitToModule()
{
    const RectF before = m_area;
    const bool title = HasTitleFrame();
    if (m_edgeFlags & efRight)
        m_area.Width = m_bodyWidth - m_area.X - (title ? 3.0f : 1.0f);
    if (m_edgeFlags & efBottom)
        m_area.Height = m_bodyHeight - m_area.Y - (title ? 1.0f : 0.0f);
    ClampArea();
    TellViewsIfResized(before);
    return (m_edgeFlags & (efRight | efBottom)) != 0;
}

// ---- The panel's view chain ---------------------------------------------------------------

bool CInstModuleGui::TakeWave(int id)
{
    // Refuses a wave that has already passed, so a port reached over several links acts once.
    // Drawing, mouse events and the other queries share m_lastId, so each operation needs an id of
    // its own. Without an engine the test is off, because RenderBitmap then uses 1 each time.
    if (GetEngine() && id == m_lastId)
        return false;
    m_lastId = id;
    return true;
}

void CInstModuleGui::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                              const RectF* update)
{
    // The enabled test comes first, so a disabled port does not use up the wave's id.
    if (!m_enabled || !TakeWave(id))
        return;
    RectF shown = ScaleRect(GetViewArea(), zoom, true);
    // Intersect also cuts shown down to the part to be redrawn, which is why the full rectangle is
    // computed again below.
    if (update && !RectF::Intersect(shown, shown, *update))
        return;
    if (shown.Width <= RectF::kEpsilon || shown.Height <= RectF::kEpsilon)
        return;
    CConnectorOut* output = GetOutput(0);
    if (!output)
        return;
    const RectF scaled = ScaleRect(GetViewArea(), zoom, true);
    RectF clip(shown.X - x, shown.Y - y, shown.Width + 1.0f, shown.Height + 1.0f);
    if (zoom != 8.0f)
        clip = RectF(clip.X - 1.0f, clip.Y - 1.0f, clip.Width + 2.0f, clip.Height + 2.0f);
    Gdiplus::Region saved;
    g.GetClip(&saved);
    g.SetClip(clip, Gdiplus::CombineModeIntersect);
    const RectF inner(shown.X - scaled.X, shown.Y - scaled.Y, shown.Width, shown.Height);
    // x and y are what gets subtracted from panel pixels to reach the drawing surface. With the
    // panel at 80 and x 16, the clip starts at 64, and the inner view gets x = 16 - 80 = -64, so
    // its pixel 0 also lands on 64. The update rectangle is likewise made relative to the panel's
    // corner.
    output->Draw(id, g, x - scaled.X, y - scaled.Y, zoom, update ? &inner : nullptr);
    g.SetClip(&saved);
}

bool CInstModuleGui::IsPictureStale(float scale) const
{
    // A failed creation leaves no bitmap, so the next drawing tries again.
    return !m_bitmap || m_pictureStale || scale != m_pictureScale || m_area.Width != m_pictureSize.Width
           || m_area.Height != m_pictureSize.Height;
}

void CInstModuleGui::RenderBitmap(float scale)
{
    m_bitmap.reset();
    // Cleared before the views draw: a redraw request that arrives meanwhile sets it again and is
    // not lost.
    m_pictureStale = false;
    m_pictureScale = scale;
    m_pictureSize = SizeF(m_area.Width, m_area.Height);
    CConnectorOut* output = GetOutput(0);
    const float width = m_area.Width * scale, height = m_area.Height * scale;
    // The cast drops fractions, so the extra pixel covers them: 100.5 gives 101. It also keeps an
    // empty area from asking for a bitmap of size 0.
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(width) + 1, static_cast<int>(height) + 1,
                                                    Gdiplus::PixelFormat32bppPARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return;
    {
        // The inner scope ends the drawing before the bitmap is stored, and the quality scope ends
        // before the Graphics it refers to.
        Gdiplus::Graphics g(bitmap.get());
        CGraphicsQualityScope quality(&g, false);
        g.SetClip(RectF(0.0f, 0.0f, width, height));
        if (output)
            output->Draw(GetEngine() ? NewTriggerId() : 1, g, 0.0f, 0.0f, scale, nullptr);
    }
    m_bitmap = std::move(bitmap);
}

void CInstModuleGui::DrawPanel(float x, float y, Gdiplus::Graphics& g, float scale, const RectF* clip, bool useBitmap)
{
    CConnectorOut* output = GetOutput(0);
    if (!output || !m_enabled)
        return;
    const float left = x * scale, top = y * scale;
    if (useBitmap) {
        if (IsPictureStale(scale))
            RenderBitmap(scale);
        if (m_bitmap)
            g.DrawImage(m_bitmap.get(), left, top);
        // A plug-in keeps the pictures of the panels its window shows only.
        IModelEngine* engine = GetEngine();
        CInstCustom* shown = engine ? engine->GetViewedModule() : nullptr;
        // A dropped bitmap counts as stale, so the next drawing renders it again.
        if (IsPluginOrExportRunMode() && !(m_parent && shown && m_parent->GetParent() == shown))
            m_bitmap.reset();
        return;
    }
    Gdiplus::Region saved;
    g.GetClip(&saved);
    g.SetClip(RectF(left, top, m_area.Width * scale, m_area.Height * scale), Gdiplus::CombineModeIntersect);
    // The caller's clip is in pixels from the panel's corner. It is shifted here because the
    // origin has not moved yet, and passed on unshifted below, after the translation.
    if (clip)
        g.SetClip(RectF(clip->X + left, clip->Y + top, clip->Width, clip->Height), Gdiplus::CombineModeIntersect);
    g.TranslateTransform(left, top);
    output->Draw(NewTriggerId(), g, 0.0f, 0.0f, scale, clip);
    g.TranslateTransform(-left, -top);
    // GDI+ takes the region in the current coordinates, so the translation has to be undone before
    // the clip is restored.
    g.SetClip(&saved);
}

// Shifts the event's point in place for the receiver and restores it at the end, since the caller
// goes on using the same event. Every case must therefore leave by break, not by return.
void CInstModuleGui::PassMouseEvent(int id, CViewMouseEvent& event, const PointF& origin)
{
    const PointF saved = event.m_point;
    event.m_point = PointF(saved.X - origin.X, saved.Y - origin.Y);
    switch (event.m_kind) {
    case CViewMouseEvent::pressEnded:
    case CViewMouseEvent::moved:
        // These events go to the link that holds the capture, wherever the pointer is, and are
        // dropped when there is none.
        if (m_capturingLink)
            m_capturingLink->MouseEvent(id, event);
        break;
    case CViewMouseEvent::mouseMoved:
        if (!IsMouseMoveEnabled())
            break;
        [[fallthrough]];
    case CViewMouseEvent::filesDraggedOver:
    case CViewMouseEvent::fileDragLeft:
        // Sent without a bounds test, so the views also hear of a pointer outside their area.
        if (CConnectorOut* output = GetOutput(0))
            output->MouseEvent(id, event);
        break;
    default:
        if (event.m_point.X >= 0 && event.m_point.Y >= 0 && event.m_point.X < m_area.Width
            && event.m_point.Y < m_area.Height)
            if (CConnectorOut* output = GetOutput(0))
                output->MouseEvent(id, event);
        break;
    }
    event.m_point = saved;
}

void CInstModuleGui::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    if (!m_enabled || !TakeWave(id))
        return;
    PassMouseEvent(id, event, GetPanelPosition());
}

// Handles a click on the module's body rather than in the parent panel. The point is reduced first
// by the module's position, then by the area's place on the body. Becoming the mouse source makes
// R2L_GetWndArea answer with the place on the body.
void CInstModuleGui::OnItemClick(CViewMouseEvent& event)
{
    if (IModelEngine* engine = GetEngine())
        engine->SetMouseSource(this);
    if (event.m_kind == CViewMouseEvent::mouseMoved && !IsMouseMoveEnabled())
        return;
    const PointF module = m_parent ? PointF(m_parent->GetX(), m_parent->GetY()) : PointF();
    const PointF saved = event.m_point;
    event.m_point = PointF(saved.X - module.X - m_area.X, saved.Y - module.Y - m_area.Y);
    if (CConnectorOut* output = GetOutput(0))
        output->MouseEvent(NewTriggerId(), event);
    event.m_point = saved;
}

bool CInstModuleGui::IsPointInGui(const PointF& point, int /*value*/)
{
    return point.X >= m_area.X && point.X < m_area.X + m_area.Width && point.Y >= m_area.Y
           && point.Y < m_area.Y + m_area.Height;
}

CHitRecord* CInstModuleGui::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    if (!m_enabled || !TakeWave(id))
        return nullptr;
    const PointF inner(point.X - m_panelX, point.Y - m_panelY);
    if (inner.X < 0 || inner.Y < 0 || inner.X > m_area.Width || inner.Y > m_area.Height)
        return nullptr;
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetMousePositionInfo(id, inner) : nullptr;
}

// Unlike drawing and mouse events, this also passes through a disabled panel.
void CInstModuleGui::L2R_GetWirelessOuts(int id, InstList& transmitters, short /*index*/)
{
    if (!TakeWave(id))
        return;
    if (CConnectorOut* output = GetOutput(0))
        output->GetWirelessOuts(id, transmitters);
}

void CInstModuleGui::L2R_GetGuiItems(int id, CGuiItemList* items, short /*index*/)
{
    if (!TakeWave(id) || !m_enabled || !items)
        return;
    // The port lists itself and does not pass the query on, so the views behind it are not added
    // here.
    items->Append(this);
}

bool CInstModuleGui::CollectViews(CGuiItemList& items)
{
    CConnectorOut* output = GetOutput(0);
    if (!GetEngine() || !output)
        return false;
    output->GetGuiItems(NewTriggerId(), &items);
    return !items.empty();
}

CWndArea* CInstModuleGui::R2L_GetWndArea(int id, const RectF& area, float scale, short /*index*/)
{
    IModelEngine* engine = GetEngine();
    if (!engine)
        return nullptr;
    // Asks the parent panel first, moving the area into its coordinates, unless the mouse came in
    // through the module's body. If no answer comes, the place on the body is used below.
    if (engine->GetMouseSource() != this)
        if (CConnectorIn* input = GetInput(0))
            if (CWndArea* answer =
                    input->GetWndArea(id, RectF(area.X + m_panelX, area.Y + m_panelY, area.Width, area.Height), scale))
                return answer;
    CInstCustom* shown = engine->GetViewedModule();
    HWND window = engine->GetViewWindow();
    if (!window || !shown || !m_parent || m_parent->GetParent() != shown)
        return nullptr;
    const float zoom = shown->GetZoom();
    const PointF offset = shown->GetViewOffset();
    const float x = static_cast<float>(m_parent->GetX()) + m_area.X + area.X;
    const float y = static_cast<float>(m_parent->GetY()) + m_area.Y + area.Y;
    // With the module at 10, the area at 1, the request at 2, zoom 8 and view offset 24, the left
    // edge is 13 * 8 - 24 = 80. The result is a member, so a later call overwrites it.
    m_wndArea.SetRect(RectF(x * zoom - offset.X, y * zoom - offset.Y, area.Width * zoom, area.Height * zoom));
    m_wndArea.SetScale(scale);
    m_wndArea.SetWindow(window);
    return &m_wndArea;
}

void CInstModuleGui::R2L_SetCapture(int id, CLink* link, short /*index*/)
{
    // The link is not owned; it must stay alive until the capture is released, because
    // PassMouseEvent calls it directly.
    m_capturingLink = link;
    if (CConnectorIn* input = GetInput(0))
        input->SetCapture(id);
}

void CInstModuleGui::R2L_ReleaseCapture(int id, short /*index*/)
{
    m_capturingLink = nullptr;
    if (CConnectorIn* input = GetInput(0))
        input->ReleaseCapture(id);
}

void CInstModuleGui::R2L_Redraw(int id, short index)
{
    R2L_RedrawArea(id, RectF(0.0f, 0.0f, m_area.Width, m_area.Height), index);
}

void CInstModuleGui::R2L_RedrawArea(int id, const RectF& area, short /*index*/)
{
    // What the panel shows changes: the cached picture with it.
    m_pictureStale = true;
    // These exits come after the picture is marked stale, so a panel disabled now still renders
    // afresh when it is next shown.
    if (!GetEngine() || area.Width <= RectF::kEpsilon || area.Height <= RectF::kEpsilon || !m_enabled)
        return;
    if (CConnectorIn* input = GetInput(0))
        input->RedrawArea(id, RectF(area.X + m_panelX, area.Y + m_panelY, area.Width, area.Height));
    // The panel the window shows on its module's body redraws there.
    IModelEngine* engine = GetEngine();
    CInstCustom* shown = engine->GetViewedModule();
    // The same change can show in two places: in the parent panel, offset by the panel position,
    // and on the module's body, offset by the area's position there.
    if (engine->GetViewWindow() && shown && m_parent && m_parent->GetParent() == shown
        && engine->GetRedrawSuspendCount() < 1 && m_parent->GetCurrentGui() == this)
        engine->AddDirtyRect(m_parent, RectF(area.X + m_area.X, area.Y + m_area.Y, area.Width, area.Height), true);
}

// ---- The older ports -----------------------------------------------------------------------

CInstModuleGuiSupersed::CInstModuleGuiSupersed(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstModuleGui(typeId, engine, parent, x, y)
{}

float CInstModuleGuiSupersed::R2L_GetFloat(int /*id*/, short index)
{
    if (index == kWidthOutput)
        return GetArea().Width;
    if (index == kHeightOutput)
        return GetArea().Height;
    return 0.0f;
}

// Each input carries one coordinate, so the other is taken from the current position.
void CInstModuleGuiSupersed::L2R_TriggerId(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    const PointF position = GetPanelPosition();
    if (index == kPanelXInput)
        SetPanelPosition(input->GetFloat(id), position.Y);
    else if (index == kPanelYInput)
        SetPanelPosition(position.X, input->GetFloat(id));
}

void CInstModuleGuiSupersed::SetArea(float left, float top, float width, float height, bool notify)
{
    // The area must be final before the outputs fire, since R2L_GetFloat reads it when the
    // receivers ask for the size.
    CInstModuleGui::SetArea(left, top, width, height, notify);
    if (notify)
        FireSize();
}

bool CInstModuleGuiSupersed::FitToModule()
{
    const bool refitted = CInstModuleGui::FitToModule();
    if (refitted)
        FireSize();
    return refitted;
}

void CInstModuleGuiSupersed::FireSize()
{
    IModelEngine* engine = GetEngine();
    if (!engine || engine->IsLoading())
        return;
    // Each output fires under its own id, so a receiver that accepts an id once still handles both
    // the width and the height.
    for (const short output : {kWidthOutput, kHeightOutput})
        if (CConnectorOut* out = GetOutput(output))
            out->Trigger(NewTriggerId());
}

bool CInstModuleGuiSupersed::IsPropertiesPanel()
{
    return GetTypeId() == kPropertiesTypeId;
}

// On a front panel input 3 is the title frame switch, which moves this one to 4; a properties
// panel does not read such a switch, so its input is 3.
bool CInstModuleGuiSupersed::IsMouseMoveEnabled()
{
    // The mouse-moves input comes after the position and frame inputs.
    return MouseMovesFrom(IsPropertiesPanel() ? 3 : 4);
}

bool CInstModuleGuiSupersed::HasTitleFrame()
{
    return IsPropertiesPanel() || !PullBoolean(3);
}

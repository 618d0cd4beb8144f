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
#include "model/InstCustom.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kFloatBodyVersion = 155; // body size as floats and the anchor byte from here
constexpr BYTE kAnchorAreaFollows = 0x10;
constexpr BYTE kNoTitleFrame = 0x10;
constexpr BYTE kFlagBits = 0x0F;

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
constexpr short kWidthOutput = 1;
constexpr short kHeightOutput = 2;

bool IsPropertiesType(short typeId)
{
    return typeId == CInstModuleGui::kPropertiesTypeId || typeId == CInstModuleGuiSupersed::kPropertiesTypeId;
}

float RoundToEven(float value)
{
    return std::nearbyint(value); // the default rounding mode rounds ties to even
}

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

REGISTER_COMPONENT_CLASS(CInstModuleGui, CInstModuleGui::Create);
REGISTER_COMPONENT_CLASS(CInstModuleGuiSupersed, CInstModuleGui::Create);

CInstModuleGui::CInstModuleGui(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y),
      m_bodyWidth(IsPropertiesType(typeId) ? kPropertiesBodyWidth : kFrontBodyWidth),
      m_bodyHeight(IsPropertiesType(typeId) ? kPropertiesBodyHeight : kFrontBodyHeight)
{}

CInstModuleGui::~CInstModuleGui()
{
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
    if (parent)
        parent->SetModuleGui(port.get());
    return port;
}

// ---- Record ------------------------------------------------------------------------------

void CInstModuleGui::SaveData(CArchive& ar)
{
    ar << m_panelX << m_panelY << m_bodyWidth << m_bodyHeight;
    ar << static_cast<BYTE>((m_anchorFlags & kFlagBits) | (m_anchorArea ? kAnchorAreaFollows : 0));
    if (m_anchorArea)
        WriteRect(ar, *m_anchorArea);
    ar << static_cast<BYTE>((m_edgeFlags & kFlagBits) | (HasTitleFrame() ? 0 : kNoTitleFrame));
    if ((m_edgeFlags & efAll) != efAll)
        WriteRect(ar, m_area);
    ar << static_cast<BYTE>(m_enabled ? 1 : 0);
}

void CInstModuleGui::LoadData(CArchive& ar, WORD version)
{
    ar >> m_panelX >> m_panelY;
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

void CInstModuleGui::AttachLinks()
{
    CInst::AttachLinks();
    if (m_parent)
        m_parent->SetModuleGui(this);
}

// ---- Queries ---------------------------------------------------------------------------------

bool CInstModuleGui::PullBoolean(short index)
{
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

bool CInstModuleGui::MouseMovesFrom(short index)
{
    CConnectorIn* input = GetInput(index);
    if (!input || input->GetLinkCount() == 0)
        return m_mouseMoveDefault;
    return PullBoolean(index);
}

bool CInstModuleGui::HasTitleFrame()
{
    return IsPropertiesPanel() || !PullBoolean(kNoTitleFrameInput);
}

bool CInstModuleGui::IsViewUnlinked()
{
    CConnectorOut* output = GetOutput(0);
    return !output || output->GetLinkCount() == 0;
}

RectF CInstModuleGui::GetViewArea()
{
    if (!m_parent)
        return RectF();
    return RectF(m_panelX, m_panelY, m_area.Width, m_area.Height);
}

RectF* CInstModuleGui::R2L_GetViewArea(int /*id*/, short /*index*/)
{
    m_viewArea = RectF(m_panelX, m_panelY, m_area.Width, m_area.Height);
    return &m_viewArea;
}

void CInstModuleGui::SetBodySize(float width, float height)
{
    m_bodyWidth = width;
    m_bodyHeight = height;
}

// ---- Geometry --------------------------------------------------------------------------------

float CInstModuleGui::MinimumLeft()
{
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
    m_area.Width = std::max(1.0f, std::min(m_area.Width, maxRight - m_area.X));
    m_area.Height = std::max(1.0f, std::min(m_area.Height, maxBottom - m_area.Y));
}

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
    m_area = RectF(RoundToEven(left), RoundToEven(top), RoundToEven(width), RoundToEven(height));
    // One pass can push the left or top edge off the body; the second puts it back.
    ClampArea();
    ClampArea();
    if (notify)
        UpdateEdgeFlags();
}

void CInstModuleGui::FitToModule()
{
    const bool title = HasTitleFrame();
    if (m_edgeFlags & efRight)
        m_area.Width = m_bodyWidth - m_area.X - (title ? 3.0f : 1.0f);
    if (m_edgeFlags & efBottom)
        m_area.Height = m_bodyHeight - m_area.Y - (title ? 1.0f : 0.0f);
    ClampArea();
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

bool CInstModuleGuiSupersed::IsPropertiesPanel()
{
    return GetTypeId() == kPropertiesTypeId;
}

bool CInstModuleGuiSupersed::IsMouseMoveEnabled()
{
    // The mouse-moves input comes after the position and frame inputs.
    return MouseMovesFrom(IsPropertiesPanel() ? 3 : 4);
}

bool CInstModuleGuiSupersed::HasTitleFrame()
{
    return IsPropertiesPanel() || !PullBoolean(3);
}

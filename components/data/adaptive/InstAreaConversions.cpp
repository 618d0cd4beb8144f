/*
 * Three small converters in which triggers and values travel in opposite directions. A trigger
 * reaching an input goes on to the outputs through Fire, while a value is worked out when an
 * output is pulled, by pulling the component's own inputs with the same id. The area splitter also
 * reads its input at the trigger. A missing connector is tolerated on either side: Fire does
 * nothing and PullArea gives null.
 */
#include "components/data/adaptive/InstAreaConversions.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunTimeId.h"

#include <algorithm>

namespace {

constexpr int kAreaOutputs = 4;

void Fire(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

RectF* PullArea(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetArea(id) : nullptr;
}

} // namespace

void CInstAreaToFloat::ReadArea(int id)
{
    // Without an area m_last keeps its old value, so the four outputs go on giving the last area
    // instead of falling to 0.
    if (const RectF* area = PullArea(*this, 0, id))
        m_last = *area;
}

float CInstAreaToFloat::R2L_GetFloat(int id, short index)
{
    ReadArea(id);
    switch (index) {
    case 0: return m_last.X;
    case 1: return m_last.Y;
    case 2: return m_last.Width;
    case 3: return m_last.Height;
    default: return 0.0f;
    }
}

void CInstAreaToFloat::L2R_TriggerId(int id, short /*index*/)
{
    ReadArea(id);
    for (int output = 0; output < kAreaOutputs; ++output)
        Fire(*this, output, id);
}

RectF* CInstAreaUnion::R2L_GetArea(int id, short /*index*/)
{
    RectF* first = PullArea(*this, 0, id);
    RectF* second = PullArea(*this, 1, id);
    if (!first)
        return second;
    if (!second)
        return first;
    // Works on edges, because widths can't be merged directly: (0, 0, 10, 10) and (5, 5, 10, 20)
    // give right 15 and bottom 25, so the result is (0, 0, 15, 25).
    const float left = std::min(first->X, second->X);
    const float top = std::min(first->Y, second->Y);
    const float right = std::max(first->X + first->Width, second->X + second->Width);
    const float bottom = std::max(first->Y + first->Height, second->Y + second->Height);
    m_result = RectF(left, top, right - left, bottom - top);
    // The pointer is to a member, so the next pull that finds two areas overwrites what an earlier
    // caller still holds.
    return &m_result;
}

void CInstAreaUnion::L2R_TriggerId(int id, short /*index*/)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        Fire(*this, 0, id);
}

CString CInstAsciiToString::R2L_GetString(int id, short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    const int code = input ? input->GetInt(id) : 0;
    // The mask wraps larger codes: 321 becomes 65, the letter A. The character has no terminator,
    // so the string is built with an explicit length.
    const char character = static_cast<char>(static_cast<unsigned char>(code & 0xFF));
    return CString(&character, 1);
}

void CInstAsciiToString::L2R_TriggerId(int id, short /*index*/)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        Fire(*this, 0, id);
}

REGISTER_COMPONENT_CLASS(CInstAreaToFloat, CreateComponentOf<CInstAreaToFloat>);
REGISTER_COMPONENT_CLASS(CInstAreaUnion, CreateComponentOf<CInstAreaUnion>);
REGISTER_COMPONENT_CLASS(CInstAsciiToString, CreateComponentOf<CInstAsciiToString>);

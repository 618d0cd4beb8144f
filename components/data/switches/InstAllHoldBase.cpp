/*
 * Answers typed pulls from the single value in m_held. Each getter goes through Answers, which
 * checks the output's type, lets the derived class update the value through Refresh, and then
 * checks the kind held. Derived classes fill m_held with CaptureInput or directly. Areas, colours,
 * formats and arrays are returned as pointers into m_held, so a later capture changes or replaces
 * what the caller sees.
 */
#include "components/data/switches/InstAllHoldBase.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"

CInstAllHoldBase::CInstAllHoldBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{}

CInstAllHoldBase::~CInstAllHoldBase() = default;

void CInstAllHoldBase::CaptureInput(short input, int id, bool drawingKinds, bool copyFormat)
{
    CConnectorIn* connector = GetInput(input);
    const CHeldValue::Kind kind =
        connector ? CHeldValue::KindOfType(connector->GetType(), drawingKinds) : CHeldValue::kNone;
    // Without a connector or a kind that can be held, the old value is dropped, so later pulls
    // give defaults and not a stale value.
    if (kind == CHeldValue::kNone) {
        m_held.Free();
        return;
    }
    m_held.Capture(*connector, kind, id, copyFormat);
}

bool CInstAllHoldBase::Answers(int id, short index, int type, CHeldValue::Kind kind)
{
    // Tested before Refresh, so a pull of the wrong type never causes a capture.
    if (!IsOutputOfType(index, type))
        return false;
    // Refresh may capture a value of another kind, so the kind is compared only afterwards.
    Refresh(id);
    return m_held.Holds(kind);
}

bool CInstAllHoldBase::R2L_GetBoolean(int id, short index)
{
    return Answers(id, index, ctBoolean, CHeldValue::kBoolean) && m_held.b;
}

int CInstAllHoldBase::R2L_GetInt(int id, short index)
{
    return Answers(id, index, ctInt, CHeldValue::kInt) ? m_held.i : 0;
}

float CInstAllHoldBase::R2L_GetFloat(int id, short index)
{
    return Answers(id, index, ctFloat, CHeldValue::kFloat) ? m_held.f : 0.0f;
}

CString CInstAllHoldBase::R2L_GetString(int id, short index)
{
    return Answers(id, index, ctString, CHeldValue::kString) ? m_held.s : CString();
}

RectF* CInstAllHoldBase::R2L_GetArea(int id, short index)
{
    return Answers(id, index, ctArea, CHeldValue::kArea) ? &m_held.area : nullptr;
}

Gdiplus::StringFormat* CInstAllHoldBase::R2L_GetStringFormat(int id, short index)
{
    return Answers(id, index, ctStringFormat, CHeldValue::kStringFormat) ? m_held.format.get() : nullptr;
}

Gdiplus::Color* CInstAllHoldBase::R2L_GetColor(int id, short index)
{
    return Answers(id, index, ctColour, CHeldValue::kColour) ? &m_held.colour : nullptr;
}

Gdiplus::Pen* CInstAllHoldBase::R2L_GetPen(int id, float scale, short index)
{
    if (!Answers(id, index, ctPen, CHeldValue::kPen))
        return nullptr;
    // Deletes the pen handed out by the previous pull: a caller may use the pointer only until the
    // next pen pull on this component, even one at the same scale.
    m_lastPen.reset(m_held.pen.CreatePen(scale));
    return m_lastPen.get();
}

Gdiplus::Font* CInstAllHoldBase::R2L_GetFont(int id, float scale, short index)
{
    if (!Answers(id, index, ctFont, CHeldValue::kFont))
        return nullptr;
    // As with pens, the font from the previous pull is deleted here.
    m_lastFont.reset(m_held.font.CreateFont(scale));
    return m_lastFont.get();
}

IntArray* CInstAllHoldBase::R2L_GetIntArray(int id, short index)
{
    return Answers(id, index, ctIntArray, CHeldValue::kIntArray) ? &m_held.ints : nullptr;
}

FloatArray* CInstAllHoldBase::R2L_GetFloatArray(int id, short index)
{
    return Answers(id, index, ctFloatArray, CHeldValue::kFloatArray) ? &m_held.floats : nullptr;
}

StringArray* CInstAllHoldBase::R2L_GetStringArray(int id, short index)
{
    return Answers(id, index, ctStringArray, CHeldValue::kStringArray) ? &m_held.strings : nullptr;
}

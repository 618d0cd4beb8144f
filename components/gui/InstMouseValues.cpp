/*
 * Turns mouse events into stored values and output triggers. Each L2R_MouseEvent first filters on
 * the event's kind, then stores what its component reports, and triggers the outputs last, because
 * a consumer may pull through the R2L getters during the trigger and must find the new value
 * there. The getters only read what the last accepted event left, so a pull between events repeats
 * that value.
 */
#include "components/gui/InstMouseValues.h"

#include "components/gui/MouseOutputs.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ViewMouseEvent.h"

REGISTER_COMPONENT_CLASS(CInstMouseLDown, CreateComponentOf<CInstMouseLDown>);
REGISTER_COMPONENT_CLASS(CInstMouseLUp, CreateComponentOf<CInstMouseLUp>);
REGISTER_COMPONENT_CLASS(CInstMouseLDoubleClick, CreateComponentOf<CInstMouseLDoubleClick>);
REGISTER_COMPONENT_CLASS(CInstMouseRDown, CreateComponentOf<CInstMouseRDown>);
REGISTER_COMPONENT_CLASS(CInstMouseRUp, CreateComponentOf<CInstMouseRUp>);
REGISTER_COMPONENT_CLASS(CInstMouseRDoubleClick, CreateComponentOf<CInstMouseRDoubleClick>);
REGISTER_COMPONENT_CLASS(CInstMouseMove, CreateComponentOf<CInstMouseMove>);
REGISTER_COMPONENT_CLASS(CInstMouseOver, CreateComponentOf<CInstMouseOver>);
REGISTER_COMPONENT_CLASS(CInstMouseWheel, CreateComponentOf<CInstMouseWheel>);

namespace {

// The move and over components react to both kinds alike, so pointer tracking goes on during a
// drag.
bool IsMove(int kind)
{
    return kind == CViewMouseEvent::mouseMoved || kind == CViewMouseEvent::moved;
}

} // namespace

using gui::TowardZero;
using gui::TriggerOutputs;

CInstMouseButton::CInstMouseButton(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int kind)
    : CInst(typeId, engine, parent, x, y), m_kind(kind)
{}

void CInstMouseButton::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind != m_kind)
        return;
    m_x = event.m_point.X;
    m_y = event.m_point.Y;
    TriggerOutputs(*this, {0, 1, 2});
    event.m_handled = true;
}

float CInstMouseButton::R2L_GetFloat(int /*id*/, short index)
{
    // Output 2 has no number of its own: any index but 0 and 1 reads 0.
    return index == 0 ? m_x : index == 1 ? m_y : 0.0f;
}

CInstMouseMove::CInstMouseMove(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMouseMove::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (!IsMove(event.m_kind))
        return;
    m_x = event.m_point.X;
    m_y = event.m_point.Y;
    TriggerOutputs(*this, {0, 1});
}

float CInstMouseMove::R2L_GetFloat(int /*id*/, short index)
{
    return index == 0 ? m_x : index == 1 ? m_y : 0.0f;
}

int CInstMouseMove::R2L_GetInt(int id, short index)
{
    return TowardZero(R2L_GetFloat(id, index));
}

CInstMouseOver::CInstMouseOver(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMouseOver::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    if (!IsMove(event.m_kind))
        return;
    const RectF* area = GetInput(1)->GetArea(id);
    // Without an area there is nothing to compare with, so the last answer stands and no trigger
    // goes out.
    if (!area)
        return;
    const PointF& p = event.m_point;
    const bool inside = area->Contains(p);
    // Only a crossing counts: moves that land inside, inside, outside trigger on the first and the
    // third. A first move outside stays silent, since m_inside starts false.
    if (inside == m_inside)
        return;
    m_inside = inside;
    TriggerOutputs(*this, {0});
}

bool CInstMouseOver::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return m_inside;
}

CInstMouseWheel::CInstMouseWheel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMouseWheel::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind != CViewMouseEvent::wheel && event.m_kind != CViewMouseEvent::wheelCaptured)
        return;
    // Replaces the last movement and does not add to it: 1 followed by -1 reads -1, not 0.
    m_wheel = event.m_wheel;
    event.m_handled = true;
    TriggerOutputs(*this, {0});
}

float CInstMouseWheel::R2L_GetFloat(int /*id*/, short index)
{
    return index == 0 ? m_wheel : 0.0f;
}

int CInstMouseWheel::R2L_GetInt(int id, short index)
{
    return TowardZero(R2L_GetFloat(id, index));
}

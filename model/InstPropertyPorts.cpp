/*
 * Passes reads and triggers at a property module's ports on to the owner through the link. The
 * index argument is ignored, because the port's own place in the module selects the owner's value:
 * a read at module input 3 asks for owner index 2. Without a link a read gives false, zero, an
 * empty string or null, and a trigger ends here.
 */
#include "model/InstPropertyPorts.h"

#include "model/PropertyLink.h"

CInstAllInProp::CInstAllInProp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                               CPropertyLink* link)
    : CInstAllIn(typeId, engine, parent, x, y), m_link(link)
{}

bool CInstAllInProp::R2L_GetBoolean(int id, short)
{
    return m_link && m_link->GetOwnerBoolean(id, OwnerIndex());
}

int CInstAllInProp::R2L_GetInt(int id, short)
{
    return m_link ? m_link->GetOwnerInt(id, OwnerIndex()) : 0;
}

float CInstAllInProp::R2L_GetFloat(int id, short)
{
    return m_link ? m_link->GetOwnerFloat(id, OwnerIndex()) : 0.0f;
}

CString CInstAllInProp::R2L_GetString(int id, short)
{
    if (!m_link)
        return CString();
    // Tested before OwnerIndex() is used, which would turn input 0 into 65535.
    if (GetInIndex() == 0)
        return m_link->GetOwnerLabel();
    return m_link->GetOwnerString(id, OwnerIndex());
}

Gdiplus::StringFormat* CInstAllInProp::R2L_GetStringFormat(int id, short)
{
    return m_link ? m_link->GetOwnerStringFormat(id, OwnerIndex()) : nullptr;
}

Gdiplus::Color* CInstAllInProp::R2L_GetColor(int id, short)
{
    return m_link ? m_link->GetOwnerColor(id, OwnerIndex()) : nullptr;
}

Gdiplus::Pen* CInstAllInProp::R2L_GetPen(int id, float scale, short)
{
    return m_link ? m_link->GetOwnerPen(id, scale, OwnerIndex()) : nullptr;
}

Gdiplus::Font* CInstAllInProp::R2L_GetFont(int id, float scale, short)
{
    return m_link ? m_link->GetOwnerFont(id, scale, OwnerIndex()) : nullptr;
}

Gdiplus::Bitmap* CInstAllInProp::R2L_GetBitmap(int id, short)
{
    return m_link ? m_link->GetOwnerBitmap(id, OwnerIndex()) : nullptr;
}

CInstAllOutProp::CInstAllOutProp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                 CPropertyLink* link)
    : CInstAllOut(typeId, engine, parent, x, y), m_link(link)
{}

void CInstAllOutProp::L2R_TriggerId(int id, short)
{
    // Unlike the inputs, the output index is not lowered by one, since no output is set aside for
    // the label: output 2 reports property 2.
    if (m_link)
        m_link->NotifyOwner(id, static_cast<short>(GetOutIndex() & 0xFFFF));
}

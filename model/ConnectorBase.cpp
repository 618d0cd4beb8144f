#include "model/ConnectorBase.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelPreferences.h"
#include "model/PrimitiveSymbol.h"

#include <algorithm>

namespace {

// Value texts show at most this many array elements and string characters.
constexpr int kValueTextLimit = 30;

template <class List, class Format>
CString ListText(const List* list, Format format)
{
    CString text("[");
    if (list) {
        const int count = static_cast<int>(list->size());
        for (int i = 0; i < count; ++i) {
            if (i == kValueTextLimit) {
                text += ",...";
                break;
            }
            if (i > 0)
                text += ", ";
            text += format((*list)[i]);
        }
    }
    text += "]";
    return text;
}

} // namespace

CConnectorBase::CConnectorBase(CInst* owner, int index, short xOffset, short yOffset)
    : m_owner(owner), m_index(index), m_xOffset(xOffset), m_yOffset(yOffset)
{}

CConnectorBase::~CConnectorBase() = default;

void CConnectorBase::DeleteLinks()
{
    // Each Delete takes the link off this list; the pop is a safety net for
    // a link whose flags say it is not listed here.
    while (!m_links.empty()) {
        CLink* link = m_links.back();
        link->Delete();
        if (!m_links.empty() && m_links.back() == link)
            m_links.pop_back();
    }
}

CString CConnectorBase::GetName()
{
    return m_label;
}

CString CConnectorBase::GetHint()
{
    return GetName();
}

CPoint CConnectorBase::GetPos()
{
    if (!m_owner)
        return CPoint(m_xOffset, m_yOffset);
    return CPoint(m_owner->GetX() + m_xOffset, m_owner->GetY() + m_yOffset);
}

RectF CConnectorBase::GetHitRect()
{
    const CPoint point = GetPos();
    return RectF(static_cast<float>(point.x - 1), static_cast<float>(point.y - 1), 2.0f, 2.0f);
}

short CConnectorBase::GetOwnerId()
{
    return m_owner ? m_owner->GetIndex() : -1;
}

void CConnectorBase::DrawTypeIcon(Gdiplus::Graphics& g, float zoom, float x, float y, bool shadowPass)
{
    if (m_type)
        m_type->Draw(g, zoom, x + m_xOffset, y + m_yOffset, shadowPass);
}

void CConnectorBase::SetType(int type)
{
    m_previousType = GetType();
    m_type = GetConnectorType(static_cast<unsigned int>(type));
}

int CConnectorBase::GetType()
{
    return m_type ? m_type->GetId() : ctNone;
}

DWORD CConnectorBase::GetColour(float intensity)
{
    return m_type ? m_type->GetColour(intensity) : 0;
}

CLink* CConnectorBase::GetLink(int position) const
{
    return position >= 0 && position < GetLinkCount() ? m_links[position] : nullptr;
}

BYTE CConnectorBase::GetLinkOrder(const CLink* link)
{
    return IsInput() ? link->GetTargetOrder() : link->GetSourceOrder();
}

void CConnectorBase::SetLinkOrder(CLink* link, BYTE order)
{
    if (IsInput())
        link->SetTargetOrder(order);
    else
        link->SetSourceOrder(order);
}

void CConnectorBase::RenumberLinks()
{
    for (std::size_t l = 0; l < m_links.size(); ++l)
        SetLinkOrder(m_links[l], static_cast<BYTE>(l));
}

int CConnectorBase::AppendLink(CLink* link, bool renumber, bool sort)
{
    m_links.push_back(link);
    if (renumber)
        RenumberLinks();
    else if (sort)
        SortLinksByOrder();
    else
        SetLinkOrder(link, static_cast<BYTE>(m_links.size() - 1));
    return GetLinkCount() - 1;
}

void CConnectorBase::SortLinksByOrder()
{
    std::stable_sort(m_links.begin(), m_links.end(),
                     [this](const CLink* a, const CLink* b) { return GetLinkOrder(a) < GetLinkOrder(b); });
}

bool CConnectorBase::UnlistLink(CLink* link)
{
    const auto found = std::find(m_links.begin(), m_links.end(), link);
    if (found == m_links.end())
        return false;
    m_links.erase(found);
    RenumberLinks();
    return true;
}

int CConnectorBase::ListLinkAtOrder(CLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end()) {
        const std::size_t at = GetLinkOrder(link);
        m_links.insert(at < m_links.size() ? m_links.begin() + at : m_links.end(), link);
    }
    RenumberLinks();
    return GetLinkCount();
}

const CSymbolPin* CConnectorBase::GetSymbolPin()
{
    const CPrimitiveSymbol* symbol = m_owner ? m_owner->GetSymbol() : nullptr;
    if (!symbol)
        return nullptr;
    const std::vector<CSymbolPin>& pins = IsInput() ? symbol->GetInputPins() : symbol->GetOutputPins();
    return m_index >= 0 && m_index < static_cast<int>(pins.size()) ? &pins[m_index] : nullptr;
}

CString CConnectorBase::FormatFloat(float value)
{
    CString text;
    text.Format(GetModelPreferences().displayExactFloats ? "%.8g" : "%g", static_cast<double>(value));
    return text;
}

CString CConnectorBase::GetValueText()
{
    const int id = m_owner ? m_owner->NewTriggerId() : 0;
    switch (GetType()) {
    case ctString: return GetString(id);
    case ctFloat: return FormatFloat(GetFloat(id));
    case ctInt: {
        CString text;
        text.Format("%d", GetInt(id));
        return text;
    }
    case ctBoolean: return GetBoolean(id) ? "True" : "False";
    case ctFloatArray: return ListText(GetFloatArray(id), FormatFloat);
    case ctIntArray:
        return ListText(GetIntArray(id), [](int value) {
            CString text;
            text.Format("%d", value);
            return text;
        });
    case ctStringArray:
        return ListText(GetStringArray(id), [](const CString& value) {
            return value.GetLength() > kValueTextLimit ? value.Left(kValueTextLimit) + "..." : value;
        });
    default: return CString();
    }
}

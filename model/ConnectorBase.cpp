/*
 * Keeps a pin's links in an ordered list, works out its position, type and colour, and turns its
 * current value into text. The list and the order index stored in each link are shared state:
 * appending, unlisting and relisting all work through both, and IsInput picks which end's index is
 * used. Position lookups trust that index first and search when it does not match. Value text
 * takes a trigger id from the owner and pulls through the virtual getters, so the subclass decides
 * how the value is obtained.
 */
#include "model/ConnectorBase.h"

#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/ModelPreferences.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>

namespace {

// Value texts show at most this many array elements and string characters.
constexpr int kValueTextLimit = 30;

// A null list gives "[]", the same as an empty one. With 31 elements the loop writes 30, then
// reaches i == 30 and ends with ",..."; a list of exactly 30 is written whole.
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

// The derived part is already gone here, so the pure virtual IsInput and RemoveLink cannot be
// used. Links therefore have to be deleted by the subclass destructor, as CConnectorIn does.
CConnectorBase::~CConnectorBase() = default;

void CConnectorBase::DeleteLinks()
{
    // Each Delete takes the link off this list; the pop is a safety net for
    // a link whose flags say it is not listed here.
    while (!m_links.empty()) {
        CLink* link = m_links.back();
        link->Delete();
        // Delete may have ended the link's life, so the pointer is compared and not followed.
        // Without the pop, a link that stayed listed would keep the loop running forever.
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

// A square of 2 by 2 units centred on the pin: a pin at (10, 5) gives left 9, top 4, reaching to
// 11 and 6.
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
    // Read before m_type is replaced. Setting the same type twice therefore makes the previous
    // type equal to the current one.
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

namespace {

int OrderAt(const CLink* link, bool input)
{
    return input ? link->GetTargetOrder() : link->GetSourceOrder();
}

} // namespace

int CConnectorBase::GetLinkOrder(const CLink* link)
{
    return OrderAt(link, IsInput());
}

void CConnectorBase::SetLinkOrder(CLink* link, int order)
{
    if (IsInput())
        link->SetTargetOrder(order);
    else
        link->SetSourceOrder(order);
}

// The stored order index is just a hint, checked against the list before use. While it is out of
// date, as it may be during a load, the linear search still finds the link.
int CConnectorBase::FindLink(const CLink* link)
{
    const int hint = GetLinkOrder(link);
    if (hint >= 0 && hint < GetLinkCount() && m_links[hint] == link)
        return hint;
    const auto found = std::find(m_links.begin(), m_links.end(), link);
    return found == m_links.end() ? -1 : static_cast<int>(found - m_links.begin());
}

void CConnectorBase::RenumberLinks(int first)
{
    const bool input = IsInput();
    for (int l = std::max(first, 0); l < GetLinkCount(); ++l) {
        if (input)
            m_links[l]->SetTargetOrder(l);
        else
            m_links[l]->SetSourceOrder(l);
    }
}

// The sorting branch needs a list already in ascending order and leaves the stored indexes as they
// are, so they can differ from positions until RenumberLinks runs. Example: orders 0, 2, 2, 5 and
// a new 2. The last is 5, so the search runs: middle 2 holds 2, low becomes 3; middle 3 holds 5,
// high becomes 3; the link goes in at 3, after its equals.
int CConnectorBase::AppendLink(CLink* link, bool renumber, bool sort)
{
    if (renumber) {
        m_links.push_back(link);
        RenumberLinks(0);
    } else if (sort) {
        // Loaded links keep the list in stored order; the new one goes where
        // a stable sort would put it, after every link whose order index is
        // not above its own. The files this library writes list a
        // connector's links in its order (always where it holds more than
        // 256), so that is nearly always the end.
        const bool input = IsInput();
        const int order = OrderAt(link, input);
        std::size_t low = 0;
        std::size_t high = m_links.size();
        if (high > 0 && OrderAt(m_links.back(), input) <= order)
            low = high;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (OrderAt(m_links[middle], input) <= order)
                low = middle + 1;
            else
                high = middle;
        }
        m_links.insert(m_links.begin() + static_cast<std::ptrdiff_t>(low), link);
    } else {
        m_links.push_back(link);
        SetLinkOrder(link, GetLinkCount() - 1);
    }
    return GetLinkCount() - 1;
}

// Links with equal indexes keep their present sequence. The indexes themselves are not rewritten,
// so gaps and duplicates remain until the list is renumbered.
void CConnectorBase::SortLinksByOrder()
{
    const bool input = IsInput();
    std::stable_sort(m_links.begin(), m_links.end(),
                     [input](const CLink* a, const CLink* b) { return OrderAt(a, input) < OrderAt(b, input); });
}

// The removed link keeps its own order index, which is what lets ListLinkAtOrder put it back.
// Taking B from A B C D moves C to 1 and D to 2, while B still holds 1.
bool CConnectorBase::UnlistLink(CLink* link)
{
    const int at = FindLink(link);
    if (at < 0)
        return false;
    m_links.erase(m_links.begin() + at);
    RenumberLinks(at);
    return true;
}

int CConnectorBase::ListLinkAtOrder(CLink* link)
{
    if (FindLink(link) < 0) {
        // The clamp keeps the insertion point valid: a negative index goes to the front, one past
        // the end appends. Links from there on move up by one, hence the renumbering from that
        // position.
        const int at = std::clamp(GetLinkOrder(link), 0, GetLinkCount());
        m_links.insert(m_links.begin() + at, link);
        RenumberLinks(at);
    }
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
    // The cast matches what a printf-style format expects for %g. One third shows as 0.333333, or
    // as 0.33333334 with exact floats.
    text.Format(GetModelPreferences().displayExactFloats ? "%.8g" : "%g", static_cast<double>(value));
    return text;
}

// One new trigger id serves the whole read. Types without a case give an empty text. A plain
// string is returned at full length; the character limit applies to the elements of a string
// array.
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

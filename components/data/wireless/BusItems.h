#pragma once

// What the bus group and the bus end share: the item-name list read from
// their names input, the upkeep of the connector list that follows it (one
// item connector per name, unlinked surplus connectors parked in a reserve
// that is reused first, linked ones never taken off), the labels of their
// item pins fitted into the body, and the body itself.

#include "model/ConnectorBase.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// A component record keeps the item count in one byte.
inline constexpr std::size_t kMaxBusItems = 255;
// The label of a surplus connector that still has links, and its drawn form.
inline constexpr const char* kNotApplicableLabel = "*not applicable";
inline constexpr const char* kNotApplicableShort = "*n/a";

// The names of a list text: split at commas and line breaks (a comma
// followed by CR LF separates once), each trimmed, empty names kept; an
// empty text gives none. Only the first kMaxBusItems names are kept.
StringArray ParseBusItemNames(const CString& text);

// The grid row of item connector position (its index in its list).
inline short BusItemRow(int position)
{
    return static_cast<short>(position * 2 + 3);
}

// The text that fits into available grid units as measured: the whole text,
// else its longest prefix followed by "...", else nothing.
CString FitBusLabel(const CString& text, float available, const std::function<float(const CString&)>& measure);

// One side's item connectors: list[first ..] are the items; reserve holds
// the parked ones, front first.
template <class C>
class CBusItemPins {
public:
    CBusItemPins(CInst& owner, std::vector<std::unique_ptr<C>>& list, std::vector<std::unique_ptr<C>>& reserve,
                 std::size_t first, short column)
        : m_owner(owner), m_list(list), m_reserve(reserve), m_first(first), m_column(column)
    {}

    std::size_t ItemCount() const { return m_list.size() - m_first; }

    // Brings back parked connectors that still have links (up to the last
    // of them, each typed by linkedType, Template for 0), then grows the
    // items to count, parked connectors first.
    void Sync(std::size_t count, const std::function<int(C&)>& linkedType)
    {
        std::size_t lastLinked = m_reserve.size();
        for (std::size_t p = 0; p < m_reserve.size(); ++p)
            if (m_reserve[p]->HasLinks())
                lastLinked = p;
        if (lastLinked < m_reserve.size())
            for (std::size_t p = 0; p <= lastLinked; ++p) {
                C& back = Unpark();
                const int type = linkedType(back);
                back.SetType(type != 0 ? type : static_cast<int>(ctTemplate));
            }
        while (ItemCount() < count && !m_reserve.empty())
            Unpark().SetType(ctTemplate);
        while (ItemCount() < count) {
            const int position = static_cast<int>(m_list.size());
            auto connector = std::make_unique<C>(&m_owner, position, m_column, BusItemRow(position));
            connector->SetType(ctTemplate);
            m_list.push_back(std::move(connector));
        }
    }

    // Parks unlinked items from the end while there are more than count.
    void Trim(std::size_t count)
    {
        while (ItemCount() > count && !m_list.back()->HasLinks()) {
            m_reserve.insert(m_reserve.begin(), std::move(m_list.back()));
            m_list.pop_back();
        }
    }

    // Every item connector, parked ones too, at x = column.
    void MoveTo(short column)
    {
        m_column = column;
        for (std::size_t p = m_first; p < m_list.size(); ++p)
            m_list[p]->SetOffset(column, BusItemRow(static_cast<int>(p)));
        for (auto& parked : m_reserve)
            parked->SetOffset(column, parked->GetYOffset());
    }

private:
    C& Unpark()
    {
        std::unique_ptr<C> connector = std::move(m_reserve.front());
        m_reserve.erase(m_reserve.begin());
        const int position = static_cast<int>(m_list.size());
        connector->SetIndex(position);
        connector->SetOffset(m_column, BusItemRow(position));
        m_list.push_back(std::move(connector));
        return *m_list.back();
    }

    CInst& m_owner;
    std::vector<std::unique_ptr<C>>& m_list;
    std::vector<std::unique_ptr<C>>& m_reserve;
    std::size_t m_first;
    short m_column;
};

// With an engine whose rebuilds are not suspended: rebuilds its sound
// processes under EngineMutex, so that the stream code follows new items.
void RebuildSoundAfterBusChange(CInst& component);

// The body of a bus component: the background over its rows with the
// symbol's title, the item labels (inputs from index first on the left
// edge, or outputs on the right edge at width), its connectors and its label.
void DrawBusBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, float width,
                 const StringArray& names, bool itemsAreInputs, int first);
// (x - 1, y, width + 2, 2 x rows + 1) grid units, scaled with the position.
RectF BusBodyRect(CInst& component, float zoom, float width, int minimumRows);

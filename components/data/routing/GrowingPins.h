#pragma once

// The growing connector list of the selector, the multiplexer and the
// modulation matrix: one side's connectors (inputs or outputs), of which
// the last is an unlinked spare, and a reserve of connectors taken off the
// end, kept for reuse so that a link coming back finds its connector at its
// old index. Connectors made here sit at the side's column, row
// 2 x index + 3, and are owned by the list or the reserve.

#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "platform/Archive.h"

#include <memory>
#include <vector>

// A link record or a saved count can name any index; beyond this many a
// list grows no further.
inline constexpr int kMostGrowingPins = 4096;

// The columns of the inputs and the outputs.
inline constexpr short kGrowingInputColumn = 0;
inline constexpr short kGrowingOutputColumn = 6;

inline short GrowingPinRow(int index)
{
    return static_cast<short>(3 + 2 * index);
}

template <class C>
class TGrowingPins {
public:
    using List = std::vector<std::unique_ptr<C>>;

    TGrowingPins(CInst& owner, List& list, List& reserve, short column)
        : m_owner(owner), m_list(list), m_reserve(reserve), m_column(column)
    {}

    int Count() const { return static_cast<int>(m_list.size()); }
    bool LastHasLinks() const { return !m_list.empty() && m_list.back()->HasLinks(); }

    // A new connector of the type at the end; false at the size limit.
    bool AppendNew(int type)
    {
        if (Count() >= kMostGrowingPins)
            return false;
        const int index = Count();
        auto connector = std::make_unique<C>(&m_owner, index, m_column, GrowingPinRow(index));
        connector->SetType(type);
        m_list.push_back(std::move(connector));
        return true;
    }

    // Every reserved connector back at the end, the most recently parked
    // (the reserve's last) first, each with the type and its new index.
    void RestoreAll(int type)
    {
        while (!m_reserve.empty()) {
            std::unique_ptr<C> connector = std::move(m_reserve.back());
            m_reserve.pop_back();
            Place(std::move(connector), type);
        }
    }

    // The selector's and the multiplexer's growth after a link change:
    // every parked connector back (true), or else a new spare behind a
    // linked last connector, which takes the type.
    bool Grow(int type)
    {
        if (!m_reserve.empty()) {
            RestoreAll(type);
            return true;
        }
        if (LastHasLinks()) {
            m_list.back()->SetType(type);
            AppendNew(ctTemplate);
        }
        return false;
    }

    // Their growth before a link is attached at index: new spares, or the
    // parked connectors back, until index lies before the spare. Null for
    // an index beyond the size limit.
    C* ForLink(short index, int type)
    {
        if (index < 0 || index >= kMostGrowingPins)
            return nullptr;
        while (index >= Count() - 1) {
            if (!m_reserve.empty()) {
                RestoreAll(type);
                continue;
            }
            m_list.back()->SetType(type);
            if (!AppendNew(ctTemplate))
                return nullptr;
        }
        return m_list[static_cast<std::size_t>(index)].get();
    }

    // The reserve's first connector back at the end (reserves that keep
    // their lowest former position first).
    void RestoreFirst(int type)
    {
        std::unique_ptr<C> connector = std::move(m_reserve.front());
        m_reserve.erase(m_reserve.begin());
        Place(std::move(connector), type);
    }

    // While more than `least` connectors remain and neither the last nor
    // the one before it has a link, the last is parked: at the reserve's
    // end, or at its front. The last connector left becomes Template.
    void Trim(int least, bool parkAtFront)
    {
        while (Count() > least && Count() >= 2 && !m_list.back()->HasLinks()
               && !m_list[m_list.size() - 2]->HasLinks()) {
            if (parkAtFront)
                m_reserve.insert(m_reserve.begin(), std::move(m_list.back()));
            else
                m_reserve.push_back(std::move(m_list.back()));
            m_list.pop_back();
        }
        if (!m_list.empty())
            m_list.back()->SetType(ctTemplate);
    }

private:
    void Place(std::unique_ptr<C> connector, int type)
    {
        connector->SetIndex(Count());
        connector->SetType(type);
        m_list.push_back(std::move(connector));
    }

    CInst& m_owner;
    List& m_list;
    List& m_reserve;
    short m_column;
};

// Connector types whose choice is made in the compiled stream code.
bool IsStreamConnectorType(int type);
// Output 0's type and the requested type both float streams or both
// boolean streams.
bool IsSameStreamFamily(int current, int requested);
// The saved connector type, Template for an id no connector type has.
int ReadConnectorType(CArchive& ar);
// A saved count of connectors: at least 0 and below the size limit.
int ReadConnectorCount(CArchive& ar);

// A straight line between two pins (grid offsets from the position) in
// the colour of output 0's type, 0.4 wide, scaled by the zoom.
void DrawPinToPinLine(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, const PointF& from,
                      const PointF& to);
// Draws the component again when its module is the one shown.
void RedrawIfShown(CInst& component);
// The component's engine is between BeginChange and EndChange.
bool IsEngineChanging(CInst& component);

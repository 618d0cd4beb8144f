// CModuleContents::Draw: a module's components and links.

#include "model/RunMode.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

bool Listed(const InstList& list, const CInst* component)
{
    return std::find(list.begin(), list.end(), component) != list.end();
}

CInst* OwnerOfSource(const CLink* link)
{
    return link->GetSource() ? link->GetSource()->GetOwner() : nullptr;
}

CInst* OwnerOfTarget(const CLink* link)
{
    return link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr;
}

// What decides the pixels of a link's wire drawn in place (not dragged) at
// a given zoom, but for its order ticks: two links of one key draw the same
// line and arrowhead over the same pixels, in the same colour.
struct WireKey {
    CPoint start, end;
    BYTE flags = 0;
    DWORD colour = 0;
    friend bool operator==(const WireKey&, const WireKey&) = default;
};

struct WireKeyHash {
    std::size_t operator()(const WireKey& k) const
    {
        std::size_t h = 2166136261u;
        for (const long v : {static_cast<long>(k.start.x), static_cast<long>(k.start.y), static_cast<long>(k.end.x),
                             static_cast<long>(k.end.y), static_cast<long>(k.flags), static_cast<long>(k.colour)})
            h = (h ^ static_cast<std::size_t>(v)) * 16777619u;
        return h;
    }
};

// The links whose wires another link of the list draws over pixel for
// pixel: one drawn later with the same key and no fewer order ticks at
// either end, whose ticks are the same ticks and more. Only the links into
// an input with more than one link are compared (a wire's ticks count the
// links before it there, and a fan-in is where wires lie on each other);
// links with points of their own are always drawn.
template <typename Wanted>
std::vector<bool> CoveredWires(const std::vector<CLink*>& links, const Wanted& wanted)
{
    std::vector<bool> covered(links.size(), false);
    struct Ticks {
        int start, end;
    };
    // The keys' undominated tick counts seen so far, a few per key.
    constexpr std::size_t kKeptPerKey = 4;
    std::unordered_map<WireKey, std::vector<Ticks>, WireKeyHash> drawn;
    for (std::size_t i = links.size(); i-- > 0;) {
        CLink* link = links[i];
        if (!link || !link->GetSource() || !link->GetTarget() || link->GetPoints() || !wanted(link)
            || link->GetTarget()->GetLinkCount() < 2)
            continue;
        const WireKey key{link->GetSource()->GetPos(), link->GetTarget()->GetPos(),
                          static_cast<BYTE>(link->GetFlags() & (CLink::kLimitFlags | CLink::lfStraight)),
                          link->GetSource()->GetColour(0.0f)};
        const Ticks ticks{std::max(link->GetSource()->FindLink(link), 0),
                          std::max(link->GetTarget()->FindLink(link), 0)};
        std::vector<Ticks>& seen = drawn[key];
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const Ticks& t) { return t.start >= ticks.start && t.end >= ticks.end; })) {
            covered[i] = true;
        } else if (seen.size() < kKeptPerKey) {
            seen.push_back(ticks);
        }
    }
    return covered;
}

} // namespace

void CModuleContents::Draw(Gdiplus::Graphics& g, float zoom, const InstList& include, const InstList& exclude,
                           bool linkFilter, int drawValue, bool panelsAsConnectors, bool linksOnTop, bool noLinks)
{
    if (IsPluginOrExportRunMode()) {
        // Only modules, with their panels.
        if (!include.empty()) {
            for (CInst* component : include)
                if (component && component->IsCustom())
                    component->Draw(g, zoom, drawValue);
            return;
        }
        for (const auto& component : m_components)
            if (component && component->IsCustom())
                component->Draw(g, zoom, drawValue);
        return;
    }

    InstList drawn;
    if (!include.empty()) {
        drawn = include;
    } else {
        for (const auto& component : m_components)
            if (component && !Listed(exclude, component.get()))
                drawn.push_back(component.get());
    }
    const auto drawComponents = [&] {
        for (CInst* component : drawn) {
            if (!component)
                continue;
            if (panelsAsConnectors && component->IsCustom() && static_cast<CInstCustom*>(component)->HasTitleFrame())
                component->DrawConnectors(g, zoom);
            else
                component->Draw(g, zoom, drawValue);
        }
    };
    const auto wanted = [&](const CLink* link) {
        if (!linkFilter || (include.empty() && exclude.empty()))
            return true;
        if (!include.empty())
            return Listed(include, OwnerOfSource(link)) || Listed(include, OwnerOfTarget(link));
        return !Listed(exclude, OwnerOfSource(link)) && !Listed(exclude, OwnerOfTarget(link));
    };
    if (linksOnTop)
        drawComponents();
    if (!noLinks) {
        const std::vector<bool> covered = CoveredWires(m_links, wanted);
        for (std::size_t i = 0; i < m_links.size(); ++i)
            if (m_links[i] && !covered[i] && wanted(m_links[i]))
                m_links[i]->DrawWire(g, zoom, false, 0, 0, 0);
    }
    if (!linksOnTop)
        drawComponents();
}

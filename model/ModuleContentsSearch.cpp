// Searches and counts over a module's inside. Rectangles are taken at zoom
// 1, in grid units.

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>

namespace {

float Right(const RectF& r)
{
    return r.X + r.Width;
}

float Bottom(const RectF& r)
{
    return r.Y + r.Height;
}

bool OverlapVertically(const RectF& a, const RectF& b)
{
    return a.Y <= Bottom(b) && b.Y <= Bottom(a); // touching counts
}

// Nearest first: by x (descending for left neighbours), ties from the top.
void InsertNeighbour(InstList& output, CInst* neighbour, bool left)
{
    // Left edges decide the order, not the distance that CollectNeighbours filters by. Among left
    // neighbours a box from 50 to 70 therefore comes before one from 0 to 90. Boxes with the same
    // corner keep the order in which they were inserted.
    const RectF n = neighbour->GetRect(1.0f);
    const auto before = std::find_if(output.begin(), output.end(), [&](CInst* entry) {
        const RectF e = entry->GetRect(1.0f);
        const bool nearer = left ? n.X > e.X : n.X < e.X;
        return nearer || (n.X == e.X && n.Y < e.Y);
    });
    output.insert(before, neighbour);
}

} // namespace

bool CModuleContents::CollectLeftNeighbours(CInst* component, InstList& output, int gap)
{
    return CollectNeighbours(component, output, gap, true);
}

bool CModuleContents::CollectRightNeighbours(CInst* component, InstList& output, int gap)
{
    return CollectNeighbours(component, output, gap, false);
}

// A neighbour lies wholly on that side, overlaps vertically and is nearer
// than gap grid units.
bool CModuleContents::CollectNeighbours(CInst* component, InstList& output, int gap, bool left)
{
    if (!component)
        return false;
    const RectF r = component->GetRect(1.0f);
    for (const std::unique_ptr<CInst>& slot : m_components) {
        CInst* s = slot.get();
        if (!s || s == component)
            continue;
        const RectF o = s->GetRect(1.0f);
        // The distance runs between facing edges and is negative when the boxes overlap sideways.
        // For a right neighbour of a box from 100 to 120 with gap 10, a box starting at 120 or 125
        // counts (distance 0 or 5), but one starting at 130 does not. A gap of 0 finds nothing.
        const float distance = left ? r.X - Right(o) : o.X - Right(r);
        if (distance >= 0.0f && OverlapVertically(r, o) && static_cast<float>(gap) > distance)
            InsertNeighbour(output, s, left);
    }
    // Entries the caller left in output take part in the sorting and also make the result true, so
    // pass an empty list to learn about this component alone.
    return !output.empty();
}

void CModuleContents::CollectTabOrder(InstList& output, bool editOnly)
{
    InstList byX;
    for (const std::unique_ptr<CInst>& slot : m_components) {
        CInst* c = slot.get();
        if (!c || (editOnly && !c->IsEditBase()))
            continue;
        const float x = c->GetRect(1.0f).X;
        // The strict comparison places a component after those with the same x, so ties stay in
        // slot order.
        const auto before = std::find_if(byX.begin(), byX.end(), [&](CInst* e) { return e->GetRect(1.0f).X > x; });
        byX.insert(before, c);
    }
    // Columns of boxes that overlap by more than 3/8 of their summed widths
    // are visited top to bottom.
    for (CInst* r : byX) {
        const RectF a = r->GetRect(1.0f);
        // The component goes before the first one already placed that shares its column and lies
        // lower; without such a one it is appended, which keeps the left to right order of byX.
        const auto before = std::find_if(output.begin(), output.end(), [&](CInst* c) {
            const RectF b = c->GetRect(1.0f);
            if (!(Right(a) > b.X && Right(b) > a.X))
                return false;
            // Two boxes 40 wide need an overlap of more than 30. Starting at 0 and 8 they share 32
            // and form a column; starting at 0 and 10 they share exactly 30 and do not.
            const float overlap = std::min(Right(a), Right(b)) - std::max(a.X, b.X);
            return overlap > 0.375f * (a.Width + b.Width) && b.Y > a.Y;
        });
        output.insert(before, r);
    }
}

CInst* CModuleContents::FindNext(CInst* current, bool editOnly)
{
    return FindInTabOrder(current, editOnly, 1);
}

CInst* CModuleContents::FindPrevious(CInst* current, bool editOnly)
{
    return FindInTabOrder(current, editOnly, -1);
}

CInst* CModuleContents::FindInTabOrder(CInst* current, bool editOnly, int step)
{
    InstList order;
    CollectTabOrder(order, editOnly);
    if (order.empty())
        return nullptr;
    // Without a current component both directions start at the front, FindPrevious included.
    if (!current)
        return order.front();
    const auto found = std::find(order.begin(), order.end(), current);
    // This also happens when editOnly filters the current component out of the order.
    if (found == order.end())
        return nullptr;
    // Wraps round at both ends.
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    // Adding count keeps the left operand of % from going negative. With five entries, a step back
    // from 0 gives (0 - 1 + 5) % 5 = 4, and a step on from 4 gives 10 % 5 = 0. A single entry
    // leads back to itself.
    const std::ptrdiff_t at = ((found - order.begin()) + step + count) % count;
    return order[static_cast<std::size_t>(at)];
}

void CModuleContents::CollectByType(InstList& list, int typeId)
{
    for (const std::unique_ptr<CInst>& slot : m_components) {
        CInst* c = slot.get();
        if (!c)
            continue;
        // A component without a symbol counts as type 0, so a search for 0 lists those too.
        const int type = c->GetSymbol() ? c->GetSymbol()->GetTypeId() : 0;
        if (type == typeId)
            list.push_back(c);
        else if (c->IsCustom())
            static_cast<CInstCustom*>(c)->GetContents().CollectByType(list, typeId);
    }
}

PointF CModuleContents::GetExtent()
{
    // Starting from the origin means an empty module yields (0, 0) and boxes at negative positions
    // cannot pull the extent below it. X and Y may come from different boxes.
    PointF extent(0.0f, 0.0f);
    for (const std::unique_ptr<CInst>& slot : m_components) {
        if (!slot)
            continue;
        const RectF r = slot->GetRect(1.0f);
        extent.X = std::max(extent.X, Right(r));
        extent.Y = std::max(extent.Y, Bottom(r));
    }
    return extent;
}

void CModuleContents::CountStatistics(CStatistics& record, bool modules, bool others, bool links, bool synced)
{
    ++record.contentsVisited;
    record.mostContentsVisited = std::max(record.mostContentsVisited, record.contentsVisited);
    const bool inProperty = record.propertyDepth > 0;
    for (const std::unique_ptr<CInst>& slot : m_components) {
        CInst* c = slot.get();
        if (!c)
            continue;
        if (c->IsCustom()) {
            auto* module = static_cast<CInstCustom*>(c);
            if (synced && module->HasSyncedCopies())
                ++record.syncedModules;
            if (modules)
                ++(inProperty ? record.propertyModules : record.modules);
            // The descent does not depend on the flags, so a count of links alone still reaches
            // nested modules.
            module->GetContents().CountStatistics(record, modules, others, links, synced);
        } else if (others) {
            ++(inProperty ? record.propertyOthers : record.others);
        }
        // Property panels are counted inside once components can open them.
    }
    // m_linkCount is used because the size of m_links would include the null slots of removed
    // links.
    if (links)
        (inProperty ? record.propertyLinks : record.links) += m_linkCount;
}

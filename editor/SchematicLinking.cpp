// The link rule and the links the editor proposes on its own: "Link
// Selected" chains the selection from left to right, and components dropped
// or moved next to others get a link to a neighbour whose connector lies
// level with theirs.

#include "editor/SchematicModifier.h"

#include "engine/Preferences.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsStreamType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream);
}
bool IsMonoStream(int type)
{
    return IsConnectorTypeOfClass(type, ctcMonoStream);
}
bool IsPolyStream(int type)
{
    return IsConnectorTypeOfClass(type, ctcPolyStream);
}
bool IsGenericStream(int type)
{
    return IsConnectorTypeOfClass(type, ctcGenericStream);
}
bool IsTemplate(int type)
{
    return type == ctTemplate;
}
bool IsBasicValue(int type)
{
    return type == ctString || type == ctFloat || type == ctInt || type == ctTrigger || type == ctBoolean;
}
bool IsNumberOrValue(int type)
{
    return type == ctFloat || type == ctInt || type == ctBoolean || type == ctValue;
}
bool IsStringSource(int type)
{
    return type == ctPreset || type == ctMidi || type == ctPoly || type == ctFloatArray || type == ctStringArray
           || type == ctIntArray;
}
bool IsString(int type)
{
    return type == ctString;
}
bool IsArray(int type)
{
    return type == ctFloatArray || type == ctStringArray || type == ctIntArray;
}
bool IsBooleanFloatOrInt(int type)
{
    return type == ctBoolean || type == ctFloat || type == ctInt;
}
bool IsStringTarget(int type)
{
    return type == ctArea || type == ctPen || type == ctColour || type == ctFont || type == ctStringFormat
           || type == ctFloatArray || type == ctIntArray || type == ctStringArray;
}
bool IsTrigger(int type)
{
    return type == ctTrigger;
}
bool IsNoStreamNorMemory(int type)
{
    return !IsStreamType(type) && !IsConnectorTypeOfClass(type, ctcMemory);
}
bool IsMemoryBlock(int type)
{
    return type == ctMem || type == ctMemMono || type == ctMemStereo;
}
bool IsMemoryBlockOrTrigger(int type)
{
    return IsMemoryBlock(type) || type == ctTrigger;
}
bool AnyType(int /*type*/)
{
    return true;
}

// The pairs of source (output) and target (input) types that may be linked
// beside equal types, one row per rule; a pair is compatible when any row
// holds it.
struct LinkTypeRule {
    bool (*source)(int);
    bool (*target)(int);
};
constexpr LinkTypeRule kLinkTypeRules[] = {
    {AnyType, IsTemplate},                   // anything into a Template input
    {IsTemplate, AnyType},                   // a Template output into anything
    {IsBasicValue, IsBasicValue},            // String, Float, Int, Trigger and Boolean among themselves
    {IsNumberOrValue, IsStreamType},         // a number into any stream
    {IsGenericStream, IsPolyStream},         // the stream kinds: a generic stream goes anywhere,
    {IsGenericStream, IsMonoStream},         // mono stays mono, poly stays poly
    {IsGenericStream, IsGenericStream},      //
    {IsPolyStream, IsPolyStream},            //
    {IsPolyStream, IsGenericStream},         //
    {IsMonoStream, IsMonoStream},            //
    {IsMonoStream, IsGenericStream},         //
    {IsStringSource, IsString},              // presets, MIDI, poly and arrays as text
    {IsArray, IsBooleanFloatOrInt},          // an array as its first value
    {IsString, IsStringTarget},              // drawing settings and arrays parsed from text
    {IsTrigger, IsNoStreamNorMemory},        // a trigger into anything but streams and memory
    {IsNoStreamNorMemory, IsTrigger},        // and from it
    {IsMemoryBlock, IsMemoryBlockOrTrigger}, // memory blocks among themselves, or as a trigger
};

// A Template end takes the other end's type only when its list of allowed
// types is empty or holds that type.
bool TemplateAllows(const std::vector<int>& allowed, int type)
{
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), type) != allowed.end();
}

bool UsesSource(const std::vector<LinkProposal>& proposals, const CModuleRef& component, int pin)
{
    return std::any_of(proposals.begin(), proposals.end(),
                       [&](const LinkProposal& p) { return p.first == component && p.firstPin == pin; });
}

bool UsesTarget(const std::vector<LinkProposal>& proposals, const CModuleRef& component, int pin)
{
    return std::any_of(proposals.begin(), proposals.end(),
                       [&](const LinkProposal& p) { return p.second == component && p.secondPin == pin; });
}

float RightEdge(const RectF& r)
{
    return r.X + r.Width;
}

} // namespace

// ---- The link rule -------------------------------------------------------------------------

bool CSchematicModifier::TypesMayLink(int s, int t)
{
    if (s == t)
        return true;
    return std::any_of(std::begin(kLinkTypeRules), std::end(kLinkTypeRules),
                       [&](const LinkTypeRule& rule) { return rule.source(s) && rule.target(t); });
}

bool CSchematicModifier::CanLink(const CModuleRef& source, int i, const CModuleRef& target, int j) const
{
    // A link needs both ends, whatever keys are held.
    if (!source.IsOutputIndex(i) || !target.IsInputIndex(j))
        return false;
    if (GetKeyState(VK_SHIFT) < 0)
        return true;
    const int s = source.GetOutputType(i);
    const int t = target.GetInputType(j);
    if (!TypesMayLink(s, t))
        return false;
    if (IsTemplate(s) && !IsTemplate(t) && !TemplateAllows(source.GetAllowedTypes(i), t))
        return false;
    if (IsTemplate(t) && !IsTemplate(s) && !TemplateAllows(target.GetAllowedTypes(j), s))
        return false;
    return !CModuleRef::LinkJoinsMixedPolyEndPoints(source, i, target, j);
}

bool CSchematicModifier::CanLinkPoints(const PointF& p1, const PointF& p2, bool allowDuplicate) const
{
    CModuleRef source, target;
    int a = -1, b = -1;
    HitTestConnector(p1, source, a);
    HitTestConnector(p2, target, b);
    if (a < 0 || b < 0)
        return false;
    if (!allowDuplicate && target.FindInputLink(b, source, a))
        return false;
    return CanLink(source, a, target, b);
}

// ---- Proposals -----------------------------------------------------------------------------

bool CSchematicModifier::ProposeLink(const CModuleRef& a, const CModuleRef& b,
                                     const std::vector<LinkProposal>& existing, LinkProposal& proposal)
{
    const int outputs = a.GetOutputCount(), inputs = b.GetInputCount();
    if (outputs == 0 || inputs == 0)
        return false;
    const int firstOutput = a.GetInputCount();
    for (int c = firstOutput; c < firstOutput + outputs; ++c) {
        if (a.GetConnectorType(c) == ctInvisible || (outputs > 1 && UsesSource(existing, a, c)) || a.HasLinks(c))
            continue;
        // Only the first free output is paired.
        for (int k = 0; k < inputs; ++k) {
            if (b.GetConnectorType(k) == ctInvisible || (inputs > 1 && UsesTarget(existing, b, k))
                || b.InputHasLinks(k))
                continue;
            proposal = LinkProposal(a, c, b, k);
            return true;
        }
        return false;
    }
    return false;
}

std::vector<LinkProposal> CSchematicModifier::ProposeLinksForSelection() const
{
    std::vector<CModuleRef> sorted = m_selection;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CModuleRef& x, const CModuleRef& y) { return x.IsBefore(y); });
    std::vector<LinkProposal> proposals;
    for (std::size_t n = 0; n < sorted.size(); ++n) {
        const RectF a = sorted[n].GetGridRect();
        bool columnSet = false;
        float column = 0.0f;
        for (std::size_t m = n + 1; m < sorted.size(); ++m) {
            const RectF b = sorted[m].GetGridRect();
            LinkProposal proposal;
            if (!columnSet) {
                // Components overlapping A's column are passed over.
                if (!(RightEdge(a) < b.X))
                    continue;
                columnSet = true;
                column = b.X;
            } else {
                if (b.X != column)
                    break;
                // A component stacked under A in its own column links to B itself.
                const RectF next = sorted[n + 1].GetGridRect();
                if (next.X < RightEdge(a) && RightEdge(next) < b.X)
                    break;
            }
            if (ProposeLink(sorted[n], sorted[m], proposals, proposal))
                proposals.push_back(proposal);
        }
    }
    return proposals;
}

std::vector<LinkProposal> CSchematicModifier::ProposeNeighbourLinks(std::vector<CModuleRef> components) const
{
    std::vector<LinkProposal> proposals;
    for (const CModuleRef& component : components)
        for (const LinkProposal& p : ProposeLeftLink(component))
            proposals.push_back(p);
    for (const CModuleRef& component : components)
        for (const LinkProposal& p : ProposeRightLink(component))
            proposals.push_back(p);
    return proposals;
}

std::vector<LinkProposal> CSchematicModifier::ProposeLeftLink(const CModuleRef& component) const
{
    return ProposeLevelLink(component, true);
}

std::vector<LinkProposal> CSchematicModifier::ProposeRightLink(const CModuleRef& component) const
{
    return ProposeLevelLink(component, false);
}

std::vector<LinkProposal> CSchematicModifier::ProposeLevelLink(const CModuleRef& component, bool left) const
{
    CInstCustom* shown = GetShownModule();
    if (!shown || (left ? component.GetInputCount() : component.GetOutputCount()) == 0)
        return {};
    InstList neighbours;
    const int proximity = CPreferences::Get().m_autoLinkProximity;
    if (left)
        shown->GetContents().CollectLeftNeighbours(component.GetComponent(), neighbours, proximity);
    else
        shown->GetContents().CollectRightNeighbours(component.GetComponent(), neighbours, proximity);
    const float z = GetZoom();
    // The component's own connectors first, each against the neighbour's in order.
    const auto connectors = [](const CModuleRef& c, bool inputs) {
        return inputs ? std::pair(0, c.GetInputCount()) : std::pair(c.GetInputCount(), c.GetConnectorCount());
    };
    for (CInst* found : neighbours) {
        const CModuleRef neighbour(found);
        const CModuleRef& source = left ? neighbour : component;
        const CModuleRef& target = left ? component : neighbour;
        const auto [ownFirst, ownEnd] = connectors(component, left);
        const auto [otherFirst, otherEnd] = connectors(neighbour, !left);
        for (int own = ownFirst; own < ownEnd; ++own)
            for (int other = otherFirst; other < otherEnd; ++other) {
                const int i = left ? other : own, k = left ? own : other;
                if (source.GetConnectorViewRect(i, z).Y == target.GetConnectorViewRect(k, z).Y
                    && !target.FindInputLink(k, source, i) && CanLink(source, i, target, k))
                    return {LinkProposal(source, i, target, k)};
            }
    }
    return {};
}

// Grouping components into a new module: copies of them and of their links
// go inside, and each link that crossed the group's edge is routed through
// a new port of the module.

#include "editor/SchematicModifier.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Where the group's top-left corner goes inside the new module (grid units).
constexpr float kGroupLeft = 20.0f;
constexpr float kGroupTop = 3.0f;
// The port columns: this far left of the group, and right of it.
constexpr float kInputColumnGap = 16.0f;
constexpr float kOutputColumnGap = 10.0f;
constexpr float kRightmostOutputColumn = 1000.0f;
// Ports stand this many grid units apart, one row per port.
constexpr float kPortRowStep = 4.0f;

} // namespace

CModuleRef CSchematicModifier::MakeModule(const std::vector<CModuleRef>& components)
{
    if (components.empty())
        return CModuleRef();
    CInstCustom* outer = components.front().GetParent().GetModule();
    if (!outer)
        return CModuleRef();
    const float z = GetZoom();
    const RectF bounds = GetBounds(components, false, false);
    // Kept inside the schematic area, as any component made at a point.
    const float x = std::max(bounds.X + bounds.Width * 0.5f - 4 * z, z);
    const float y = std::max(bounds.Y, 0.0f);
    const CModuleRef module(outer->CreateComponentAt(x, y, CInstCustom::kTypeId, z));
    CInstCustom* inner = module.GetModule();
    if (!inner)
        return CModuleRef();
    outer->SortPorts();

    const std::vector<CModuleRef> copies = CModuleRef::DuplicateSet(components, module);
    OffsetComponents(copies, kGroupLeft * z - bounds.X, kGroupTop * z - bounds.Y);
    const RectF moved = GetBounds(copies, false, false);
    const float inX = std::max(z, moved.X - kInputColumnGap * z);
    const float outX = std::min(kRightmostOutputColumn * z, moved.X + moved.Width + kOutputColumnGap * z);
    const float firstRow = std::trunc(kPortRowStep * z);
    const auto rowY = [&](int row) { return kPortRowStep * static_cast<float>(row) * z + firstRow; };

    // One port per outside output that feeds the group and per outside
    // input that the group feeds.
    std::map<CConnectorOut*, CModuleRef> inputPorts;
    std::map<CConnectorIn*, CModuleRef> outputPorts;
    for (CLink* link : CModuleRef::CollectBoundaryLinks(components, true)) {
        CConnectorOut* source = link->GetSource();
        CConnectorIn* target = link->GetTarget();
        if (!source || !target)
            continue;
        const int from = IndexOfHandle(components, source->GetOwner());
        const int to = IndexOfHandle(components, target->GetOwner());
        if (from < 0 && to >= 0) {
            CModuleRef& port = inputPorts[source];
            if (port.IsEmpty()) {
                port = CModuleRef(inner->CreateComponentAt(inX, rowY(inner->GetInputCount()), 138, z));
                CConnectorIn* moduleInput = inner->GetInputForPort(port.GetComponent());
                if (!moduleInput)
                    continue;
                inner->SortPorts();
                CModuleRef(source->GetOwner()).CreateLink(link->GetOutputPinNumber(), module, moduleInput->GetIndex());
            }
            port.CreateLink(port.GetInputCount(), copies[static_cast<std::size_t>(to)], link->GetInputIndex(), true, -1,
                            link->GetTargetOrder());
        } else if (from >= 0 && to < 0) {
            CModuleRef& port = outputPorts[target];
            if (port.IsEmpty()) {
                port = CModuleRef(inner->CreateComponentAt(outX, rowY(inner->GetOutputCount()), 139, z));
                CConnectorOut* moduleOutput = inner->GetOutputForPort(port.GetComponent());
                if (!moduleOutput)
                    continue;
                inner->SortPorts();
                module.CreateLink(module.GetInputCount() + moduleOutput->GetIndex(), CModuleRef(target->GetOwner()),
                                  link->GetInputIndex(), true, -1, link->GetTargetOrder());
            }
            copies[static_cast<std::size_t>(from)].CreateLink(link->GetOutputPinNumber(), port, 0, true,
                                                              link->GetSourceOrder(), -1);
        }
    }
    // The present width; the height follows the ports.
    inner->Resize(static_cast<float>(inner->GetGuiWidth() + 2), 0.0f);
    return module;
}

// CModuleContents::Draw: a module's components and links.

#include "model/RunMode.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"

#include <algorithm>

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
    if (!noLinks)
        for (CLink* link : m_links)
            if (link && wanted(link))
                link->DrawWire(g, zoom, false, 0, 0, 0);
    if (!linksOnTop)
        drawComponents();
}

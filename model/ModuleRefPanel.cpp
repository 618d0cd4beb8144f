// The handle's panel area and the switches of a module's hidden port sets.

#include "model/ModuleRef.h"

#include "model/InstCustom.h"
#include "model/InstModuleGui.h"

RectF CModuleRef::GetGuiViewRect(float zoom) const
{
    CInstCustom* module = GetModule();
    if (!module)
        return RectF();
    const RectF r = module->GetGuiRect();
    // At zoom 1 the stored rectangle is returned as it is, unrounded by a scale.
    if (zoom == 1.0f)
        return r;
    return RectF(r.X * zoom, r.Y * zoom, r.Width * zoom, r.Height * zoom);
}

// Inverse of GetGuiViewRect: takes a rectangle in zoomed view coordinates and stores it at zoom 1.
// At zoom 2 a width of 300 is stored as 150, and reading it back at zoom 2 gives 300 again.
void CModuleRef::SetGuiViewRect(const RectF& rect, float zoom) const
{
    CInstCustom* module = GetModule();
    if (!module)
        return;
    // Zoom 0 is handled like zoom 1, since the division below would otherwise store infinite or
    // NaN coordinates.
    if (zoom == 1.0f || zoom == 0.0f)
        module->SetGuiRect(rect);
    else
        module->SetGuiRect(RectF(rect.X / zoom, rect.Y / zoom, rect.Width / zoom, rect.Height / zoom));
}

// A result of 0 can mean no module, no current panel, or a panel with no flags set; callers cannot
// tell these apart.
BYTE CModuleRef::GetGuiEdgeFlags() const
{
    CInstCustom* module = GetModule();
    CInstModuleGui* gui = module ? module->GetCurrentGui() : nullptr;
    return gui ? gui->GetEdgeFlags() : 0;
}

void CModuleRef::SetGuiEdgeFlags(BYTE flags) const
{
    CInstCustom* module = GetModule();
    if (CInstModuleGui* gui = module ? module->GetCurrentGui() : nullptr) {
        // Clearing efAll first makes flags replace the old set; with the second call alone, edges
        // switched on earlier would stay on.
        gui->SetEdgeFlags(CInstModuleGui::efAll, false);
        gui->SetEdgeFlags(flags, true);
    }
}

bool CModuleRef::CanUseAutoGui() const
{
    CInstCustom* module = GetModule();
    return module && module->WantsGuiPorts();
}

bool CModuleRef::CanUseAutoProperties() const
{
    CInstCustom* module = GetModule();
    return module && module->WantsPropertiesPorts();
}

bool CModuleRef::IsAutoGuiOn() const
{
    // CanUseAutoGui is true only when there is a module, so the short-circuit is what keeps
    // GetModule() from being dereferenced as null.
    return CanUseAutoGui() && GetModule()->IsGuiPortsActive();
}

bool CModuleRef::IsAutoPropertiesOn() const
{
    return CanUseAutoProperties() && GetModule()->IsPropertiesPortsActive();
}

void CModuleRef::ToggleAutoGui() const
{
    if (!CanUseAutoGui())
        return;
    CInstCustom* module = GetModule();
    if (module->IsGuiPortsActive())
        module->DeactivateGuiPorts();
    else
        module->ActivateGuiPorts();
}

// Does nothing unless the module wants properties ports; otherwise the module's own active state,
// not a flag in the handle, picks the direction.
void CModuleRef::ToggleAutoProperties() const
{
    if (!CanUseAutoProperties())
        return;
    CInstCustom* module = GetModule();
    if (module->IsPropertiesPortsActive())
        module->DeactivatePropertiesPorts();
    else
        module->ActivatePropertiesPorts();
}

// What a module shows instead of its box: the GUI ports inside it and the
// hidden port sets that stand in for missing ones.
//
// A set is on exactly while the module holds no GUI port of its kind and
// nobody switched it off: a port of that kind arriving suspends the set, the
// last such port leaving switches a suspended set back on.

#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/ModelEngine.h"
#include "model/ModuleGuiPorts.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// These values are offsets behind the ordinary components, see GetPortSetEntry. Reordering them
// renumbers the entries.
enum PortSetEntry { psFrontGui, psPropertiesGui, psFrontReceiver, psFrontTransmitter, psPropertiesTransmitter };

// A set that was not created yet counts as off.
template <class Set>
bool IsOn(const std::unique_ptr<Set>& set)
{
    return set && set->IsActive();
}

} // namespace

// ---- GUI ports -------------------------------------------------------------------------------

void CInstCustom::SetModuleGui(CInstModuleGui* gui)
{
    // Null returns the module to its plain box. The ports in m_guis stay listed, so ShowFrontPanel
    // can find them again.
    if (!gui) {
        m_currentGui = nullptr;
        m_frontPanelGui = nullptr;
        SortPorts();
        return;
    }
    const bool properties = gui->IsPropertiesPanel();
    // The set's own port comes through here as well and must not suspend the set it belongs to.
    if (!properties && IsOn(m_guiPorts) && gui != m_guiPorts->GetGui())
        m_guiPorts->Suspend();
    if (properties && IsOn(m_propertiesPorts) && gui != m_propertiesPorts->GetGui())
        m_propertiesPorts->Suspend();
    // Announcing a port again doesn't list it twice, but a front panel port is still made the
    // shown one below.
    if (std::find(m_guis.begin(), m_guis.end(), gui) == m_guis.end())
        m_guis.push_back(gui);
    // A properties panel is only listed here; it appears when ShowProperties asks for it.
    if (properties)
        return;
    m_currentGui = gui;
    m_frontPanelGui = gui;
    // The panel is fitted first, then the ports are sorted, the same order as in UpdateGuiLayout.
    gui->FitToModule();
    SortPorts();
}

void CInstCustom::RemoveModuleGui(CInstModuleGui* gui)
{
    const auto listed = std::find(m_guis.begin(), m_guis.end(), gui);
    if (listed == m_guis.end())
        return; // never announced, or the module is going away
    m_guis.erase(listed);
    // The port is still read here and below, so it has to stay alive until this call returns.
    const bool properties = gui->IsPropertiesPanel();
    if (m_currentGui == gui)
        m_currentGui = nullptr;
    // If the removed port was the remembered front panel, a properties panel on show stays.
    // Removing any other port returns the module to its front panel, or to the plain box when
    // m_frontPanelGui is null.
    if (m_frontPanelGui == gui)
        m_frontPanelGui = nullptr;
    else
        m_currentGui = m_frontPanelGui;
    // The set comes back once no port of its kind is left.
    if (!properties && m_guiPorts && gui != m_guiPorts->GetGui() && m_guiPorts->IsSuspended() && !HasFrontPanelGui())
        m_guiPorts->SetActive(true);
    // Only a suspended set comes back by itself; one that was switched off stays off.
    if (properties && m_propertiesPorts && gui != m_propertiesPorts->GetGui() && m_propertiesPorts->IsSuspended()
        && !HasPropertiesGui())
        m_propertiesPorts->SetActive(true);
}

CInstModuleGui* CInstCustom::FindFrontPanelGui() const
{
    // Takes the port that was announced first, as SetModuleGui appends to the list. That need not
    // be the shown one, because SetModuleGui shows the latest.
    const auto found =
        std::find_if(m_guis.begin(), m_guis.end(), [](CInstModuleGui* g) { return !g->IsPropertiesPanel(); });
    return found != m_guis.end() ? *found : nullptr;
}

CInstModuleGui* CInstCustom::FindPropertiesGui() const
{
    const auto found =
        std::find_if(m_guis.begin(), m_guis.end(), [](CInstModuleGui* g) { return g->IsPropertiesPanel(); });
    return found != m_guis.end() ? *found : nullptr;
}

int CInstCustom::CountFrontPanelGuis() const
{
    return static_cast<int>(
        std::count_if(m_guis.begin(), m_guis.end(), [](CInstModuleGui* g) { return !g->IsPropertiesPanel(); }));
}

bool CInstCustom::IsShowingProperties() const
{
    return m_currentGui && m_currentGui->IsPropertiesPanel();
}

bool CInstCustom::IsGuiVisible() const
{
    // A module drawn as a plain box has no front panel to hide and counts as visible.
    return !m_frontPanelGui || m_frontPanelGui->IsGuiVisible();
}

bool CInstCustom::HasTitleFrame() const
{
    // The plain box counts as framed.
    return m_currentGui ? m_currentGui->HasTitleFrame() : true;
}

void CInstCustom::UpdateGuiLayout()
{
    if (m_currentGui)
        m_currentGui->FitToModule();
    SortPorts();
}

void CInstCustom::OnItemClick(CViewMouseEvent& event)
{
    if (m_currentGui)
        m_currentGui->OnItemClick(event);
}

bool CInstCustom::IsPointInGui(const PointF& point, int value)
{
    return m_currentGui && m_currentGui->IsPointInGui(point, value);
}

CHitRecord* CInstCustom::HitTestItem(const PointF& point)
{
    if (!m_currentGui)
        return nullptr;
    const RectF area = m_currentGui->GetArea();
    // The left and top edges belong to the panel, the right and bottom ones don't, so a panel at 2
    // with a width of 5 takes 2 up to but not including 7. The hit test gets the point relative to
    // the panel: 3 becomes 1.
    if (point.X < area.X || point.X >= area.X + area.Width || point.Y < area.Y || point.Y >= area.Y + area.Height)
        return nullptr;
    return m_currentGui->HitTestItem(PointF(point.X - area.X, point.Y - area.Y));
}

void CInstCustom::ShowFrontPanel()
{
    const bool fromProperties = IsShowingProperties();
    // Works as a switch: a shown front panel gives way to the plain box, while the box or the
    // properties panel gives way to the front panel. Null as target means the box.
    CInstModuleGui* target = m_currentGui && !fromProperties ? nullptr : FindFrontPanelGui();
    // Remembers the choice, null included, so that closing the properties later leads back to the
    // box if that was shown.
    m_frontPanelGui = target;
    ShowGui(target, fromProperties);
}

void CInstCustom::ShowProperties()
{
    // The pin is dropped on each call, whether the panel opens, closes or can't be found.
    m_propertiesPinned = false;
    const bool fromProperties = IsShowingProperties();
    // A second call closes the panel again and returns to what m_frontPanelGui remembers, which
    // may be null for the plain box.
    CInstModuleGui* target = fromProperties ? m_frontPanelGui : FindPropertiesGui();
    if (!fromProperties && !target)
        return; // nothing to switch to: the shown panel stays
    if (target && target->IsPropertiesPanel()) {
        // The property GUIs are created first, then the receivers are looked up, then the values
        // are refreshed. All of it comes before ShowGui, so the panel is complete when the first
        // step of the animation is drawn.
        CreatePropertyGuis();
        FindPropertiesReceivers();
        RefreshProperties();
    }
    ShowGui(target, fromProperties);
}

void CInstCustom::ShowGui(CInstModuleGui* target, bool fromProperties)
{
    // Leaving the properties takes down the children's property GUIs and then looks up the
    // receivers again, as the set of GUIs has changed.
    if (fromProperties) {
        DestroyPropertyGuis();
        FindPropertiesReceivers();
    }
    // Must be read before m_currentGui changes, because afterwards the getters answer for the
    // target.
    const int fromWidth = GetGuiWidth();
    const int fromHeight = GetGuiHeight();
    m_currentGui = target;
    IModelEngine* engine = GetEngine();
    // Without an engine or with the animation off, the switch happens at once. UpdateGuiLayout
    // below settles the final layout in both cases.
    if (engine && engine->IsModuleAnimationOn())
        AnimateSize(fromWidth, fromHeight, engine->GetModuleAnimationSpeed());
    UpdateGuiLayout();
}

// The shown GUI starts at the size the module had and grows or shrinks to its
// own: the width first, then the height, each by at most one step at a time.
// Larger modules take larger steps so that every switch takes about as long.
// A growing properties panel pushes the module left and up to stay inside the
// window; leaving the properties panel moves it back by the same steps.
void CInstCustom::AnimateSize(int fromWidth, int fromHeight, int speed)
{
    // Read once before the loop, as SetShownSize makes the getters follow the size of the current
    // step.
    const int toWidth = GetGuiWidth();
    const int toHeight = GetGuiHeight();
    const RectF area = GetGuiRect();
    const bool toProperties = IsShowingProperties();
    // Computed in long long so that the products can't overflow an int. The larger of the two
    // areas sets the step: 40 by 30 units give 1200 / 400 = 3, and a speed of 2 makes that 6.
    // Areas below 800 square units move by speed alone.
    const long long shown =
        std::max(static_cast<long long>(fromWidth) * fromHeight, static_cast<long long>(toWidth) * toHeight);
    // A speed below 1 would never arrive.
    const long long step = std::max(speed, 1) * std::max(1LL, shown / 400);
    // Stops exactly at the target: from 10 to 14 with a step of 3 it gives 13, then 14. The loop's
    // test for equality depends on this.
    auto toward = [step](int value, int target) {
        return static_cast<int>(value < target ? std::min<long long>(target, value + step)
                                               : std::max<long long>(target, value - step));
    };
    int width = fromWidth;
    int height = fromHeight;
    // What the window shows: the target GUI already answers with its own size.
    int shownWidth = fromWidth;
    int shownHeight = fromHeight;
    // Keeps the loop running after the size is reached until the module is back in place. A shift
    // of 5 with a step of 3 takes two rounds, 3 and then 2.
    auto movingBack = [&] { return !toProperties && (m_propertiesShiftX > 0 || m_propertiesShiftY > 0); };
    while (width != toWidth || height != toHeight || movingBack()) {
        // The position before this round; RepaintResize needs it because the module may move
        // below.
        const int shownX = m_x;
        const int shownY = m_y;
        if (width != toWidth)
            width = toward(width, toWidth);
        else if (height != toHeight)
            height = toward(height, toHeight);
        SetShownSize(width, height);
        if (m_currentGui) {
            // The panel keeps its own area; only the body around it moves.
            m_currentGui->SetArea(area.X, area.Y, area.Width, area.Height, false);
            m_currentGui->FitToModule();
        }
        SortPorts();
        // Comes after SetShownSize, since KeepInsideWindow measures the module at its present
        // size. Growing moves the module away, and leaving moves it back while its size changes.
        if (toProperties) {
            KeepInsideWindow();
        } else if (movingBack()) {
            // Neither value exceeds the remembered shift, so the byte subtraction below can't wrap
            // round.
            const int dx = static_cast<int>(std::min<long long>(m_propertiesShiftX, step));
            const int dy = static_cast<int>(std::min<long long>(m_propertiesShiftY, step));
            MoveBy(dx, dy, 0);
            m_propertiesShiftX = static_cast<BYTE>(m_propertiesShiftX - dx);
            m_propertiesShiftY = static_cast<BYTE>(m_propertiesShiftY - dy);
        }
        // Called after size and position have both changed, with the old values as arguments, so
        // that it covers both states.
        RepaintResize(shownX, shownY, shownWidth, shownHeight);
        shownWidth = GetGuiWidth();
        shownHeight = GetGuiHeight();
    }
    // The panel was fitted to the body in each round, so the saved area is set once more at the
    // end.
    if (m_currentGui)
        m_currentGui->SetArea(area.X, area.Y, area.Width, area.Height, false);
}

// Moves the module left and up by whole grid units when its right or bottom
// edge lies beyond the window's client area, as long as it stays right of
// and below the parent's origin; the shifts remember how far.
void CInstCustom::KeepInsideWindow()
{
    IModelEngine* engine = GetEngine();
    HWND window = engine ? engine->GetViewWindow() : nullptr;
    // Written as !(zoom > 0) so that zero, negative and NaN zooms all stop here, before the
    // divisions below. The left and top of a client rectangle are 0, so right and bottom are its
    // size in pixels.
    RECT client{};
    if (!window || !m_parent || !(m_parent->GetZoom() > 0.0f) || !GetClientRect(window, &client))
        return;
    const float zoom = m_parent->GetZoom();
    const PointF scroll = m_parent->GetViewOffset();
    const RectF box = GetRect(zoom);
    // Turns pixels beyond the edge into whole grid units, plus one: at zoom 10 an edge at 325 with
    // a limit of 300 gives 2 + 1 = 3. An edge exactly on the limit gives 0.
    auto overshoot = [zoom](float edge, LONG limit) {
        const float d = edge - static_cast<float>(limit);
        return d > 0.0f ? static_cast<int>(d / zoom) + 1 : 0;
    };
    const int nx = overshoot(box.X + box.Width - scroll.X, client.right);
    // The move is made in full or not at all. The sum is limited to 255 because the shift is kept
    // in a byte: 250 + 10 would be stored as 4, and AnimateSize would bring the module back too
    // short a way.
    if (nx > 0 && m_x - nx > 0 && m_propertiesShiftX + nx <= 255) {
        MoveBy(-nx, 0, 0);
        m_propertiesShiftX = static_cast<BYTE>(m_propertiesShiftX + nx);
    }
    // Uses the box measured before the sideways move, which doesn't change its height or vertical
    // position.
    const int ny = overshoot(box.Y + box.Height - scroll.Y, client.bottom);
    if (ny > 0 && m_y - ny > 0 && m_propertiesShiftY + ny <= 255) {
        MoveBy(0, -ny, 0);
        m_propertiesShiftY = static_cast<BYTE>(m_propertiesShiftY + ny);
    }
}

// Has the window repaint what the module covered before the step and covers
// now, half a grid unit wider on every side, in whole pixels of the parent.
void CInstCustom::RepaintResize(int oldX, int oldY, int oldWidth, int oldHeight)
{
    IModelEngine* engine = GetEngine();
    // Without a parent's zoom there are no pixels to round to, and the divisions at the end need
    // it above zero.
    if (!engine || !m_parent || !(m_parent->GetZoom() > 0.0f))
        return;
    const float zoom = m_parent->GetZoom();
    const float margin = zoom * 0.5f;
    const float x = static_cast<float>(m_x);
    const float y = static_cast<float>(m_y);
    // Starts two units left of the position, since the body itself starts one unit left of it. At
    // zoom 10 and a smallest x of 5 this is 3 * 10 - 5 = 25 pixels.
    const float left = std::trunc(static_cast<float>(std::min(oldX, static_cast<int>(m_x)) - 2) * zoom - margin);
    const float top = std::trunc(static_cast<float>(std::min(oldY, static_cast<int>(m_y))) * zoom - margin);
    // The farther of the old and new right edges, so a shrinking module also has the strip it
    // leaves repainted.
    const float right = std::trunc(static_cast<float>(std::max(oldX + oldWidth, m_x + GetGuiWidth())) * zoom + margin);
    const float bottom =
        std::trunc(static_cast<float>(std::max(oldY + oldHeight, m_y + GetGuiHeight())) * zoom + margin);
    // Goes back to grid units relative to the module's present position: 25 pixels at zoom 10 with
    // m_x = 5 become 2.5 - 5 = -2.5.
    engine->AddDirtyRect(this, RectF(left / zoom - x, top / zoom - y, (right - left) / zoom, (bottom - top) / zoom),
                         true);
}

void CInstCustom::FindPropertiesReceivers()
{
    // The list of transmitters is refreshed before the hidden set's own transmitter, if there is
    // one, looks for its receivers.
    RefreshPropertiesWirelessOuts();
    if (CInstWirelessOut* transmitter = GetPropertiesPortsWirelessOut())
        transmitter->FindReceivers();
}

void CInstCustom::CreatePropertyGuis()
{
    // The size is read again in each round, so children appended meanwhile are visited too.
    // Modules among the children are searched at every depth.
    for (std::size_t c = 0; c < m_children.size(); ++c) {
        CInst* child = m_children[c];
        if (child->IsPropertyOpen())
            child->CreatePropertyGui();
        if (child->IsCustom())
            static_cast<CInstCustom*>(child)->CreatePropertyGuis();
    }
}

void CInstCustom::DestroyPropertyGuis()
{
    for (std::size_t c = 0; c < m_children.size(); ++c) {
        CInst* child = m_children[c];
        if (child->IsPropertyOpen())
            child->DestroyPropertyGui();
        // Unlike CreatePropertyGuis and RefreshProperties, this doesn't enter a child module that
        // has a properties GUI of its own, so the property GUIs inside it stay.
        if (child->IsCustom() && !static_cast<CInstCustom*>(child)->HasPropertiesGui())
            static_cast<CInstCustom*>(child)->DestroyPropertyGuis();
    }
}

void CInstCustom::RefreshProperties()
{
    for (std::size_t c = 0; c < m_children.size(); ++c) {
        CInst* child = m_children[c];
        if (child->IsPropertyOpen())
            child->RefreshProperty();
        if (child->IsCustom())
            static_cast<CInstCustom*>(child)->RefreshProperties();
    }
}

// ---- Hidden port sets ----------------------------------------------------------------------

void CInstCustom::ActivateGuiPorts()
{
    if (HasFrontPanelGui())
        return;
    // The set is created at the first request; later requests only switch the existing one on.
    if (m_guiPorts)
        m_guiPorts->SetActive(true);
    else
        m_guiPorts = std::make_unique<CModuleGuiPorts>(this, true);
}

void CInstCustom::ActivatePropertiesPorts()
{
    if (HasPropertiesGui())
        return;
    if (m_propertiesPorts)
        m_propertiesPorts->SetActive(true);
    else
        m_propertiesPorts = std::make_unique<CModulePropertiesPorts>(this, true);
}

void CInstCustom::DeactivateGuiPorts()
{
    // A set that is missing or off needs no change, so the layout isn't redone either.
    if (!IsOn(m_guiPorts))
        return;
    m_guiPorts->SetActive(false);
    UpdateGuiLayout();
}

void CInstCustom::DeactivatePropertiesPorts()
{
    if (!IsOn(m_propertiesPorts))
        return;
    m_propertiesPorts->SetActive(false);
    UpdateGuiLayout();
}

bool CInstCustom::IsGuiPortsActive() const
{
    return IsOn(m_guiPorts);
}

bool CInstCustom::IsPropertiesPortsActive() const
{
    return IsOn(m_propertiesPorts);
}

bool CInstCustom::WantsGuiPorts() const
{
    // An active set counts as wanted even if a front panel GUI is found, which may be the set's
    // own port.
    return IsOn(m_guiPorts) || !HasFrontPanelGui();
}

bool CInstCustom::WantsPropertiesPorts() const
{
    return IsOn(m_propertiesPorts) || !HasPropertiesGui();
}

CInstModuleGui* CInstCustom::GetGuiPortsGui() const
{
    // Answers for a set that is switched off as well, so a caller that wants only active ports has
    // to ask IsGuiPortsActive too, as GetPortSetMember does.
    return m_guiPorts ? m_guiPorts->GetGui() : nullptr;
}

CInstWirelessIn* CInstCustom::GetGuiPortsWirelessIn() const
{
    return m_guiPorts ? m_guiPorts->GetWirelessIn() : nullptr;
}

CInstWirelessOut* CInstCustom::GetGuiPortsWirelessOut() const
{
    return m_guiPorts ? m_guiPorts->GetWirelessOut() : nullptr;
}

CInstModuleGui* CInstCustom::GetPropertiesPortsGui() const
{
    return m_propertiesPorts ? m_propertiesPorts->GetGui() : nullptr;
}

CInstWirelessOut* CInstCustom::GetPropertiesPortsWirelessOut() const
{
    return m_propertiesPorts ? m_propertiesPorts->GetWirelessOut() : nullptr;
}

bool CInstCustom::IsGuiPortsGui(const CInst* component) const
{
    // The null test matters: without a set GetGuiPortsGui returns null, and a null component would
    // compare equal to it.
    return component && component == GetGuiPortsGui();
}

bool CInstCustom::IsGuiPortsWirelessIn(const CInst* component) const
{
    return component && component == GetGuiPortsWirelessIn();
}

bool CInstCustom::IsGuiPortsWirelessOut(const CInst* component) const
{
    return component && component == GetGuiPortsWirelessOut();
}

bool CInstCustom::IsPropertiesPortsGui(const CInst* component) const
{
    return component && component == GetPropertiesPortsGui();
}

bool CInstCustom::IsPropertiesPortsWirelessOut(const CInst* component) const
{
    return component && component == GetPropertiesPortsWirelessOut();
}

int CInstCustom::GetPortSetEntry(const CInst* component) const
{
    int entry = -1;
    if (IsGuiPortsGui(component))
        entry = psFrontGui;
    else if (IsPropertiesPortsGui(component))
        entry = psPropertiesGui;
    else if (IsGuiPortsWirelessIn(component))
        entry = psFrontReceiver;
    else if (IsGuiPortsWirelessOut(component))
        entry = psFrontTransmitter;
    else if (IsPropertiesPortsWirelessOut(component))
        entry = psPropertiesTransmitter;
    // The hidden ports are numbered right behind the ordinary components: with 10 components the
    // front receiver, offset 2, is entry 12. An entry holds only as long as the component count
    // doesn't change.
    return entry < 0 ? -1 : m_contents.GetComponentCount() + entry;
}

CInst* CInstCustom::GetPortSetMember(int entry) const
{
    // The reverse of GetPortSetEntry: with 10 components entry 12 gives 2, the front receiver.
    // Ordinary entries give a negative number and end in the default. Unlike GetPortSetEntry, it
    // returns null for the ports of an inactive set.
    switch (entry - m_contents.GetComponentCount()) {
    case psFrontGui: return IsGuiPortsActive() ? GetGuiPortsGui() : nullptr;
    case psPropertiesGui: return IsPropertiesPortsActive() ? GetPropertiesPortsGui() : nullptr;
    case psFrontReceiver: return IsGuiPortsActive() ? GetGuiPortsWirelessIn() : nullptr;
    case psFrontTransmitter: return IsGuiPortsActive() ? GetGuiPortsWirelessOut() : nullptr;
    case psPropertiesTransmitter: return IsPropertiesPortsActive() ? GetPropertiesPortsWirelessOut() : nullptr;
    default: return nullptr;
    }
}

/*
 * Keeps a module's connectors in step with the port components inside it and passes events between
 * the two levels. The port lists and the connector lists run in parallel, so entry i of one
 * belongs to entry i of the other. Adding, taking or putting back a port ends in SortPorts, which
 * repairs the pairs, orders them, renumbers them and raises the height where needed. Calls that
 * reach connector i are then answered by port i through the port's own connector 0. Removal and
 * insertion travel down through the registered children, while error marks climb through the
 * parents.
 */
#include "model/InstCustom.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/Link.h"
#include "model/ModelPreferences.h"
#include "model/ModuleGuiPorts.h"
#include "model/RunMode.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kLegacyModuleIds[] = {542, 543};

// Maps the ids 542 and 543 to kTypeId, so such a module carries type 1 from construction on;
// another id, such as 0 for the root, passes unchanged.
short ModuleTypeId(short typeId)
{
    return std::find(std::begin(kLegacyModuleIds), std::end(kLegacyModuleIds), typeId) != std::end(kLegacyModuleIds)
               ? CInstCustom::kTypeId
               : typeId;
}

// Rows of ports by their place inside: top edge first, then left edge. The
// insertion keeps ports at equal places in their previous order.
template <class Port, class Connector>
void SortByPosition(std::vector<Port*>& ports, std::vector<std::unique_ptr<Connector>>& connectors)
{
    // Expects lists of equal length without null ports, so DropIncompletePairs has to run first.
    // Each connector moves together with its port, which keeps a link on the same port when the
    // order changes.
    std::vector<std::pair<Port*, std::unique_ptr<Connector>>> placed;
    for (std::size_t k = 0; k < ports.size(); ++k) {
        const RectF r = ports[k]->GetRect(1.0f);
        auto before = std::find_if(placed.begin(), placed.end(), [&](const auto& entry) {
            const RectF e = entry.first->GetRect(1.0f);
            // Finds the first entry that lies strictly later. Ports at (5,2), (1,2) and (0,9) end
            // up as (1,2), (5,2), (0,9): Y decides first, X only within a row.
            return e.Y > r.Y || (e.Y == r.Y && e.X > r.X);
        });
        placed.emplace(before, ports[k], std::move(connectors[k]));
    }
    for (std::size_t k = 0; k < placed.size(); ++k) {
        ports[k] = placed[k].first;
        connectors[k] = std::move(placed[k].second);
    }
}

// Nulls leave both lists; a connector without a port (or the reverse)
// cannot be used and is dropped with it.
template <class Port, class Connector>
void DropIncompletePairs(std::vector<Port*>& ports, std::vector<std::unique_ptr<Connector>>& connectors)
{
    ports.erase(std::remove(ports.begin(), ports.end(), nullptr), ports.end());
    connectors.erase(std::remove(connectors.begin(), connectors.end(), nullptr), connectors.end());
    // With three ports and two connectors the count is 2 and the third port leaves the list. A
    // surplus connector is destroyed by the resize because its list owns it; a surplus port is
    // only forgotten, since that list borrows.
    const std::size_t count = std::min(ports.size(), connectors.size());
    ports.resize(count);
    connectors.resize(count);
}

} // namespace

REGISTER_COMPONENT_CLASS(CInstCustom, CreateComponentOf<CInstCustom>);

CInstCustom::CInstCustom(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TPushRelay<TPullRelay<CInst>>(ModuleTypeId(typeId), engine, parent, x, y), m_engine(engine), m_contents(this),
      m_zoom(GetModelPreferences().defaultZoom)
{
    // Registers last, when the members are in place, because from here on the parent can pass its
    // events to this module.
    RegisterWithParent();
}

CInstCustom::~CInstCustom()
{
    // Runs before the lists below are emptied, since OnRemoved walks the registered children and
    // the receivers in the contents. When the whole engine closes, the notices are left out.
    if (!IsEngineClosing()) {
        OnRemoved();
        UnregisterFromParent();
    }
    // The ports die with the port sets and the contents; nothing may reach
    // them through the lists, and a leaving panel must not switch a set on.
    m_guis.clear();
    m_currentGui = nullptr;
    m_frontPanelGui = nullptr;
    m_guiPorts.reset();
    m_propertiesPorts.reset();
    m_inPorts.clear();
    m_outPorts.clear();
    // Cleared after the port lists, so a port that asks for its connector through TakeInputPort or
    // TakeOutputPort by now gets null.
    m_contents.Clear();
}

// ---- Creation ------------------------------------------------------------------------------

std::unique_ptr<CInst> CInstCustom::CreateComponent(short typeId, IModelEngine* engine, int x, int y)
{
    return CreateComponentById(typeId, engine, this, x, y);
}

CInst* CInstCustom::CreateComponentAt(float px, float py, short typeId, float zoom)
{
    if (px < 0.0f || py < 0.0f || zoom <= 0.0f)
        return nullptr;
    // Adding 0.5 and truncating rounds to the nearest grid point, which works only for values from
    // zero up, hence the check above. At zoom 10, pixel 47 gives 4.7 + 0.5 = 5.2 and so grid point
    // 5.
    const int x = static_cast<int>(px / zoom + 0.5f);
    const int y = static_cast<int>(py / zoom + 0.5f);
    std::unique_ptr<CInst> created = CreateComponent(typeId, GetEngine(), x, y);
    // The contents take ownership; the caller gets a borrowed pointer.
    return created ? m_contents.AddComponent(std::move(created)) : nullptr;
}

CLink* CInstCustom::CreateLink(CInst* source, CInst* target, int output, int input)
{
    if (!source || !target)
        return nullptr;
    CConnectorOut* from = source->GetOutputForLink(static_cast<short>(output));
    CConnectorIn* to = target->GetInputForLink(static_cast<short>(input));
    if (!from || !to || output < 0 || input < 0)
        return nullptr;
    auto* link = new CLink(this);
    // Both ends are set before the contents receive the link, so it is never listed half
    // connected.
    link->SetFrom(from);
    link->SetTo(to);
    m_contents.AddLink(link);
    return link;
}

std::unique_ptr<CInst> CInstCustom::CreateStandaloneComponent(short typeId)
{
    const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(static_cast<unsigned short>(typeId));
    if (!symbol || !(symbol->GetFlags() & (CPrimitiveSymbol::tfToolbox | CPrimitiveSymbol::tfExperimental)))
        return nullptr;
    return CreateComponentById(typeId, nullptr, nullptr, 0, 0);
}

// ---- Insertion and removal ---------------------------------------------------------------

void CInstCustom::DetachLinks()
{
    // The children and receivers hear of the removal while the links are still attached.
    // AttachLinks restores the links first, so they are in place when OnInserted runs.
    OnRemoved();
    CInst::DetachLinks();
    UnregisterFromParent();
}

void CInstCustom::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

void CInstCustom::OnRemoved()
{
    CInst::OnRemoved();
    if (GetEngine() && GetRunMode() == 0) {
        // A registered child that is a module runs this same method, so the notice reaches the
        // whole tree below.
        for (std::size_t c = 0; c < m_children.size(); ++c)
            m_children[c]->OnRemoved();
        NotifyReceivers(true);
    }
    // The module keeps its own mark while it is out of the schematic; OnInserted reads it to mark
    // the parents again.
    if (m_hasError && m_parent)
        m_parent->UpdateErrorState();
}

void CInstCustom::OnInserted()
{
    if (GetEngine() && GetRunMode() == 0) {
        for (std::size_t c = 0; c < m_children.size(); ++c)
            m_children[c]->OnInserted();
        NotifyReceivers(false);
    }
    if (m_hasError && m_parent)
        m_parent->SetErrorState();
}

void CInstCustom::NotifyReceivers(bool removed)
{
    // Receivers do not register with their module, but a transmitter outside
    // lists them, and so does the one of the module around this one when
    // this module's front-panel port set takes its view: they leave its list
    // with the module and take their places in it again when the module
    // comes back. Sub-modules are registered children and see to their own.
    InstList receivers;
    // The receivers are gathered first and called afterwards, so the calls do not run during the
    // walk over the contents.
    if (IsGuiPortsActive())
        receivers.push_back(GetGuiPortsWirelessIn());
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* c = m_contents.GetComponent(i);
        if (c && c->IsWirelessIn())
            receivers.push_back(c);
    }
    for (CInst* receiver : receivers) {
        if (removed)
            receiver->OnRemoved();
        else
            receiver->OnInserted();
    }
}

void CInstCustom::AddRegisteredChild(CInst* child)
{
    // A child registered twice is listed once and so hears each event once.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
}

void CInstCustom::RemoveRegisteredChild(CInst* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end())
        m_children.erase(found);
}

void CInstCustom::Refresh()
{
    // Goes down through child modules only; other components are not refreshed here, unlike in
    // RefreshAll, which calls each registered child.
    for (std::size_t c = 0; c < m_children.size(); ++c)
        if (m_children[c]->IsModule())
            m_children[c]->Refresh();
}

void CInstCustom::RefreshAll()
{
    for (std::size_t c = 0; c < m_children.size(); ++c)
        m_children[c]->RefreshAll();
}

// ---- Error mark ----------------------------------------------------------------------------

void CInstCustom::SetErrorState()
{
    // Stops at the first module already marked, relying on the rule that a marked module has
    // marked parents. With C inside B inside A and A marked, an error in C marks C and B and ends
    // at A.
    for (CInstCustom* module = this; module && !module->m_hasError; module = module->GetParent())
        module->m_hasError = true;
}

void CInstCustom::UpdateErrorState()
{
    if (!m_hasError)
        return;
    const auto& links = m_contents.GetLinks();
    if (std::any_of(links.begin(), links.end(),
                    [](const CLink* link) { return link->GetFlags() & CLink::kLimitFlags; }))
        return;
    for (int i = 0; i < m_contents.GetComponentCount(); ++i) {
        CInst* component = m_contents.GetComponent(i);
        if (component && component->HasError())
            return;
    }
    // Must be cleared before the parent is asked, because the parent's check reads this mark
    // through HasError. The climb ends at the first module that still has a reason for its mark.
    m_hasError = false;
    if (m_parent)
        m_parent->UpdateErrorState();
}

// ---- Name ------------------------------------------------------------------------------------

CString CInstCustom::GetName()
{
    return "Module";
}

CString CInstCustom::GetDescription()
{
    return "An empty module: a container for components and the ports that link them to what is around it "
           "(group, subpatch, container). Double-click to go inside";
}

// ---- Geometry --------------------------------------------------------------------------------

RectF CInstCustom::GetRect(float zoom)
{
    // The body starts at m_x; the rectangle reaches 2 units further left, where the input
    // connectors sit at offset -1. A body 6 wide therefore gives a rectangle 8 wide.
    return RectF((m_x - 2.0f) * zoom, m_y * zoom, (GetGuiWidth() + 2.0f) * zoom, GetGuiHeight() * zoom);
}

RectF CInstCustom::GetLabelRect(const PointF& position)
{
    // The strip begins 1.5 above the position and is 2 high, so it ends 0.5 below it.
    return RectF(position.X - 1.0f, position.Y - 1.5f, static_cast<float>(GetGuiWidth()), 2.0f);
}

int CInstCustom::GetGuiWidth() const
{
    return m_currentGui ? static_cast<int>(m_currentGui->GetBodyWidth()) : m_width;
}

int CInstCustom::GetGuiHeight() const
{
    return m_currentGui ? static_cast<int>(m_currentGui->GetBodyHeight()) : m_height;
}

void CInstCustom::SetShownSize(int width, int height)
{
    // While a panel shows, only the panel's size changes; the box keeps its own width and height
    // for when the panel goes. Minimum sizes are up to the caller.
    if (m_currentGui) {
        m_currentGui->SetBodySize(static_cast<float>(width), static_cast<float>(height));
    } else {
        m_width = width;
        m_height = height;
    }
}

RectF CInstCustom::GetGuiRect() const
{
    return m_currentGui ? m_currentGui->GetArea() : RectF();
}

void CInstCustom::SetGuiRect(const RectF& area)
{
    if (m_currentGui)
        m_currentGui->SetArea(area.X, area.Y, area.Width, area.Height, true);
}

void CInstCustom::SetSize(float width, float height)
{
    // Each port takes two rows and two more are added: three inputs and one output need 3 * 2 + 2
    // = 8.
    const int needed = std::max(GetInputPortCount(), GetOutputPortCount()) * 2 + 2;
    // Sizes come from files too: keep the conversion to int defined.
    const float limit = 1.0e9f;
    // The requested width includes the 2 units GetRect adds on the left, so they come off again:
    // 10.3 is rounded up to 11 and leaves a body of 9.
    const int w = static_cast<int>(std::clamp(std::ceil(width), -limit, limit)) - 2;
    // Without a panel the height follows the ports.
    const int h = m_currentGui ? static_cast<int>(std::clamp(std::ceil(height), -limit, limit)) : 3;
    // Without a panel the requested height is ignored: no ports give max(3, 2) = 3, two inputs
    // give max(3, 6) = 6.
    SetShownSize(std::max(w, 2), std::max(h, needed));
    if (m_currentGui)
        m_currentGui->FitToModule();
    // Has to follow the size change, because the output connectors are placed from the shown
    // width.
    SortPorts();
}

// ---- Ports -----------------------------------------------------------------------------------

CInstAllIn* CInstCustom::GetInputPort(int index) const
{
    return index >= 0 && index < GetInputPortCount() ? m_inPorts[index] : nullptr;
}

CInstAllOut* CInstCustom::GetOutputPort(int index) const
{
    return index >= 0 && index < GetOutputPortCount() ? m_outPorts[index] : nullptr;
}

CConnectorIn* CInstCustom::GetInputForPort(const CInst* port) const
{
    // The position in the port list is also the connector's index, so the search needs no number
    // stored in the port.
    for (std::size_t i = 0; i < m_inPorts.size(); ++i)
        if (m_inPorts[i] == port)
            return GetInput(static_cast<int>(i));
    return nullptr;
}

CConnectorOut* CInstCustom::GetOutputForPort(const CInst* port) const
{
    for (std::size_t i = 0; i < m_outPorts.size(); ++i)
        if (m_outPorts[i] == port)
            return GetOutput(static_cast<int>(i));
    return nullptr;
}

void CInstCustom::AppendInputPort(CInstAllIn* port, std::unique_ptr<CConnectorIn> connector)
{
    // Both lists must grow before SortPorts runs, or the unmatched entry would be cut off as
    // incomplete. The new port does not necessarily stay last: its place inside the module decides
    // its index.
    m_inputs.push_back(std::move(connector));
    m_inPorts.push_back(port);
    SortPorts(); // keeps the height at what the ports need
}

void CInstCustom::AppendOutputPort(CInstAllOut* port, std::unique_ptr<CConnectorOut> connector)
{
    m_outputs.push_back(std::move(connector));
    m_outPorts.push_back(port);
    SortPorts();
}

std::unique_ptr<CConnectorIn> CInstCustom::TakeInputPort(CInstAllIn* port)
{
    const auto found = std::find(m_inPorts.begin(), m_inPorts.end(), port);
    if (found == m_inPorts.end())
        return nullptr;
    const auto i = static_cast<std::size_t>(found - m_inPorts.begin());
    // Moved out before the erase, which would otherwise destroy the connector and leave nothing to
    // put back. The ports that remain are renumbered, but the height does not shrink, as SortPorts
    // only raises m_height.
    std::unique_ptr<CConnectorIn> connector = std::move(m_inputs[i]);
    m_inputs.erase(m_inputs.begin() + static_cast<std::ptrdiff_t>(i));
    m_inPorts.erase(found);
    SortPorts();
    return connector;
}

std::unique_ptr<CConnectorOut> CInstCustom::TakeOutputPort(CInstAllOut* port)
{
    const auto found = std::find(m_outPorts.begin(), m_outPorts.end(), port);
    if (found == m_outPorts.end())
        return nullptr;
    const auto i = static_cast<std::size_t>(found - m_outPorts.begin());
    std::unique_ptr<CConnectorOut> connector = std::move(m_outputs[i]);
    m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(i));
    m_outPorts.erase(found);
    SortPorts();
    return connector;
}

void CInstCustom::PutBackInputPort(CInstAllIn* port, std::unique_ptr<CConnectorIn> connector, int index)
{
    // An index of -1 becomes 0, and 99 in a list of three becomes 3. The sort that follows goes by
    // position, so the index matters only among ports at equal places.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, GetInputPortCount()));
    m_inputs.insert(m_inputs.begin() + static_cast<std::ptrdiff_t>(at), std::move(connector));
    m_inPorts.insert(m_inPorts.begin() + static_cast<std::ptrdiff_t>(at), port);
    SortPorts();
}

void CInstCustom::PutBackOutputPort(CInstAllOut* port, std::unique_ptr<CConnectorOut> connector, int index)
{
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, GetOutputPortCount()));
    m_outputs.insert(m_outputs.begin() + static_cast<std::ptrdiff_t>(at), std::move(connector));
    m_outPorts.insert(m_outPorts.begin() + static_cast<std::ptrdiff_t>(at), port);
    SortPorts();
}

void CInstCustom::SortPorts()
{
    // The order counts: pairs are completed before sorting, which reads both lists at the same
    // index, and numbers are given only once the order is final.
    DropIncompletePairs(m_inPorts, m_inputs);
    DropIncompletePairs(m_outPorts, m_outputs);
    SortByPosition(m_inPorts, m_inputs);
    SortByPosition(m_outPorts, m_outputs);
    RenumberPorts();
    const int needed = std::max(GetInputPortCount(), GetOutputPortCount()) * 2 + 2;
    // The height without a panel fits the ports even while a panel shows:
    // a module whose panel goes keeps a size that holds its ports.
    m_height = std::max(m_height, needed);
    if (!m_currentGui)
        return;
    const float height = m_currentGui->GetBodyHeight();
    // GetGuiHeight truncates, so a fractional body height becomes whole here. A body of 7.5 with
    // one port needs 4 and gets max(7, 4) = 7; as that differs from 7.5, the panel is fitted
    // again.
    const float raised = std::max(static_cast<float>(GetGuiHeight()), static_cast<float>(needed));
    m_currentGui->SetBodySize(m_currentGui->GetBodyWidth(), raised);
    if (raised != height)
        m_currentGui->FitToModule();
}

void CInstCustom::RenumberPorts()
{
    // Connector and port learn the same index, which the forwarding calls depend on. Connector i
    // sits at row 2 * i + 2, so the third one is at row 6, within the height of 8 that three ports
    // need.
    for (int i = 0; i < GetInputPortCount(); ++i) {
        m_inputs[i]->SetIndex(i);
        m_inPorts[i]->SetInIndex(i);
        m_inputs[i]->SetOffset(-1, static_cast<short>(2 * i + 2));
    }
    for (int i = 0; i < GetOutputPortCount(); ++i) {
        m_outputs[i]->SetIndex(i);
        m_outPorts[i]->SetOutIndex(i);
        // Follows the shown width, so a changed width leaves the outputs misplaced until this runs
        // again.
        m_outputs[i]->SetOffset(static_cast<short>(GetGuiWidth() - 1), static_cast<short>(2 * i + 2));
    }
}

// ---- Forwarding --------------------------------------------------------------------------------

CConnectorIn* CInstCustom::GetPullTarget(short index, LPCSTR /*operation*/)
{
    // A pull at output i continues at input 0 of the port component inside, where the inner
    // schematic delivers its value. GetPushTarget is the mirror image, with output 0 of the input
    // port.
    CInstAllOut* port = GetOutputPort(index);
    return port ? port->GetInput(0) : nullptr;
}

CConnectorOut* CInstCustom::GetPushTarget(short index, LPCSTR /*operation*/)
{
    CInstAllIn* port = GetInputPort(index);
    return port ? port->GetOutput(0) : nullptr;
}

void CInstCustom::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    // The output port receives the process before the base class handles the call.
    if (CInstAllOut* port = GetOutputPort(index))
        port->SetSoundProcess(process);
    TPushRelay<TPullRelay<CInst>>::R2L_InitData(id, process, index);
}

void CInstCustom::R2L_SetInOutType(int id, int type, short index)
{
    // Goes straight to the port component, which has a single place to address, hence index 0
    // instead of the module's own index.
    if (CInstAllOut* port = GetOutputPort(index))
        port->R2L_SetInOutType(id, type, 0);
}

void CInstCustom::L2R_UpdateStreamType(int id, short index)
{
    CInstAllIn* port = GetInputPort(index);
    if (!port)
        return;
    // Other ports leave the call to the relay in the base class and do not touch
    // m_lastStreamTypeId.
    if (!port->IsPolyOrMonoStreamPort()) {
        TPushRelay<TPullRelay<CInst>>::L2R_UpdateStreamType(id, index);
        return;
    }
    // One id is remembered for the whole module, not one per input. If wave 7 arrives at input 0
    // and later at input 2, and both are such ports, the second arrival ends here.
    if (!UpdateIfChanged(id, m_lastStreamTypeId))
        return; // the wave has passed this module already
    // Sets the type the connector already has, under a fresh trigger id, so the type is announced
    // as a new event and not as part of the wave that arrived.
    if (CConnectorIn* input = GetInput(index))
        input->SetInOutType(NewTriggerId(), input->GetType());
}

bool CInstCustom::IsInputTemplate(short index)
{
    // The sides swap at the module's border, here and in the five queries below: what enters the
    // module at input i comes out of the inner port's output 0, and the reverse for outputs. An
    // index without a port answers false.
    CInstAllIn* port = GetInputPort(index);
    return port && port->IsOutputTemplate(0);
}

bool CInstCustom::IsInputStream(short index)
{
    CInstAllIn* port = GetInputPort(index);
    return port && port->IsOutputStream(0);
}

bool CInstCustom::IsOutputTemplate(short index)
{
    CInstAllOut* port = GetOutputPort(index);
    return port && port->IsInputTemplate(0);
}

bool CInstCustom::IsOutputStream(short index)
{
    CInstAllOut* port = GetOutputPort(index);
    return port && port->IsInputStream(0);
}

bool CInstCustom::IsInputInProcess(CMonoSoundProcess* process, short index)
{
    // The process is handed on unchanged; only the side and the index are translated.
    CInstAllIn* port = GetInputPort(index);
    return port && port->IsOutputInProcess(process, 0);
}

bool CInstCustom::IsOutputInProcess(CMonoSoundProcess* process, short index)
{
    CInstAllOut* port = GetOutputPort(index);
    return port && port->IsInputInProcess(process, 0);
}

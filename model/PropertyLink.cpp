/*
 * Ties an owner component to the module that shows its properties, and passes values both ways:
 * the owner reads and triggers the module through the link, and the module's input ports read the
 * owner through the GetOwner functions. The panel layout is held in two lists, m_entries for the
 * panels and m_order for the receivers, matched to the module by position. CaptureLayout fills
 * them from the module and ApplyLayout puts them back. They outlive the module, so a layout loaded
 * early or captured on release waits for the next SetModule.
 */
#include "model/PropertyLink.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/GuiItemList.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstPropertyPorts.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/Link.h"
#include "platform/Archive.h"

namespace {

constexpr int kModuleTypeId = 1;
constexpr const char* kPropertiesLabel = "Properties";

void ReadEntry(CArchive& ar, WORD version, CPropertyLink::PanelEntry& entry)
{
    ar >> entry.viewX >> entry.viewY >> entry.bodyWidth >> entry.bodyHeight >> entry.viewWidth >> entry.viewHeight;
    // Older entries end after the six numbers. Reading on would eat the start of the next entry,
    // so the flags and client area keep their defaults.
    if (version < CPropertyLink::kFlagsVersion)
        return;
    for (BYTE& flag : entry.edgeFlags)
        ar >> flag;
    BYTE hasClient = 0;
    ar >> hasClient;
    // The four numbers are in the record only when this byte is not 0.
    if (hasClient) {
        RectF area;
        ar >> area.X >> area.Y >> area.Width >> area.Height;
        entry.clientArea = area;
    }
}

void WriteEntry(CArchive& ar, const CPropertyLink::PanelEntry& entry)
{
    ar << entry.viewX << entry.viewY << entry.bodyWidth << entry.bodyHeight << entry.viewWidth << entry.viewHeight;
    // Any non-zero flag is written as 1.
    for (BYTE flag : entry.edgeFlags)
        ar << static_cast<BYTE>(flag ? 1 : 0);
    ar << static_cast<BYTE>(entry.clientArea ? 1 : 0);
    if (entry.clientArea)
        ar << entry.clientArea->X << entry.clientArea->Y << entry.clientArea->Width << entry.clientArea->Height;
}

// A count read from a record; a negative one reads as none.
int ReadCount(CArchive& ar)
{
    int count = 0;
    ar >> count;
    // A count of -3 gives 0, so the caller's loop does not run.
    return count < 0 ? 0 : count;
}

} // namespace

CPropertyLink::CPropertyLink(CInst* owner) : m_owner(owner) {}

// Defined here because deleting the module through its unique_ptr needs the complete CInstCustom
// type.
CPropertyLink::~CPropertyLink() = default;

// ---- The module ---------------------------------------------------------------------

void CPropertyLink::SetModule(std::unique_ptr<CInstCustom> module)
{
    if (!module) {
        // The returned module is dropped and so destroyed, after its layout has been captured.
        ReleaseModule();
        return;
    }
    m_module = std::move(module);
    ReplacePorts();
    // One filled list is enough for the stored layout to win over the module's own. With both
    // empty, the module's layout becomes the stored one.
    if (!m_entries.empty() || !m_order.empty())
        ApplyLayout();
    else
        CaptureLayout();
}

std::unique_ptr<CInstCustom> CPropertyLink::ReleaseModule()
{
    // The capture has to come before the move, while the panels can still be reached. The test
    // matters too: CaptureLayout clears the lists first, so a second release without it would wipe
    // the stored layout.
    if (m_module)
        CaptureLayout();
    return std::move(m_module);
}

void CPropertyLink::CreateModule(int resourceId)
{
    // A module already in place is kept, whatever resource id is asked for.
    if (m_module)
        return;
    auto module = std::make_unique<CInstCustom>(static_cast<short>(kModuleTypeId), m_owner->GetEngine(), nullptr, 0, 0);
    module->LoadModuleResource(resourceId);
    SetModule(std::move(module));
}

// Swaps each port of the module for a property port that knows this link. The links inside the
// module are moved to the new port, and the module's outer connector is carried over as the same
// object at the same index, so connections on both sides survive the swap.
void CPropertyLink::ReplacePorts()
{
    CInstCustom& module = *m_module;
    CModuleContents& contents = module.GetContents();
    IModelEngine* engine = module.GetEngine();

    // The ports are listed first because the loop below takes them out of the module and adds
    // others, which would upset a walk by index.
    std::vector<CInstAllIn*> inputs;
    for (int i = 0; i < module.GetInputPortCount(); ++i)
        inputs.push_back(module.GetInputPort(i));
    for (CInstAllIn* old : inputs) {
        // Read now, as old is not used again once RemoveComponent has been called on it.
        const int index = old->GetInIndex();
        auto port = std::make_unique<CInstAllInProp>(old->GetTypeId(), engine, &module, old->GetX(), old->GetY(), this);
        CConnectorOut* from = old->GetOutput(0);
        CConnectorOut* to = port->GetOutput(0);
        if (from && to) {
            // The new connector gets its type before any link is moved to it.
            to->SetType(from->GetType());
            // Walking a copy keeps the loop independent of what SetFrom does to the connector's
            // own list.
            const std::vector<CLink*> links = from->GetLinks();
            for (CLink* link : links)
                link->SetFrom(to);
        }
        port->SetInIndex(index);
        std::unique_ptr<CConnectorIn> connector = module.TakeInputPort(old);
        contents.RemoveComponent(old);
        // The unique_ptr is given away on the next line, yet PutBackInputPort still needs the
        // port.
        CInstAllInProp* added = port.get();
        contents.AddComponent(std::move(port));
        if (connector)
            module.PutBackInputPort(added, std::move(connector), index);
    }

    std::vector<CInstAllOut*> outputs;
    for (int j = 0; j < module.GetOutputPortCount(); ++j)
        outputs.push_back(module.GetOutputPort(j));
    for (CInstAllOut* old : outputs) {
        const int index = old->GetOutIndex();
        auto port =
            std::make_unique<CInstAllOutProp>(old->GetTypeId(), engine, &module, old->GetX(), old->GetY(), this);
        // Output ports mirror the inputs: their inner side is an input connector, so it is the far
        // end of each link that moves.
        CConnectorIn* from = old->GetInput(0);
        CConnectorIn* to = port->GetInput(0);
        if (from && to) {
            to->SetType(from->GetType());
            const std::vector<CLink*> links = from->GetLinks();
            for (CLink* link : links)
                link->SetTo(to);
        }
        port->SetOutIndex(index);
        std::unique_ptr<CConnectorOut> connector = module.TakeOutputPort(old);
        contents.RemoveComponent(old);
        CInstAllOutProp* added = port.get();
        contents.AddComponent(std::move(port));
        if (connector)
            module.PutBackOutputPort(added, std::move(connector), index);
    }
    // Sorted once, after the replaced ports have their old indexes again.
    module.SortPorts();
}

// ---- Layout -------------------------------------------------------------------------

void CPropertyLink::CollectPanels(CGuiItemList* items, InstList* receivers)
{
    if (!m_module)
        return;
    // A transmitter of the "Properties" view channel outside the module, as
    // the owner's parent holds one, for the time of the question: the
    // panels are what its wave reaches, in the order of its receivers.
    CInstWirelessOut transmitter(CInstWirelessOut::kTypeId, m_module->GetEngine(), nullptr, 0, 0);
    if (CConnectorIn* input = transmitter.GetInput(0))
        input->SetType(ctView);
    transmitter.SetLabel(kPropertiesLabel);
    // The match has to come before the two questions below, which read what it found. Either list
    // may be null when the caller has no use for it.
    m_module->MatchWireless(&transmitter);
    if (items)
        transmitter.L2R_GetGuiItems(transmitter.NewTriggerId(), items, 0);
    if (receivers)
        transmitter.AppendReceivers(*receivers);
}

void CPropertyLink::CaptureLayout()
{
    // Cleared before collecting, so without a module both lists end up empty. Callers that want to
    // keep a stored layout test m_module first.
    m_entries.clear();
    m_order.clear();
    CGuiItemList items;
    InstList receivers;
    CollectPanels(&items, &receivers);
    for (CInstModuleGui* gui : items) {
        PanelEntry entry;
        const PointF position = gui->GetPanelPosition();
        const RectF area = gui->GetArea();
        entry.viewX = position.X;
        entry.viewY = position.Y;
        entry.bodyWidth = gui->GetBodyWidth();
        entry.bodyHeight = gui->GetBodyHeight();
        entry.viewWidth = area.Width;
        entry.viewHeight = area.Height;
        // Unpacks one bit per byte: edge flags 5 become 1, 0, 1, 0.
        for (int bit = 0; bit < 4; ++bit)
            entry.edgeFlags[bit] = (gui->GetEdgeFlags() >> bit) & 1;
        entry.clientArea = gui->GetClientArea();
        m_entries.push_back(entry);
    }
    // The cast is not checked; it relies on a transmitter's receivers being CInstWirelessIn
    // components.
    for (CInst* receiver : receivers)
        m_order.push_back(static_cast<CInstWirelessIn*>(receiver)->GetOrderIndex());
}

void CPropertyLink::ApplyLayout()
{
    if (!m_module)
        return;
    CGuiItemList items;
    CollectPanels(&items, nullptr);
    // Stops at the shorter list: with three panels and two entries, the third panel keeps its own
    // layout.
    for (std::size_t k = 0; k < items.size() && k < m_entries.size(); ++k) {
        CInstModuleGui* gui = items[k];
        const PanelEntry& entry = m_entries[k];
        gui->SetPanelPosition(entry.viewX, entry.viewY);
        gui->SetBodySize(entry.bodyWidth, entry.bodyHeight);
        // The area is read after the position and body size are set, and its corner is passed back
        // as it stands; the entry supplies the width and height alone.
        const RectF area = gui->GetArea();
        gui->SetArea(area.X, area.Y, entry.viewWidth, entry.viewHeight, true);
        // One call per bit, with masks 1, 2, 4 and 8, so that a flag stored as 0 is cleared as
        // well as a 1 being set.
        for (int bit = 0; bit < 4; ++bit)
            gui->SetEdgeFlags(static_cast<BYTE>(1 << bit), entry.edgeFlags[bit] != 0);
        // An entry without a client area, such as one from an older record, leaves the panel's own
        // in place.
        if (entry.clientArea)
            gui->SetClientArea(entry.clientArea);
        if (CInstCustom* module = gui->GetParent())
            module->UpdateGuiLayout();
    }
    // The receivers are collected after the panels have moved.
    InstList receivers;
    CollectPanels(nullptr, &receivers);
    // The receivers sit in a local list, so giving them new order indexes does not disturb the
    // walk.
    for (std::size_t k = 0; k < receivers.size() && k < m_order.size(); ++k)
        static_cast<CInstWirelessIn*>(receivers[k])->SetOrderIndex(m_order[k]);
}

// ---- The record ---------------------------------------------------------------------

void CPropertyLink::Load(CArchive& ar, WORD version)
{
    m_entries.clear();
    m_order.clear();
    const int count = ReadCount(ar);
    for (int k = 0; k < count; ++k) {
        PanelEntry entry;
        ReadEntry(ar, version, entry);
        m_entries.push_back(entry);
    }
    if (m_owner && m_owner->GetTypeId() == kColourTypeId && m_entries.size() == 2) {
        // The colour panel gained an entry in front: the first two are
        // copies of the old first one, the new first one a strip 1 wide
        // to the right of it.
        const PanelEntry first = m_entries[0];
        const PanelEntry second = m_entries[1];
        m_entries = {first, first, second};
        // With a first entry at viewX 10 and viewWidth 6, the strip gets viewX 16 and width 1,
        // while its copy behind it stays at 10 and 6.
        m_entries[0].viewX += m_entries[1].viewWidth;
        m_entries[0].viewWidth = 1.0f;
    }
    // The order indexes follow with a count of their own, which need not equal the number of
    // panels.
    const int orders = ReadCount(ar);
    for (int k = 0; k < orders; ++k) {
        short index = 0;
        ar >> index;
        m_order.push_back(index);
    }
    // Without a module the lists simply wait for SetModule to apply them.
    if (m_module)
        ApplyLayout();
}

void CPropertyLink::Save(CArchive& ar)
{
    // Takes in changes made to the panels since the last capture. Without a module the stored
    // lists are written as they are.
    if (m_module)
        CaptureLayout();
    // Entries are written in the full form, flags and client area included, so Load has to be
    // given a version of at least kFlagsVersion for them.
    ar << static_cast<int>(m_entries.size());
    for (const PanelEntry& entry : m_entries)
        WriteEntry(ar, entry);
    ar << static_cast<int>(m_order.size());
    for (short index : m_order)
        ar << index;
}

// ---- Values ---------------------------------------------------------------------------

void CPropertyLink::Trigger(int id, int index)
{
    if (m_module)
        m_module->L2R_TriggerId(id, static_cast<short>(index));
}

bool CPropertyLink::GetBoolean(int id, int index)
{
    // Without a module the answer is false; the getters below likewise fall back to zero, an empty
    // string or null, so callers must expect null from those that return pointers.
    return m_module && m_module->R2L_GetBoolean(id, static_cast<short>(index));
}

int CPropertyLink::GetInt(int id, int index)
{
    return m_module ? m_module->R2L_GetInt(id, static_cast<short>(index)) : 0;
}

float CPropertyLink::GetFloat(int id, int index)
{
    return m_module ? m_module->R2L_GetFloat(id, static_cast<short>(index)) : 0.0f;
}

CString CPropertyLink::GetString(int id, int index)
{
    return m_module ? m_module->R2L_GetString(id, static_cast<short>(index)) : CString();
}

Gdiplus::StringFormat* CPropertyLink::GetStringFormat(int id, int index)
{
    return m_module ? m_module->R2L_GetStringFormat(id, static_cast<short>(index)) : nullptr;
}

Gdiplus::Color* CPropertyLink::GetColor(int id, int index)
{
    return m_module ? m_module->R2L_GetColor(id, static_cast<short>(index)) : nullptr;
}

Gdiplus::Pen* CPropertyLink::GetPen(int id, float scale, int index)
{
    return m_module ? m_module->R2L_GetPen(id, scale, static_cast<short>(index)) : nullptr;
}

Gdiplus::Font* CPropertyLink::GetFont(int id, float scale, int index)
{
    return m_module ? m_module->R2L_GetFont(id, scale, static_cast<short>(index)) : nullptr;
}

Gdiplus::Bitmap* CPropertyLink::GetBitmap(int id, int index)
{
    return m_module ? m_module->R2L_GetBitmap(id, static_cast<short>(index)) : nullptr;
}

// ---- The owner, for the module's input ports --------------------------------------------

namespace {

// The owner's output for the index, or null when the owner's own pull answers.
CConnectorOut* OwnerOutput(CInst* owner, WORD index)
{
    // With two outputs, indexes 0 and 1 go to the output connectors, while index 2 yields null and
    // is passed on to the owner's own R2L function.
    return index < owner->GetOutputCount() ? owner->GetOutput(index) : nullptr;
}

} // namespace

// Forms the whole body of an owner read: it returns on every path and expects a local named index.
// The owner is tested first because OwnerOutput uses it unchecked. The name is pasted, so GetInt
// calls GetInt on the output or R2L_GetInt on the owner, and only the latter receives the index.
// At least one further argument is needed, since a comma follows the list.
#define QM_OWNER_READ(result, name, zero, ...)                                                                         \
    if (!m_owner || IsOffOwner(index))                                                                                 \
        return zero;                                                                                                   \
    if (CConnectorOut* output = OwnerOutput(m_owner, index))                                                           \
        return output->name(__VA_ARGS__);                                                                              \
    return m_owner->R2L_##name(__VA_ARGS__, static_cast<short>(index))

bool CPropertyLink::GetOwnerBoolean(int id, WORD index)
{
    QM_OWNER_READ(bool, GetBoolean, false, id);
}

int CPropertyLink::GetOwnerInt(int id, WORD index)
{
    QM_OWNER_READ(int, GetInt, 0, id);
}

float CPropertyLink::GetOwnerFloat(int id, WORD index)
{
    QM_OWNER_READ(float, GetFloat, 0.0f, id);
}

CString CPropertyLink::GetOwnerString(int id, WORD index)
{
    QM_OWNER_READ(CString, GetString, CString(), id);
}

Gdiplus::StringFormat* CPropertyLink::GetOwnerStringFormat(int id, WORD index)
{
    QM_OWNER_READ(Gdiplus::StringFormat*, GetStringFormat, nullptr, id);
}

Gdiplus::Color* CPropertyLink::GetOwnerColor(int id, WORD index)
{
    QM_OWNER_READ(Gdiplus::Color*, GetColor, nullptr, id);
}

Gdiplus::Pen* CPropertyLink::GetOwnerPen(int id, float scale, WORD index)
{
    // The scale travels with the id: the output gets both, the owner gets both and then the index.
    QM_OWNER_READ(Gdiplus::Pen*, GetPen, nullptr, id, scale);
}

Gdiplus::Font* CPropertyLink::GetOwnerFont(int id, float scale, WORD index)
{
    QM_OWNER_READ(Gdiplus::Font*, GetFont, nullptr, id, scale);
}

Gdiplus::Bitmap* CPropertyLink::GetOwnerBitmap(int id, WORD index)
{
    QM_OWNER_READ(Gdiplus::Bitmap*, GetBitmap, nullptr, id);
}

#undef QM_OWNER_READ

CString CPropertyLink::GetOwnerLabel() const
{
    // The label belongs to the owner as a whole, so no index is tested.
    return m_owner ? m_owner->GetLabel() : CString();
}

void CPropertyLink::NotifyOwner(int id, int index)
{
    // Changes reported without an owner are dropped.
    if (m_owner)
        m_owner->OnPropertyChanged(id, index);
}

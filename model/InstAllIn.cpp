/*
 * Brings a signal into a module: output 0 of the port feeds the components inside, while an input
 * connector of the parent module, found through m_inIndex, faces the outside. Pulls that arrive at
 * the output are relayed to that connector through GetPullTarget. The type of output 0 is the
 * port's type; when links or the user change it, a parent that is itself nested updates its input
 * types. The module holds the connector, except between DetachLinks and AttachLinks, when the port
 * keeps it in m_detachedConnector.
 */
#include "model/InstAllIn.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/InstCustom.h"
#include "model/PortFlags.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

namespace {

constexpr WORD kPortRecordVersion = 145; // from here every port writes type, flags and text
constexpr WORD kFlagsVersion = 6;
constexpr WORD kBooleanFlagsVersion = 60; // before it the flags byte was a boolean
constexpr WORD kPortTextVersion = 11;
constexpr WORD kLabelSwapVersion = 127; // before it label and port text were exchanged

struct LegacyPortRow {
    short typeId;
    int type;
};

// The ids that once named type-specific input ports.
constexpr LegacyPortRow kLegacyInputPorts[] = {
    {2, ctString}, {3, ctFloat}, {23, ctPoly},     {60, ctView},    {73, ctMidi},  {75, ctMono}, {80, ctColour},
    {82, ctArea},  {91, ctInt},  {112, ctTrigger}, {114, ctBitmap}, {122, ctNone}, {135, ctBus},
};

} // namespace

REGISTER_COMPONENT_CLASS(CInstAllIn, CInstAllIn::Create);

// The base is given kTypeId whatever id was asked for; the older id only selects a preset. Id 3,
// for example, gives a ctFloat port marked pfFixed.
CInstAllIn::CInstAllIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TPullRelay<CInst>(kTypeId, engine, parent, x, y), CModulePortState(typeId)
{
    for (const LegacyPortRow& row : kLegacyInputPorts) {
        if (row.typeId != typeId)
            continue;
        if (CConnectorOut* output = GetOutput(0))
            output->SetType(row.type);
        m_portFlags = pfFixed;
        if (parent && parent->GetParent())
            parent->UpdateInputTypes();
    }
}

// Calls into the module, so m_parent must still be alive or have been cleared by now.
CInstAllIn::~CInstAllIn()
{
    // A port that is freed while its module still lists it (one that was
    // created and never added) takes its module connector with it.
    if (m_parent && !m_detachedConnector)
        m_parent->TakeInputPort(this);
}

std::unique_ptr<CInst> CInstAllIn::Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    auto port = std::make_unique<CInstAllIn>(typeId, engine, parent, x, y);
    if (parent) {
        // The connector goes to the end of the list, so its index is the present count. Its last
        // argument grows with it: 2, 4 and 6 for ports 0, 1 and 2.
        const int index = parent->GetInputPortCount();
        auto connector = std::make_unique<CConnectorIn>(parent, index, -1, static_cast<short>(2 * index + 2));
        connector->SetType(port->GetPortType());
        port->m_inIndex = index;
        // The module takes over the connector but gets only a plain pointer to the port, which
        // stays with the caller.
        parent->AppendInputPort(port.get(), std::move(connector));
    }
    return port;
}

int CInstAllIn::GetPortType()
{
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetType() : ctNone;
}

bool CInstAllIn::IsPolyOrMonoStreamPort()
{
    // Without the :: the name would find this member, which takes no arguments, and the call would
    // not compile.
    return ::IsPolyOrMonoStreamPort(m_portFlags, GetPortType());
}

// ---- Record ------------------------------------------------------------------------

void CInstAllIn::SaveData(CArchive& ar)
{
    // Must stay in step with the newest branch of LoadData, which reads the type as an int.
    ar << static_cast<int>(GetPortType()) << m_portFlags << m_portText;
}

void CInstAllIn::LoadData(CArchive& ar, WORD version)
{
    // Stays -1 when the file gives no type: before version 145 a port created from an older id
    // reads nothing here and keeps the type its constructor set.
    int type = -1;
    if (version >= kPortRecordVersion) {
        ar >> type >> m_portFlags >> m_portText;
    } else if (m_createdTypeId == kTypeId) {
        BYTE stored;
        ar >> stored;
        type = stored;
        if (version >= kFlagsVersion) {
            ar >> m_portFlags;
            // In a version 50 file, for example, any nonzero flags value becomes pfFixed alone.
            if (version < kBooleanFlagsVersion && m_portFlags)
                m_portFlags = pfFixed;
        }
        if (version >= kPortTextVersion)
            ar >> m_portText;
    }
    if (type >= 0)
        if (CConnectorOut* output = GetOutput(0))
            output->SetType(MapStoredPortType(type));
    // The record's label has to be loaded before this point for the exchange to work. An empty
    // port text leaves the label in place.
    if (version < kLabelSwapVersion && !m_portText.IsEmpty()) {
        const CString label = m_label;
        m_label = m_portText;
        m_portText = label;
    }
}

CInst* CInstAllIn::Duplicate(CInstCustom* target)
{
    auto* copy = static_cast<CInstAllIn*>(CInst::Duplicate(target));
    if (!copy)
        return nullptr;
    // A type that was not fixed came from links, so the copy starts again from Template. A fixed
    // stream port goes back to its generic stream type, and any other fixed type is kept.
    if (!(m_portFlags & pfFixed))
        copy->SetOutputType(0, ctTemplate);
    else if (const int generic = GenericStreamTypeForFlags(m_portFlags))
        copy->SetOutputType(0, generic);
    return copy;
}

// ---- Removal and re-insertion ---------------------------------------------------------

void CInstAllIn::DetachLinks()
{
    CInst::DetachLinks();
    if (!m_parent || m_detachedConnector)
        return;
    // Holding the connector also marks the port as taken out: a second call returns early, and the
    // destructor does not ask the module for it again.
    m_detachedConnector = m_parent->TakeInputPort(this);
    if (m_detachedConnector)
        m_detachedConnector->DetachLinks();
}

void CInstAllIn::AttachLinks()
{
    if (m_parent && m_detachedConnector) {
        // The plain pointer is taken first because the move empties m_detachedConnector. The
        // connector must be back in the module before its links are restored.
        CConnectorIn* connector = m_detachedConnector.get();
        m_parent->PutBackInputPort(this, std::move(m_detachedConnector), m_inIndex);
        connector->ReattachLinks();
    }
    CInst::AttachLinks();
}

RectF CInstAllIn::GetLabelRect(const PointF& position)
{
    // For a position of (10, 10) and a symbol 6 wide, the rectangle starts at (9, 8.5) and
    // measures 6 by 2.
    const float width = m_symbol ? m_symbol->GetWidth() : 0.0f;
    return RectF(position.X - 1.0f, position.Y - 1.5f, width, 2.0f);
}

// ---- Types -------------------------------------------------------------------------------

bool CInstAllIn::IsOutputTemplate(short index)
{
    return index == 0 && FollowsLinks(GetPortType());
}

bool CInstAllIn::IsOutputStream(short index)
{
    return index == 0 && IsStreamPort(GetPortType());
}

bool CInstAllIn::IsOutputStreamBool(short index)
{
    return index == 0 && IsStreamBooleanPort(GetPortType());
}

bool CInstAllIn::IsOutputStreamDouble(short index)
{
    return index == 0 && IsStreamDoublePort(GetPortType());
}

std::vector<int> CInstAllIn::GetAllowedOutputTypes(short index)
{
    return index == 0 ? BuildConnectorTypeMenuOrder() : std::vector<int>{};
}

void CInstAllIn::OnOutputLinksChanged(short /*index*/)
{
    CConnectorOut* output = GetOutput(0);
    if (!output)
        return;
    CConnectorIn* moduleInput = ModuleInput("OnOutputLinksChanged", false);
    // An open port adopts the type of its consumer, unless that is none or also Template, and
    // notes the stream bit for the later fallback.
    if (GetPortType() == ctTemplate) {
        const int linked = output->GetLinkedInputType(NewTriggerId());
        if (linked != ctNone && linked != ctTemplate) {
            output->SetType(linked);
            m_portFlags |= StreamBitForType(linked);
        }
    } else if (!output->HasLinks()) {
        // Once the last inner link is gone, flags with a stream kind bring back the generic type,
        // also on the module's connector. Otherwise the port reopens only if it is not fixed and
        // nothing is linked outside.
        if (const int generic = GenericStreamTypeForFlags(m_portFlags)) {
            output->SetType(generic);
            if (moduleInput)
                moduleInput->SetInOutType(NewTriggerId(), generic);
        } else if (!(m_portFlags & pfFixed) && !(moduleInput && moduleInput->HasLinks())) {
            output->SetType(ctTemplate);
            m_portFlags = 0;
        }
    }
    if (m_parent && m_parent->GetParent())
        m_parent->UpdateInputTypes();
}

void CInstAllIn::SetOutputType(short index, int type)
{
    CConnectorOut* output = GetOutput(index);
    if (!output)
        return;
    // The flags are taken from the type asked for, before a linked type can replace Template
    // below, so an adopted type is not recorded as the user's choice.
    m_portFlags = PortFlagsForType(type);
    if (type == ctTemplate && index == 0) {
        const int linked = output->GetLinkedInputType(NewTriggerId());
        if (linked != ctNone && linked != ctTemplate)
            type = linked;
    }
    output->SetType(type);
    if (index == 0 && (type == ctStream || type == ctStreamBoolean || type == ctStreamDouble)) {
        output->UpdateStreamType(NewTriggerId());
        // If R2L_SetInOutType has meanwhile given the port another type, it has also told the
        // module's connector, so only an unchanged type is passed on here.
        if (GetPortType() == type)
            if (CConnectorIn* moduleInput = ModuleInput("SetOutputType", false))
                moduleInput->SetInOutType(NewTriggerId(), type);
    }
    if (m_parent && m_parent->GetParent())
        m_parent->UpdateInputTypes();
}

void CInstAllIn::R2L_SetInOutType(int id, int type, short /*index*/)
{
    int adopted;
    if (IsStreamPort(GetPortType())) {
        adopted = type;
    } else if (IsStreamBooleanPort(GetPortType())) {
        // Keeps the boolean kind of the port: ctPoly becomes ctPolyBoolean, while an unrelated
        // type such as ctFloat falls back to ctStreamBoolean. The double branch works the same way
        // and also accepts ctMono4Double.
        adopted = type == ctPoly                                     ? ctPolyBoolean
                  : type == ctMono                                   ? ctMonoBoolean
                  : (type == ctPolyBoolean || type == ctMonoBoolean) ? type
                                                                     : ctStreamBoolean;
    } else if (IsStreamDoublePort(GetPortType())) {
        adopted = type == ctPoly                                                            ? ctPolyDouble
                  : type == ctMono                                                          ? ctMonoDouble
                  : (type == ctPolyDouble || type == ctMonoDouble || type == ctMono4Double) ? type
                                                                                            : ctStreamDouble;
    } else {
        return; // only stream ports take a type from their consumers
    }
    if (CConnectorOut* output = GetOutput(0))
        output->SetType(adopted);
    // Passing on the same id keeps the request one wave as it leaves the module.
    if (CConnectorIn* moduleInput = ModuleInput("R2L_SetInOutType", false))
        moduleInput->SetInOutType(id, adopted);
}

// ---- Pulls -------------------------------------------------------------------------------

CConnectorIn* CInstAllIn::ModuleInput(LPCSTR operation, bool report)
{
    // An index of -1 means the port has no module connector. The message appears only if report is
    // set; a missing parent gives null silently.
    if (m_inIndex == -1) {
        if (report) {
            CString text;
            text.Format("CInstAllIn::%s> m_inIndex==-1", operation);
            AfxMessageBox(text, MB_OK);
        }
        return nullptr;
    }
    return m_parent ? m_parent->GetInput(m_inIndex) : nullptr;
}

CConnectorIn* CInstAllIn::GetPullTarget(short /*index*/, LPCSTR operation)
{
    // The index is ignored because the port has a single counterpart on the module, whichever
    // output is asked.
    return ModuleInput(operation);
}

void CInstAllIn::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    // The process is stored before the call is relayed, so it is already set while the producers
    // outside initialise.
    SetSoundProcess(process);
    TPullRelay<CInst>::R2L_InitData(id, process, index);
}

CInstModuleGui* CInstAllIn::R2L_GetModuleGui(int id, short /*index*/)
{
    // Looks up the connector with reporting off, so a port without one answers null and shows no
    // message.
    CConnectorIn* moduleInput = ModuleInput("R2L_GetModuleGui", false);
    return moduleInput ? moduleInput->GetModuleGui(id) : nullptr;
}

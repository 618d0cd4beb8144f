/*
 * Links the inside of a module to one of its output connectors: pushes arriving at the port's
 * input go out through module output m_outIndex. Create makes port and connector as a pair;
 * DetachLinks moves the connector into the port on removal and AttachLinks hands it back. The
 * port's type lives in its input connector, and an unfixed port adopts it from its links. Type and
 * activity waves carry ids, so a repeat of the last one is not processed again.
 */
#include "model/InstAllOut.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/InstCustom.h"
#include "model/PortFlags.h"
#include "model/RunTimeId.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

namespace {

constexpr WORD kPortRecordVersion = 145;
constexpr WORD kFlagsVersion = 6;
constexpr WORD kBooleanFlagsVersion = 60;
constexpr short kFirstOutputX = 5; // a new module's width less one
// Older files keep the port text in the label, after this marker.
constexpr LPCSTR kPortTextMarker = "{$ss$}";

struct LegacyPortRow {
    short typeId;
    int type;
};

// The ids that once named type-specific output ports.
constexpr LegacyPortRow kLegacyOutputPorts[] = {
    {4, ctString}, {5, ctFloat},     {9, ctMono},     {10, ctMono},   {24, ctPoly},
    {61, ctView},  {74, ctMidi},     {76, ctMono},    {81, ctColour}, {83, ctArea},
    {92, ctInt},   {113, ctTrigger}, {115, ctBitmap}, {123, ctNone},  {136, ctBus},
};

} // namespace

REGISTER_COMPONENT_CLASS(CInstAllOut, CInstAllOut::Create);

CInstAllOut::CInstAllOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TPushRelay<CInst>(kTypeId, engine, parent, x, y), CModulePortState(typeId)
{
    // An id from the table, such as 92, gives the input its type (ctInt) and fixes it; 139 matches
    // no row. The base gets kTypeId either way, while CModulePortState receives the id that was
    // asked for.
    for (const LegacyPortRow& row : kLegacyOutputPorts) {
        if (row.typeId != typeId)
            continue;
        if (CConnectorIn* input = GetInput(0))
            input->SetType(row.type);
        m_portFlags = pfFixed;
        if (parent && parent->GetParent())
            parent->UpdateOutputTypes();
    }
    QueueForInit();
}

CInstAllOut::~CInstAllOut()
{
    // A port that is freed while its module still lists it (one that was
    // created and never added) takes its module connector with it.
    if (m_parent && !m_detachedConnector)
        m_parent->TakeOutputPort(this);
}

std::unique_ptr<CInst> CInstAllOut::Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    auto port = std::make_unique<CInstAllOut>(typeId, engine, parent, x, y);
    if (parent) {
        // The count before appending is the new port's index. Connectors sit two units apart, so
        // index 0 gets y = 2 and index 2 gets y = 6.
        const int index = parent->GetOutputPortCount();
        auto connector =
            std::make_unique<CConnectorOut>(parent, index, kFirstOutputX, static_cast<short>(2 * index + 2));
        connector->SetType(port->GetPortType());
        port->m_outIndex = index;
        parent->AppendOutputPort(port.get(), std::move(connector));
    }
    return port;
}

int CInstAllOut::GetPortType()
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetType() : ctNone;
}

bool CInstAllOut::IsPolyOrMonoStreamPort()
{
    // The :: is needed: without it the lookup finds this member, which takes no arguments.
    return ::IsPolyOrMonoStreamPort(m_portFlags, GetPortType());
}

// ---- Record ------------------------------------------------------------------------

void CInstAllOut::SaveData(CArchive& ar)
{
    ar << static_cast<int>(GetPortType()) << m_portFlags << m_portText;
}

void CInstAllOut::LoadData(CArchive& ar, WORD version)
{
    // -1 means that no type was read, as for an old record of a type-specific id, whose type the
    // constructor has set.
    int type = -1;
    if (version >= kPortRecordVersion) {
        ar >> type >> m_portFlags >> m_portText;
    } else if (m_createdTypeId == kTypeId) {
        ar >> type;
        if (version >= kFlagsVersion) {
            ar >> m_portFlags;
            // Before version 60 the field held a plain yes or no, so any nonzero value becomes
            // pfFixed.
            if (version < kBooleanFlagsVersion)
                m_portFlags = m_portFlags ? pfFixed : 0;
        }
    }
    if (type >= 0)
        if (CConnectorIn* input = GetInput(0))
            input->SetType(MapStoredPortType(type));
    if (version < kPortRecordVersion) {
        // A label "Level{$ss$}abc" has the marker at 5, so the text starts at 5 + 6 = 11:
        // m_portText becomes "abc" and m_label "Level".
        const int marker = m_label.Find(kPortTextMarker);
        if (marker >= 0) {
            m_portText = m_label.Mid(marker + static_cast<int>(CString(kPortTextMarker).GetLength()));
            m_label = m_label.Left(marker);
        }
    }
}

CInst* CInstAllOut::Duplicate(CInstCustom* target)
{
    auto* copy = static_cast<CInstAllOut*>(CInst::Duplicate(target));
    if (!copy)
        return nullptr;
    // An unfixed port took its type from its own links, so the copy goes back to ctTemplate and
    // can adopt one from the links it gets.
    if (!(m_portFlags & pfFixed))
        copy->SetInputType(0, ctTemplate);
    else if (const int generic = GenericStreamTypeForFlags(m_portFlags))
        copy->SetInputType(0, generic);
    return copy;
}

// ---- Removal and re-insertion ---------------------------------------------------------

void CInstAllOut::DetachLinks()
{
    CInst::DetachLinks();
    // A second call must not take the connector again. m_outIndex is left as it is, because
    // AttachLinks puts the connector back at that index.
    if (!m_parent || m_detachedConnector)
        return;
    m_detachedConnector = m_parent->TakeOutputPort(this);
    if (m_detachedConnector)
        m_detachedConnector->DetachLinks();
}

void CInstAllOut::AttachLinks()
{
    if (m_parent && m_detachedConnector) {
        // The raw pointer is taken first because ownership moves to the module on the next line.
        CConnectorOut* connector = m_detachedConnector.get();
        m_parent->PutBackOutputPort(this, std::move(m_detachedConnector), m_outIndex);
        connector->ReattachLinks();
    }
    CInst::AttachLinks();
}

void CInstAllOut::Initialise()
{
    // A fresh id gets past the m_lastId check, so a mono or poly port announces its type to its
    // input at once.
    if (GetEngine() && IsPolyOrMonoStreamPort())
        L2R_UpdateStreamType(NewTriggerId(), 0);
}

// ---- Types -------------------------------------------------------------------------------

bool CInstAllOut::IsInputTemplate(short index)
{
    return index == 0 && FollowsLinks(GetPortType());
}

bool CInstAllOut::IsInputStream(short index)
{
    return index == 0 && IsStreamPort(GetPortType());
}

bool CInstAllOut::IsInputStreamBool(short index)
{
    return index == 0 && IsStreamBooleanPort(GetPortType());
}

bool CInstAllOut::IsInputStreamDouble(short index)
{
    return index == 0 && IsStreamDoublePort(GetPortType());
}

std::vector<int> CInstAllOut::GetAllowedInputTypes(short index)
{
    return index == 0 ? BuildConnectorTypeMenuOrder() : std::vector<int>{};
}

void CInstAllOut::OnInputLinksChanged(short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    if (!input)
        return;
    CConnectorOut* moduleOutput = ModuleOutput("OnInputLinksChanged", false);
    // A port on ctTemplate adopts the type of its source, say ctFloat. Unless fixed, it falls back
    // to ctTemplate when neither its input nor the module output has links; a link left on either
    // side keeps ctFloat.
    if (GetPortType() == ctTemplate) {
        const int source = input->GetSourceType();
        if (source != ctNone && source != ctTemplate) {
            input->SetType(source);
            m_portFlags |= StreamBitForType(source);
        }
    } else if (!(m_portFlags & pfFixed) && !input->HasLinks() && !(moduleOutput && moduleOutput->HasLinks())) {
        input->SetType(ctTemplate);
        m_portFlags = 0;
    }
    if (m_parent && m_parent->GetParent())
        m_parent->UpdateOutputTypes();
}

void CInstAllOut::SetInputType(short index, int type)
{
    SetPortType(index, type, true);
}

void CInstAllOut::SetPortType(short index, int type, bool setFlags)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    if (setFlags)
        m_portFlags = PortFlagsForType(type);
    input->SetType(type);
    CConnectorOut* moduleOutput = ModuleOutput("SetPortType", false);
    if (type == ctStream || type == ctStreamBoolean || type == ctStreamDouble) {
        if (moduleOutput) {
            moduleOutput->SetType(type);
            moduleOutput->UpdateStreamType(NewTriggerId());
        }
    } else if (type == ctTemplate && index == 0) {
        // Asking for ctTemplate on a linked port takes the source's type at once; with no source
        // it stays ctTemplate.
        const int source = input->GetSourceType();
        input->SetType(source != ctNone ? source : ctTemplate);
    }
    if (m_parent && m_parent->GetParent())
        m_parent->UpdateOutputTypes();
}

void CInstAllOut::L2R_UpdateStreamType(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    // A mono or poly port stops the wave and sends its own type back to its input under a new id.
    // Other ports pass the wave outward with the same id.
    if (IsPolyOrMonoStreamPort()) {
        if (CConnectorIn* input = GetInput(0))
            input->SetInOutType(NewTriggerId(), input->GetType());
    } else if (CConnectorOut* moduleOutput = ModuleOutput("L2R_UpdateStreamType", false)) {
        moduleOutput->UpdateStreamType(id);
    }
}

bool CInstAllOut::L2R_StreamIsActive(int id, short index)
{
    // If a feedback loop brings the same id back during the walk, it gets the last stored
    // m_activity, which ends the recursion.
    if (UpdateIfChanged(id, m_lastActivityId))
        m_activity = TPushRelay<CInst>::L2R_StreamIsActive(id, index);
    return m_activity;
}

void CInstAllOut::R2L_SetInOutType(int id, int type, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastTypeRequestId))
        return;
    const int own = GetPortType();
    if (!IsStreamPort(own) && !IsStreamBooleanPort(own) && !IsStreamDoublePort(own))
        return;
    CConnectorIn* input = GetInput(0);
    if (CConnectorOut* moduleOutput = ModuleOutput("R2L_SetInOutType", false))
        moduleOutput->SetType(type);
    if (input)
        input->SetInOutType(id, type);
}

// ---- Pushes ------------------------------------------------------------------------------

CConnectorOut* CInstAllOut::ModuleOutput(LPCSTR operation, bool report)
{
    // Type updates pass false for report and skip an unbound port quietly; pushes keep the default
    // and show the message. A missing parent gives null without one.
    if (m_outIndex == -1) {
        if (report) {
            CString text;
            text.Format("CInstAllOut::%s> m_outIndex==-1", operation);
            AfxMessageBox(text, MB_OK);
        }
        return nullptr;
    }
    return m_parent ? m_parent->GetOutput(m_outIndex) : nullptr;
}

CConnectorOut* CInstAllOut::GetPushTarget(short /*index*/, LPCSTR operation)
{
    return ModuleOutput(operation);
}

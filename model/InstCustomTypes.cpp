// Port types of a module: each pair of an inner port connector c and an
// outer module connector m settles one type, from the user's choice or from
// the links on either side; stream kinds settle by waves across the boundary.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/PortFlags.h"

namespace {

// One flag shared by all modules. The scope in Load clears it rather than restoring an earlier
// value; that works there because nested modules have finished loading before the outer one sets
// it.
bool adoptingTypes = false;

// 0 and Template say nothing about a type.
int Known(int type)
{
    return type == ctNone ? ctTemplate : type;
}

} // namespace

bool CInstCustom::IsAdoptingTypes()
{
    return adoptingTypes;
}

void CInstCustom::SetAdoptingTypes(bool adopting)
{
    adoptingTypes = adopting;
}

// While the engine is loading, the base step is left out but the stream types still travel inwards
// from the inputs. LoadModuleResource turns loading off beforehand, so a built-in module does get
// the base step.
void CInstCustom::Initialise()
{
    IModelEngine* engine = GetEngine();
    if (!engine || !engine->IsLoading())
        CInst::Initialise();
    if (engine)
        for (int i = 0; i < GetInputPortCount(); ++i)
            if (m_inPorts[i]->IsPolyOrMonoStreamPort())
                L2R_UpdateStreamType(NewTriggerId(), static_cast<short>(i));
}

// Children come first, so their types are set up before this module sends its own stream types
// through them. Each level pairs its own suspend with a resume.
void CInstCustom::InitialiseNoRedraw()
{
    IModelEngine* engine = GetEngine();
    if (engine)
        engine->SuspendRedraws();
    for (std::size_t c = 0; c < m_children.size(); ++c)
        m_children[c]->InitialiseNoRedraw();
    if (engine)
        for (int i = 0; i < GetInputPortCount(); ++i)
            if (m_inPorts[i]->IsPolyOrMonoStreamPort())
                L2R_UpdateStreamType(NewTriggerId(), static_cast<short>(i));
    if (engine)
        engine->ResumeRedraws();
}

void CInstCustom::OnInputLinksChanged(short index)
{
    CInstAllIn* port = GetInputPort(index);
    CConnectorOut* c = port ? port->GetOutput(0) : nullptr;
    CConnectorIn* m = GetInput(index);
    // Only a Template connector that is still open takes the type of the new source; a settled one
    // is left alone. UpdateInputTypes then copies the type to the outer connector, and returns
    // both to Template once neither side has links.
    if (c && m && port->IsOutputTemplate(0) && c->GetType() == ctTemplate) {
        const int t = m->GetSourceType();
        if (t != ctNone && t != ctTemplate) {
            c->SetType(t);
            port->AddPortFlags(StreamBitForType(t));
        }
    }
    UpdateInputTypes();
}

void CInstCustom::OnOutputLinksChanged(short index)
{
    CInstAllOut* port = GetOutputPort(index);
    if (!port)
        return;
    // The three stream kinds are put back to their generic type and return early, so the template
    // handling below does not touch them.
    if (IsOutputStream(index)) {
        port->SetPortType(0, ctStream, false);
        return;
    }
    if (port->IsInputStreamBool(0)) {
        port->SetPortType(0, ctStreamBoolean, false);
        return;
    }
    if (port->IsInputStreamDouble(0)) {
        port->SetPortType(0, ctStreamDouble, false);
        return;
    }
    CConnectorIn* c = port->GetInput(0);
    CConnectorOut* m = GetOutput(index);
    if (c && m && port->IsInputTemplate(0) && c->GetType() == ctTemplate) {
        // For an output the type comes from the inputs it feeds, the reverse of
        // OnInputLinksChanged, which asks the source.
        const int t = m->GetLinkedInputType(NewTriggerId());
        if (t != ctNone && t != ctTemplate) {
            c->SetType(t);
            port->AddPortFlags(StreamBitForType(t));
        }
    }
    UpdateOutputTypes();
}

// Ports and connectors are paired by index, so both lists must be in the same order; Load calls
// SortPorts before this for that reason.
void CInstCustom::UpdateInputTypes()
{
    for (int i = 0; i < GetInputPortCount(); ++i) {
        CInstAllIn* port = m_inPorts[i];
        CConnectorOut* c = port->GetOutput(0);
        CConnectorIn* m = GetInput(i);
        if (!c || !m)
            continue;
        int t;
        if (!port->IsOutputTemplate(0)) {
            if (port->IsPolyOrMonoStreamPort())
                m->SetInOutType(NewTriggerId(), c->GetType());
            t = c->GetType();
        } else if (c->GetType() != ctTemplate) {
            t = Known(c->GetType());
            // A settled type lasts as long as one side is linked. Without links the port opens
            // again to any type, except while Load adopts types: then the type that was read stays
            // although nothing is linked.
            if (!c->HasLinks() && !m->HasLinks() && !IsAdoptingTypes()) {
                port->SetPortFlags(0);
                t = ctTemplate;
            }
        } else if (!c->HasLinks()) {
            // An open port asks whichever side is linked: the outer source here, the inner
            // consumers in the next branch. If both sides are linked and the type is still open,
            // it stays Template.
            t = m->HasLinks() && GetEngine() ? Known(m->GetSourceType()) : ctTemplate;
        } else if (!m->HasLinks() && GetEngine()) {
            t = Known(c->GetLinkedInputType(NewTriggerId()));
        } else {
            t = ctTemplate;
        }
        m->SetType(t);
        c->SetType(t);
    }
}

void CInstCustom::UpdateOutputTypes()
{
    for (int i = 0; i < GetOutputPortCount(); ++i) {
        CInstAllOut* port = m_outPorts[i];
        CConnectorIn* c = port->GetInput(0);
        CConnectorOut* m = GetOutput(i);
        if (!c || !m)
            continue;
        const int generic = port->IsInputStream(0)         ? ctStream
                            : port->IsInputStreamBool(0)   ? ctStreamBoolean
                            : port->IsInputStreamDouble(0) ? ctStreamDouble
                                                           : ctNone;
        // The inner connector returns to the generic kind before the update through the outer one.
        // The test afterwards reads its type again, so the kind is passed inwards if that update
        // left it generic or if nothing is linked outside.
        if (generic != ctNone) {
            c->SetType(generic);
            m->UpdateStreamType(NewTriggerId());
            if ((!m->HasLinks() || c->GetType() == generic) && GetEngine())
                c->SetInOutType(NewTriggerId(), c->GetType());
        } else if (port->IsPolyOrMonoStreamPort()) {
            c->SetInOutType(NewTriggerId(), c->GetType());
        }

        int t;
        if (!port->IsInputTemplate(0)) {
            // Even a port with a fixed type goes through Known here, so ctNone ends as Template on
            // both sides; the input side keeps the inner type as it is.
            t = Known(c->GetType());
        } else if (c->GetType() != ctTemplate) {
            t = Known(c->GetType());
            if (!c->HasLinks() && !m->HasLinks() && !IsAdoptingTypes()) {
                port->SetPortFlags(0);
                t = ctTemplate;
            }
        } else if (!c->HasLinks() && m->HasLinks() && GetEngine()) {
            // With links on the outside only, the consumers decide; with links on the inside only,
            // the inner source does.
            t = Known(m->GetLinkedInputType(NewTriggerId()));
        } else if (c->HasLinks() && !m->HasLinks() && GetEngine()) {
            t = Known(c->GetSourceType());
        } else {
            t = ctTemplate;
        }
        m->SetType(t);
        c->SetType(t);
    }
}

// A module without inputs or without outputs does not qualify. The boolean and double streams do
// not count, nor does a port still at Template.
bool CInstCustom::IsStreamOnlyModule()
{
    const auto streamOnly = [](int type) { return type == ctMono || type == ctStream || type == ctMidi; };
    if (GetInputCount() == 0 || GetOutputCount() == 0)
        return false;
    for (int i = 0; i < GetInputCount(); ++i)
        if (!streamOnly(GetInput(i)->GetType()))
            return false;
    for (int i = 0; i < GetOutputCount(); ++i)
        if (!streamOnly(GetOutput(i)->GetType()))
            return false;
    return true;
}

bool CInstCustom::IsMidiToStereoModule()
{
    const auto audio = [](int type) { return type == ctMono || type == ctStream; };
    // The counts are tested before the connectors are fetched, so no missing index is asked for.
    return GetInputCount() == 1 && GetInput(0)->GetType() == ctMidi && GetOutputCount() == 2
           && audio(GetOutput(0)->GetType()) && audio(GetOutput(1)->GetType());
}

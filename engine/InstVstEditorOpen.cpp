#include "engine/InstVstEditorOpen.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

CInstVSTEditorOpen::CInstVSTEditorOpen(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, x, y)
{
    SetListed(true);
}

CInstVSTEditorOpen::~CInstVSTEditorOpen()
{
    SetListed(false);
}

void CInstVSTEditorOpen::SetListed(bool listed)
{
    if (listed && m_listedWith == nullptr) {
        m_listedWith = GetSynth();
        if (m_listedWith)
            m_listedWith->AddEditorOpenComponent(this);
    } else if (!listed && m_listedWith != nullptr) {
        m_listedWith->RemoveEditorOpenComponent(this);
        m_listedWith = nullptr;
    }
}

void CInstVSTEditorOpen::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
}

void CInstVSTEditorOpen::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
}

void CInstVSTEditorOpen::OnRemoved()
{
    CInst::OnRemoved();
    SetListed(false);
}

void CInstVSTEditorOpen::OnInserted()
{
    CInst::OnInserted();
    SetListed(true);
}

bool CInstVSTEditorOpen::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    CSynth* synth = GetSynth();
    return synth && synth->m_editorOpen.load();
}

void SetEditorOpen(CSynth* engine, bool open)
{
    if (engine == nullptr)
        return;
    const auto& components = engine->GetEditorOpenComponents();
    if (open == engine->m_editorOpen.load() || components.Empty()) {
        engine->m_editorOpen = open;
        return;
    }
    engine->m_editorOpen = open;
    const int id = components.Items().front()->NewTriggerId();
    components.Notify([id](CInst* component) {
        if (CConnectorOut* output = component->GetOutput(0))
            output->Trigger(id);
    });
}

REGISTER_COMPONENT_CLASS(CInstVSTEditorOpen, CreateComponentOf<CInstVSTEditorOpen>);

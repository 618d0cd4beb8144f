/*
 * Answers whether the engine's editor is open, and keeps the component in that engine's listener
 * list while attached. Construction, attaching and insertion add it; their opposites remove it,
 * all through SetListed.
 */
#include "engine/InstVstEditorOpen.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

CInstVSTEditorOpen::CInstVSTEditorOpen(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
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
        // Kept so that the removal reaches the same engine. Without an engine it stays null, and a
        // later attach tries again.
        m_listedWith = SynthOf(GetEngine());
        if (m_listedWith)
            m_listedWith->AddListener<CInst>(this);
    } else if (!listed && m_listedWith != nullptr) {
        m_listedWith->RemoveListener<CInst>(this);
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
    // Attaching and inserting may both run; the second finds m_listedWith set and adds nothing.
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
    CSynth* synth = SynthOf(GetEngine());
    return synth && synth->IsEditorOpen();
}

REGISTER_COMPONENT_CLASS(CInstVSTEditorOpen, CreateComponentOf<CInstVSTEditorOpen>);

/*
 * Splits a block into equal sections that point into its own bytes. A trigger, an initialisation
 * or an attach of the links pulls the inputs, rebuilds the sections and fires output 0. The
 * component stays registered with the source and drops the sections when that block is released or
 * the links are detached.
 */
#include "components/data/memory/InstMemToMemArray.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

CInstMemToMemArray::CInstMemToMemArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstMemToMemArray::~CInstMemToMemArray()
{
    if (m_source)
        m_source->RemoveReferrer(this);
}

CInstMemToMemArray::Sections CInstMemToMemArray::Build(int id)
{
    Sections previous = std::move(m_sections);
    m_sections.clear();
    m_array.clear();
    if (m_source)
        m_source->RemoveReferrer(this);
    m_source = PullMem(*this, 0, id);
    if (!m_source)
        return previous;
    const int floats = PullInt(*this, 1, id);
    // Also rules out a section longer than the source, so count is at least 1. A 40-byte source
    // with 3 floats per section gives length 12 and three sections; the last 4 bytes belong to
    // none.
    if (floats >= 1 && floats <= m_source->GetSize() / 4) {
        const int length = floats * 4;
        const int count = m_source->GetSize() / length;
        for (int k = 0; k < count; ++k) {
            m_sections.push_back(std::make_unique<CMemBlock>(m_source->GetData() + k * length, length, 0));
            m_array.push_back(m_sections.back().get());
        }
    }
    m_source->AddReferrer(this);
    return previous;
}

void CInstMemToMemArray::Forget()
{
    m_sections.clear();
    m_array.clear();
    m_source = nullptr;
}

void CInstMemToMemArray::L2R_TriggerId(int id, short)
{
    AssignNewId(id);
    // Kept in a local until Fire returns, so that receivers can turn to the new sections before
    // the old ones are destroyed.
    const Sections previous = Build(id);
    Fire(*this, 0, id);
}

void CInstMemToMemArray::Initialise()
{
    const int id = NewTriggerId();
    const Sections previous = Build(id);
    Fire(*this, 0, id);
}

void CInstMemToMemArray::OnMemBlockReleased(CMemBlock* block)
{
    if (block == m_source)
        Forget();
}

void CInstMemToMemArray::DetachLinks()
{
    CInst::DetachLinks();
    if (m_source) {
        m_source->RemoveReferrer(this);
        Forget();
    }
}

void CInstMemToMemArray::AttachLinks()
{
    CInst::AttachLinks();
    Initialise();
}

MemArray* CInstMemToMemArray::R2L_GetMemArray(int, short)
{
    return m_array.empty() ? nullptr : &m_array;
}

REGISTER_COMPONENT_CLASS(CInstMemToMemArray, CreateComponentOf<CInstMemToMemArray>);

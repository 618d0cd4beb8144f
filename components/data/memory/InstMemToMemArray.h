#pragma once

// The block splitter: equal sections of a source block as an array of
// blocks over the source's own bytes. It listens for the source's end and
// then drops its sections, so that nothing built from a block outlives it.

#include "model/Inst.h"
#include "model/MemBlock.h"

#include <memory>
#include <vector>

// Inputs: 0 block, 1 section length in floats. Output 0 the sections.
class CInstMemToMemArray : public CInst, public IMemBlockReferrer {
public:
    CInstMemToMemArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMemToMemArray() override;
    CString GetName() override { return "Mem Split"; }
    CString GetDescription() override { return "Equal sections of a memory block, without copying"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void Initialise() override;
    MemArray* R2L_GetMemArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnMemBlockReleased(CMemBlock* block) override;

private:
    using Sections = std::vector<std::unique_ptr<CMemBlock>>;

    // Builds the sections of the source pulled with the id; answers the
    // sections built before, which the caller destroys after announcing.
    Sections Build(int id);
    void Forget();

    Sections m_sections;
    MemArray m_array;              // the sections' pointers, as output 0 hands them out
    CMemBlock* m_source = nullptr; // borrowed; registered as its referrer
};

/*
 * Turns the integer array on the input into an owned mono block of four bytes per element. Each
 * trigger, including the one Initialise makes for itself, pulls the array, builds a fresh block
 * and hands it to PublishMem. A pull on the output does no work and returns whatever m_block
 * holds.
 */
#include "components/data/memory/InstIntArrayToMem.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

#include <cstring>
#include <limits>

CInstIntArrayToMem::CInstIntArrayToMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                       bool asFloats)
    : CInst(typeId, engine, parent, x, y), m_asFloats(asFloats)
{
    QueueForInit();
}

void CInstIntArrayToMem::Initialise()
{
    L2R_TriggerId(NewTriggerId(), 0);
}

CMemBlock* CInstIntArrayToMem::R2L_GetMem(int, short)
{
    return m_block.Get();
}

void CInstIntArrayToMem::L2R_TriggerId(int id, short)
{
    CConnectorIn* input = GetInput(0);
    const IntArray* array = input ? input->GetIntArray(id) : nullptr;
    OwnedMemBlock next;
    // The bound keeps count * 4 within int: at most 536870911 elements, or 2147483644 bytes. A
    // missing, empty or longer array leaves next empty, and that empty block is still published.
    if (array && !array->empty() && array->size() <= std::numeric_limits<int>::max() / 4u) {
        const int count = static_cast<int>(array->size());
        next = OwnedMemBlock::Allocate(count * 4, 1);
        if (m_asFloats) {
            float* floats = next.block->GetFloats();
            // Beyond 2^24 a float cannot hold every integer: 16777217 becomes 16777216.
            for (int k = 0; k < count; ++k)
                floats[k] = static_cast<float>((*array)[static_cast<std::size_t>(k)]);
        } else {
            std::memcpy(next.buffer.get(), array->data(), static_cast<std::size_t>(count) * 4);
        }
    }
    PublishMem(*this, m_block, std::move(next), id);
}

REGISTER_COMPONENT_CLASS(CInstIntArrayToFloatMem, CreateComponentOf<CInstIntArrayToFloatMem>);
REGISTER_COMPONENT_CLASS(CInstIntArrayToIntMem, CreateComponentOf<CInstIntArrayToIntMem>);

#include "model/ComponentFactory.h"

#include "model/Inst.h"

#include <array>
#include <atomic>

namespace {

// Filled at start-up by the classes' registrations, read afterwards.
std::array<std::atomic<ComponentCreator>, kComponentTypeSlots>& Creators()
{
    static std::array<std::atomic<ComponentCreator>, kComponentTypeSlots> creators{};
    return creators;
}

} // namespace

void RegisterComponentCreator(int typeId, ComponentCreator creator)
{
    if (typeId >= 0 && typeId < kComponentTypeSlots)
        Creators()[typeId] = creator;
}

std::unique_ptr<CInst> CreateComponentById(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
{
    if (typeId < 0 || typeId >= kComponentTypeSlots)
        return nullptr;
    const ComponentCreator creator = Creators()[typeId].load();
    return creator ? creator(static_cast<short>(typeId), synth, parent, x, y) : nullptr;
}

// A state machine's definition text (the input up to its first zero byte)
// read through the component's String input, then every byte after that
// zero, as a signed value, sent to its Int input to move the machine, with
// a reset after each 0x7f.

#include "components/data/evaluation/InstStateMachine.h"
#include "fuzz/FuzzSchematic.h"
#include "fuzz/FuzzTargets.h"

#include <cstring>

void FuzzStateMachine(const std::uint8_t* data, std::size_t size)
{
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = zero ? static_cast<std::size_t>(zero - data) : size;

    CFuzzSchematic schematic;
    auto* machine = schematic.Make<CInstStateMachine>();
    CFuzzSource* value = schematic.Feed(machine, 0, CFuzzSource::Int);
    CFuzzSource* definition = schematic.Feed(machine, 1, CFuzzSource::String);
    CFuzzSource* reset = schematic.Feed(machine, 2, CFuzzSource::Trigger);
    definition->stringValue = CString(reinterpret_cast<const char*>(data), static_cast<int>(textSize));
    definition->Fire(CFuzzSource::String);
    for (std::size_t i = textSize + 1; i < size; ++i) {
        if (data[i] == 0x7f) {
            reset->Fire(CFuzzSource::Trigger);
            continue;
        }
        value->intValue = static_cast<signed char>(data[i]);
        value->Fire(CFuzzSource::Int);
        machine->R2L_GetInt(schematic.NewId(), 0);
    }
}

#pragma once

// The component factory: one creation function per component type id.
//
// Minimal form: registration and creation. The type table that fills it
// comes with the factory work.

#include "model/InstTypes.h"

#include <memory>

using ComponentCreator = std::unique_ptr<CInst> (*)(short typeId, CSynth* synth, CInstCustom* parent, int x,
                                                    int y);

inline constexpr int kComponentTypeSlots = 1200;

// Registers the creation function of a type id; ids outside 0..1199 are ignored.
void RegisterComponentCreator(int typeId, ComponentCreator creator);
// A new component, or null above 1199 or for an id without a creation function.
std::unique_ptr<CInst> CreateComponentById(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

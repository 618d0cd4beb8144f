#pragma once

// The component factory: turns a component type id into a new component.
//
// Each component class has one creation function, which its own source
// registers under its class name (REGISTER_COMPONENT_CLASS); the factory
// table of 1200 slots holds, for every filled id of the type table
// (ComponentTypeTable.h), the creation function of that id's class. A class
// that is not registered yet leaves its ids creating nothing.

#include "model/InstTypes.h"

#include <memory>
#include <string_view>

// The creation contract: (type id asked for, engine or null, parent module
// or null, x, y), handed to the class's constructor unchanged. The caller
// owns the result; the factory does not add it to the parent's contents.
using ComponentCreator = std::unique_ptr<CInst> (*)(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                    int y);

inline constexpr int kComponentTypeSlots = 1200;

// Gives a class of the type table its creation function; false for a class
// name the table does not know.
bool RegisterComponentClass(std::string_view className, ComponentCreator creator);
// The creation function of one id that the type table leaves empty (test
// components); ignored outside 0..1199.
void RegisterComponentCreator(int typeId, ComponentCreator creator);
// Whether a class of the table has its creation function.
bool IsComponentClassRegistered(std::string_view className);

// A new component; null for an id outside 0..1199, an empty id or an id
// whose class is not registered.
std::unique_ptr<CInst> CreateComponentById(int typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

// The editor's insert letters: the letter of a type id (0 for none), and the
// type id of a letter (-1 for none; upper-case letters only).
char GetShortcutLetter(int typeId);
int FindTypeByShortcutLetter(char letter);

// The usual creation function: allocate and construct with the five arguments.
template <class T>
std::unique_ptr<CInst> CreateComponentOf(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    return std::make_unique<T>(typeId, engine, parent, x, y);
}

// Registers a class at library load, under its own name.
struct ComponentClassRegistration {
    ComponentClassRegistration(std::string_view className, ComponentCreator creator)
    {
        RegisterComponentClass(className, creator);
    }
};
#define REGISTER_COMPONENT_CLASS(Class, creator)                                                                       \
    static const ComponentClassRegistration Class##Registration(#Class, creator)

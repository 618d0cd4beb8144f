#pragma once

// The component type table: for every component type id that creates a
// component, the class that its creation function makes. The ids are part
// of the file format: an id that names a class must keep naming it.
//
// Ids that share a class are aliases (the class keeps the id), legacy ids
// (the class takes its current id, and type-adaptive classes preset some
// pin types) or retired ids (CInstDeprecated: a module filled from a
// built-in module record).

#include <span>
#include <string_view>

struct ComponentTypeRow {
    short id;
    std::string_view className;
    short createdAs; // the id the component ends up with
};

struct LegacyPinRow {
    short id;
    short firstInputType;  // -1: left to the class
    short secondInputType; // -1: left to the class
    bool fixed;            // recorded among the fixed inputs, else only set
};

inline constexpr std::string_view kRetiredTypeClass = "CInstDeprecated";

// The 777 filled ids in ascending order.
std::span<const ComponentTypeRow> ComponentTypeRows();
// The row of a filled id, or null.
const ComponentTypeRow* FindComponentTypeRow(int typeId);
// The preset pin types of a legacy id of a type-adaptive class, or null.
const LegacyPinRow* FindLegacyPinRow(int typeId);
// The id a component created for typeId ends up with; typeId itself for an
// empty id.
int GetCurrentTypeId(int typeId);

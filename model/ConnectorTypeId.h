#pragma once

// Connector type ids as stored in schematic files, module files and code
// objects. Ids without a record (10, 11, 19, 22, 26, 40) have no name here.
// The type classes and their members.

#include <cstdint>
#include <initializer_list>

enum ConnectorTypeId : int {
    ctNone = 0,
    ctString = 1,
    ctFloat = 2,
    ctInt = 3,
    ctMidi = 4,
    ctPoly = 5,
    ctMono = 6,
    ctView = 7,
    ctArea = 8,
    ctTrigger = 9,
    ctMouse = 12,
    ctColour = 13,
    ctPen = 14,
    ctBoolean = 15,
    ctBitmap = 16,
    ctFont = 17,
    ctStringFormat = 18,
    ctTemplate = 20,
    ctBus = 21,
    ctFloatArray = 23,
    ctIntArray = 24,
    ctPolyBoolean = 25,
    ctPreset = 27,
    ctMono4 = 28,
    ctPointArray = 29,
    ctRule = 30,
    ctMonoBoolean = 31,
    ctBitmapArray = 32,
    ctStringArray = 33,
    ctMonoInt = 34,
    ctMem = 35,
    ctMemArray = 36,
    ctMemStereo = 37,
    ctMemMono = 38,
    ctStream = 39,
    ctInvisible = 41,
    ctVoices = 42,
    ctColourMatrix = 43,
    ctStreamBoolean = 44,
    ctStreamDouble = 45,
    ctPolyDouble = 46,
    ctMonoDouble = 47,
    ctMono4Double = 48,
    ctPlainFloat = 49,   // a second record named "Float"
    ctPlainBoolean = 50, // a second record named "Boolean"
    ctValue = 51,
};

inline constexpr int kConnectorTypeSlots = 52;

// The type classes that IsConnectorTypeOfClass tests.
enum ConnectorTypeClass : int {
    ctcAnyStream = 0,
    ctcFloatStream = 1,
    ctcDoubleStream = 2,
    ctcBooleanStream = 3,
    ctcMonoStream = 4,
    ctcPolyStream = 5,
    ctcGenericStream = 6,
    ctcFloatMonoOrPoly = 7,
    ctcDoubleMonoOrPoly = 8,
    ctcBooleanMonoOrPoly = 9,
    ctcFloatOrBooleanStream = 10,
    ctcDoubleStream2 = 11,
    ctcMonoOrPoly = 12,
    ctcMemory = 13,
    ctcBasicData = 14,
    ctcBasicData2 = 15,
};
inline constexpr int kConnectorTypeClasses = 16;

// One bit per type id.
constexpr std::uint64_t ConnectorTypeMembers(std::initializer_list<int> ids)
{
    std::uint64_t mask = 0;
    for (int id : ids)
        mask |= std::uint64_t{1} << id;
    return mask;
}

namespace connector_classes {
// The classes that others are made of.
inline constexpr std::uint64_t kSingleStream = ConnectorTypeMembers({5, 6, 28, 39});
inline constexpr std::uint64_t kDoubleStream = ConnectorTypeMembers({45, 46, 47, 48});
inline constexpr std::uint64_t kBooleanStream = ConnectorTypeMembers({25, 31, 44});
inline constexpr std::uint64_t kMonoStream = ConnectorTypeMembers({6, 28, 31, 34, 47, 48});
inline constexpr std::uint64_t kPolyStream = ConnectorTypeMembers({5, 25, 46});
inline constexpr std::uint64_t kBasicData = ConnectorTypeMembers({1, 2, 3, 9, 15, 23, 24, 33});
} // namespace connector_classes

// Members of each type class, by class number.
inline constexpr std::uint64_t kConnectorTypeClassMembers[kConnectorTypeClasses] = {
    ConnectorTypeMembers({5, 6, 25, 28, 31, 34, 39, 44, 45, 46, 47, 48}), // 0 any stream
    connector_classes::kSingleStream,                                     // 1 single-precision stream
    connector_classes::kDoubleStream,                                     // 2 double-precision stream
    connector_classes::kBooleanStream,                                    // 3 boolean stream
    connector_classes::kMonoStream,                                       // 4 mono stream
    connector_classes::kPolyStream,                                       // 5 poly stream
    ConnectorTypeMembers({39, 44, 45}),                                   // 6 generic stream
    ConnectorTypeMembers({5, 6, 28}),                                     // 7 single-precision mono or poly
    ConnectorTypeMembers({46, 47, 48}),                                   // 8 double-precision mono or poly
    ConnectorTypeMembers({25, 31}),                                       // 9 boolean mono or poly
    connector_classes::kSingleStream | connector_classes::kBooleanStream, // 10: 1 and 3
    connector_classes::kDoubleStream,                                     // 11: as 2
    connector_classes::kMonoStream | connector_classes::kPolyStream,      // 12 mono or poly stream
    ConnectorTypeMembers({35, 36, 37, 38}),                               // 13 memory
    connector_classes::kBasicData,                                        // 14 basic data
    connector_classes::kBasicData,                                        // 15: as 14
};

// False for an id or class out of range. Inline: the code generation of a
// large schematic asks it for every connector on every pass.
constexpr bool IsConnectorTypeOfClass(int id, int typeClass)
{
    if (typeClass < 0 || typeClass >= kConnectorTypeClasses || id < 0 || id >= kConnectorTypeSlots)
        return false;
    return (kConnectorTypeClassMembers[typeClass] >> id) & 1;
}

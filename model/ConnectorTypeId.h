#pragma once

// Connector type ids as stored in schematic files, module files and code
// objects. Ids without a record (10, 11, 19, 22, 26, 40) have no name here.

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

// The type classes that IsConnectorTypeOfClass tests (members: ConnectorType.cpp).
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

#pragma once

// The flags byte of module ports (CInstAllIn, CInstAllOut) and the type
// rules both port classes share.

#include "platform/WinTypes.h"

enum PortFlags : BYTE {
    pfFixed = 1,          // the type was set explicitly or by a legacy id
    pfStream = 2,         // Stream port, or a Template port that adopted a float stream
    pfStreamBoolean = 4,  // StreamBoolean port, or adopted a boolean stream
    pfStreamDouble = 8,   // StreamDouble port, or adopted a double stream
};

// The whole byte for an explicitly set type: Template 0, Stream 3,
// StreamBoolean 5, StreamDouble 9, any other type 1.
BYTE PortFlagsForType(int type);
// The stream bit a Template port ORs in when it adopts type (0 for none).
BYTE StreamBitForType(int type);
// The generic stream type of the first stream bit set (Stream, then
// StreamBoolean, then StreamDouble), or 0.
int GenericStreamTypeForFlags(BYTE flags);
// Stored connector types of older files: 26 is Poly, 19 none, 10 FloatArray.
int MapStoredPortType(int type);
// A port set explicitly to a mono or poly type of one of the three kinds.
bool IsFixedFloatStreamPort(BYTE flags, int type);
bool IsFixedBooleanStreamPort(BYTE flags, int type);
bool IsFixedDoubleStreamPort(BYTE flags, int type);
bool IsPolyOrMonoStreamPort(BYTE flags, int type);

#pragma once

// The flags byte of module ports (CInstAllIn, CInstAllOut) and the type
// rules both port classes share.

#include "platform/CString.h"
#include "platform/WinTypes.h"

enum PortFlags : BYTE {
    pfFixed = 1,         // the type was set explicitly or by a legacy id
    pfStream = 2,        // Stream port, or a Template port that adopted a float stream
    pfStreamBoolean = 4, // StreamBoolean port, or adopted a boolean stream
    pfStreamDouble = 8,  // StreamDouble port, or adopted a double stream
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

// What both port classes keep besides their connector: the id they were
// created with, their flags and their port text, and the type tests on
// their one connector's type.
class CModulePortState {
public:
    explicit CModulePortState(short createdTypeId) : m_createdTypeId(createdTypeId) {}

    short GetCreatedTypeId() const { return m_createdTypeId; }
    BYTE GetPortFlags() const { return m_portFlags; }
    void SetPortFlags(BYTE flags) { m_portFlags = flags; }
    void AddPortFlags(BYTE flags) { m_portFlags |= flags; }
    const CString& GetPortText() const { return m_portText; }
    void SetPortText(const CString& text) { m_portText = text; }

protected:
    // Template, or a type adopted from a link (the fixed bit clear).
    bool FollowsLinks(int type) const;
    bool IsStreamPort(int type) const;
    bool IsStreamBooleanPort(int type) const;
    bool IsStreamDoublePort(int type) const;

    short m_createdTypeId;
    CString m_portText;
    BYTE m_portFlags = 0;
};

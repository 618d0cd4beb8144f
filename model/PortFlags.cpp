/*
 * Translates between connector types and a port's flags byte, and answers questions that need
 * both. An explicitly set type decides the whole byte, while an adopted one contributes a stream
 * bit alone, so pfFixed is what tells the two apart. The port classes reach the same rules through
 * CModulePortState, passing in their connector's current type.
 */
#include "model/PortFlags.h"

#include "model/ConnectorType.h"

BYTE PortFlagsForType(int type)
{
    switch (type) {
    case ctTemplate: return 0;
    case ctStream: return pfFixed | pfStream;
    case ctStreamBoolean: return pfFixed | pfStreamBoolean;
    case ctStreamDouble: return pfFixed | pfStreamDouble;
    default: return pfFixed;
    }
}

BYTE StreamBitForType(int type)
{
    if (IsConnectorTypeOfClass(type, ctcFloatStream))
        return pfStream;
    if (IsConnectorTypeOfClass(type, ctcBooleanStream))
        return pfStreamBoolean;
    if (IsConnectorTypeOfClass(type, ctcDoubleStream))
        return pfStreamDouble;
    return 0;
}

int GenericStreamTypeForFlags(BYTE flags)
{
    // The first match wins: flags 10 (2 and 8) give ctStream.
    if (flags & pfStream)
        return ctStream;
    if (flags & pfStreamBoolean)
        return ctStreamBoolean;
    if (flags & pfStreamDouble)
        return ctStreamDouble;
    return ctNone;
}

int MapStoredPortType(int type)
{
    switch (type) {
    case 26: return ctPoly;
    case 19: return ctNone;
    case 10: return ctFloatArray;
    default: return type;
    }
}

bool IsFixedFloatStreamPort(BYTE flags, int type)
{
    // A port fixed to ctStream has flags 3 and fails on pfStream; one fixed to a mono or poly
    // float type has flags 1 and passes.
    return (flags & pfFixed) && !(flags & pfStream) && IsConnectorTypeOfClass(type, ctcFloatMonoOrPoly);
}

bool IsFixedBooleanStreamPort(BYTE flags, int type)
{
    return (flags & pfFixed) && !(flags & pfStreamBoolean) && IsConnectorTypeOfClass(type, ctcBooleanMonoOrPoly);
}

bool IsFixedDoubleStreamPort(BYTE flags, int type)
{
    return (flags & pfFixed) && !(flags & pfStreamDouble) && IsConnectorTypeOfClass(type, ctcDoubleMonoOrPoly);
}

bool IsPolyOrMonoStreamPort(BYTE flags, int type)
{
    return IsFixedFloatStreamPort(flags, type) || IsFixedBooleanStreamPort(flags, type)
           || IsFixedDoubleStreamPort(flags, type);
}

bool CModulePortState::FollowsLinks(int type) const
{
    return type == ctTemplate || !(m_portFlags & pfFixed);
}

bool CModulePortState::IsStreamPort(int type) const
{
    // Either test is enough: the bit still answers when the connector holds another type than
    // ctStream itself.
    return type == ctStream || (m_portFlags & pfStream);
}

bool CModulePortState::IsStreamBooleanPort(int type) const
{
    return type == ctStreamBoolean || (m_portFlags & pfStreamBoolean);
}

bool CModulePortState::IsStreamDoublePort(int type) const
{
    return type == ctStreamDouble || (m_portFlags & pfStreamDouble);
}

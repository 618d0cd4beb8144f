/*
 * Looks up embedded resources by a linear scan and hands out pointers straight into the table's
 * data, so nothing is copied and a caller has nothing to free.
 */
#include "platform/Resources.h"

#include <cstring>

namespace qm {

const EmbeddedResource* FindResourceIn(std::span<const EmbeddedResource> table, int id, const char* type)
{
    if (type == nullptr)
        return nullptr;
    for (const EmbeddedResource& row : table) {
        // A row without a type is passed over, since strcmp must not be given null. The first
        // match wins.
        if (row.type != nullptr && row.id == id && std::strcmp(row.type, type) == 0)
            return &row;
    }
    return nullptr;
}

const EmbeddedResource* FindEmbeddedResource(int id, const char* type)
{
    return FindResourceIn({kEmbeddedResources, kEmbeddedResourceCount}, id, type);
}

} // namespace qm

HRSRC FindResource(HMODULE, int id, const char* type)
{
    return qm::FindEmbeddedResource(id, type);
}

// The handle is the address of the bytes; LockResource gives them back const.
HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    return resource ? const_cast<unsigned char*>(resource->data) : nullptr;
}

const void* LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource ? resource->size : 0;
}

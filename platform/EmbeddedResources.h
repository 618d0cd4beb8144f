#pragma once

// The resources that the build embeds from resources/<TYPE>/<id>[.<ext>].
// The table ends with a row whose type is null.

namespace qm {

struct EmbeddedResource {
    int id;
    const char* type;
    const unsigned char* data;
    unsigned size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const unsigned kEmbeddedResourceCount;

} // namespace qm

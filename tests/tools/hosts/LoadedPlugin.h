#pragma once

// What the test hosts share: the plug-in loaded and its effect made with
// the host's callback, and the buffers of its blocks.

#include "platform/vst/AEffect.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The effect of the plug-in at path, or null once standard error says why
// not. The library stays loaded for the rest of the run.
inline AEffect* LoadPlugin(const char* path, audioMasterCallback host)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return nullptr;
    }
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(host) : nullptr;
    if (effect == nullptr)
        std::fprintf(stderr, "%s makes no effect\n", path);
    return effect;
}

// A block's buffers of the effect's inputs (at least one, silent) and
// outputs (at least two), and the lists of them that processReplacing takes.
struct SBlockBuffers {
    SBlockBuffers(const AEffect& effect, int block)
        : outputs(static_cast<std::size_t>(std::max(effect.numOutputs, 2)),
                  std::vector<float>(static_cast<std::size_t>(block))),
          inputs(static_cast<std::size_t>(std::max(effect.numInputs, 1)),
                 std::vector<float>(static_cast<std::size_t>(block)))
    {
        for (auto& b : outputs)
            outputList.push_back(b.data());
        for (auto& b : inputs)
            inputList.push_back(b.data());
    }

    std::vector<std::vector<float>> outputs, inputs;
    std::vector<float*> outputList, inputList;
};

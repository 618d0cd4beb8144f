// Hands the vision module that the plug-in carries to the core, which loads
// it from memory when a vision component first needs it.

#include "components/vision/VisionModule.h"

extern "C" const unsigned char qm_embedded_vision_module[];
extern "C" const unsigned char qm_embedded_vision_module_end[];

namespace {

const bool registered = [] {
    SetEmbeddedVisionModule(qm_embedded_vision_module,
                            static_cast<std::size_t>(qm_embedded_vision_module_end - qm_embedded_vision_module));
    return true;
}();

} // namespace

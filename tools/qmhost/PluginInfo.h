#pragma once

// What "qmhost info" prints about an opened effect: name, vendor, unique id
// (as text and in hex), category, inputs, outputs, programs and parameters
// ("name = display label (value)", without the parts the effect leaves
// empty; the value as "%.9g", so that it reads back exactly).

#include "platform/vst/AEffect.h"

#include <ostream>
#include <string>

class CPluginInfo {
public:
    // Asks the effect through its dispatcher. Program names that the effect
    // cannot give by index are read by selecting each program in turn; the
    // current program is selected again at the end.
    static void Print(AEffect& effect, std::ostream& out);

    // "'abcd' (0x61626364)"; bytes outside printable ASCII appear as \xNN.
    static std::string FormatUniqueId(VstInt32 id);
    static const char* CategoryName(VstInt32 category);
};

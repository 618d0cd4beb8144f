/*
 * Prints a plain-text description of an effect, taken from its dispatcher, its getParameter
 * function and the fields of its record. Print makes one TextQuery and passes it on, so every text
 * answer goes through the same bounded buffer. PrintPrograms may have to change the selected
 * program, and it puts the old one back before PrintParameters runs; the values printed therefore
 * belong to the program that was current at the start.
 */
#include "tools/qmhost/PluginInfo.h"

#include <cstdio>
#include <iterator>

namespace {

// Index = the category number the effect reports.
constexpr const char* kCategoryNames[] = {
    "unknown",     "effect",          "instrument",  "analysis",        "mastering", "spatialiser",
    "room effect", "surround effect", "restoration", "offline process", "shell",     "generator",
};
// The table is indexed by number, so a category added without a name must stop the build.
static_assert(std::size(kCategoryNames) == kPlugCategMaxCount);

// Text answers go into a buffer far larger than any the interface names, so
// that an effect writing past its limit does no harm; the text is cut there.
class TextQuery {
public:
    explicit TextQuery(AEffect& effect) : m_effect(effect) {}

    // The buffer starts zeroed, so an effect that writes nothing yields an empty string. The
    // dispatcher's own answer goes to result, which lets a caller tell "no name" from an empty
    // name.
    std::string Ask(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, VstIntPtr* result = nullptr)
    {
        char buffer[kSize] = {};
        VstIntPtr answer = Dispatch(opcode, index, value, buffer);
        if (result != nullptr)
            *result = answer;
        buffer[kSize - 1] = 0;
        return buffer;
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return m_effect.dispatcher(&m_effect, opcode, index, value, ptr, 0.0f);
    }

private:
    static constexpr std::size_t kSize = 1024;
    AEffect& m_effect;
};

void PrintPrograms(AEffect& effect, TextQuery& ask, std::ostream& out)
{
    if (effect.numPrograms <= 0) {
        out << "programs: <no programs>\n";
        return;
    }
    out << "programs: " << effect.numPrograms << "\n";
    // Asked before the loop, because the fallback below moves the selection.
    const VstIntPtr current = ask.Dispatch(effGetProgram);
    bool selected = false;
    for (VstInt32 i = 0; i < effect.numPrograms; ++i) {
        VstIntPtr known = 0;
        std::string name = ask.Ask(effGetProgramNameIndexed, i, -1, &known);
        if (known == 0) {
            ask.Dispatch(effSetProgram, 0, i);
            selected = true;
            name = ask.Ask(effGetProgramName);
        }
        out << "  " << i << ": " << name << "\n";
    }
    // An effect that named all its programs by index was never switched, so nothing is sent to it.
    if (selected)
        ask.Dispatch(effSetProgram, 0, current);
}

void PrintParameters(AEffect& effect, TextQuery& ask, std::ostream& out)
{
    if (effect.numParams <= 0) {
        out << "parameters: <no parameters>\n";
        return;
    }
    out << "parameters: " << effect.numParams << "\n";
    for (VstInt32 i = 0; i < effect.numParams; ++i) {
        const std::string display = ask.Ask(effGetParamDisplay, i);
        const std::string label = ask.Ask(effGetParamLabel, i);
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(effect.getParameter(&effect, i)));
        out << "  " << i << ": " << ask.Ask(effGetParamName, i) << (display.empty() ? "" : " = ") << display
            << (label.empty() ? "" : " ") << label << " (" << value << ")\n";
    }
}

} // namespace

// Takes the bytes from the highest down: 0x41620001 becomes 'Ab\x00\x01' (0x41620001). The
// backslash is escaped as well, so an escape in the text cannot be confused with literal
// characters.
std::string CPluginInfo::FormatUniqueId(VstInt32 id)
{
    const auto bits = static_cast<std::uint32_t>(id);
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(bits >> shift);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            // Backslash, x, two hex digits and the terminating zero fill it exactly.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", bits);
    return text + "' (" + hex + ")";
}

// Numbers outside the table, negative ones included, give "unknown"; Print shows the raw number
// beside the name, so it is not lost.
const char* CPluginInfo::CategoryName(VstInt32 category)
{
    if (category < 0 || category >= static_cast<VstInt32>(std::size(kCategoryNames)))
        return kCategoryNames[kPlugCategUnknown];
    return kCategoryNames[category];
}

void CPluginInfo::Print(AEffect& effect, std::ostream& out)
{
    TextQuery ask(effect);
    const VstIntPtr category = ask.Dispatch(effGetPlugCategory);
    out << "name: " << ask.Ask(effGetEffectName) << "\n"
        << "vendor: " << ask.Ask(effGetVendorString) << "\n"
        << "unique id: " << FormatUniqueId(effect.uniqueID) << "\n"
        << "category: " << CategoryName(static_cast<VstInt32>(category)) << " (" << category << ")\n"
        << "inputs: " << effect.numInputs << "\n"
        << "outputs: " << effect.numOutputs << "\n";
    PrintPrograms(effect, ask, out);
    PrintParameters(effect, ask, out);
}

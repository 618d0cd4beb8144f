#pragma once

// A second action class for the DSP code grammar: every action and every
// colouring slot records its name (without "Action") and, for the actions
// that read their text, the text, so that tests see which constructs
// matched and in which order.

#include <string>
#include <string_view>
#include <vector>

#include "dspcode/DspGrammer.h"

class DspTraceActions;
// Instantiated once, in DspTraceActions.cpp: the grammar compiles slowly.
extern template const char* ParseDspCode<DspTraceActions>(const char*, const char*);

class DspTraceActions : public CDspBase<DspTraceActions> {
public:
    static inline std::vector<std::string> trace; // the actions
    static inline std::vector<std::string> slots; // the colouring slots, each "Name(text)"

    // Parses a whole text; true when all of it matched.
    static bool Parse(const std::string& text)
    {
        trace.clear();
        slots.clear();
        ResetParseState();
        const char* last = text.c_str() + text.size();
        return ParseDspCode<DspTraceActions>(text.c_str(), last) == last;
    }

    // The actions after the last declaration.
    static std::vector<std::string> StatementTrace()
    {
        std::size_t first = 0;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (trace[i] == "NextDeclarator")
                first = i + 1;
        }
        return {trace.begin() + static_cast<std::ptrdiff_t>(first), trace.end()};
    }

#define QM_TRACE_ACTION(name)                                                                                          \
    static void name(const char* first, const char* last)                                                              \
    {                                                                                                                  \
        Record(#name, first, last);                                                                                    \
    }
    DSP_CODE_ACTIONS(QM_TRACE_ACTION)
#undef QM_TRACE_ACTION

#define QM_TRACE_SLOT(name)                                                                                            \
    static void name(const char* first, const char* last)                                                              \
    {                                                                                                                  \
        slots.push_back(std::string(#name) + "(" + std::string(first, last) + ")");                                    \
    }
    DSP_COLOUR_SLOTS(QM_TRACE_SLOT)
#undef QM_TRACE_SLOT

private:
    static void Record(std::string_view action, const char* first, const char* last)
    {
        static constexpr std::string_view kWithText[] = {
            "CompatibilityAction", "TypeKeywordAction",   "DeclaredNameAction",     "ArraySizeAction",
            "InitialiserAction",   "StageBeginAction",    "HopBeginAction",         "LoopCountAction",
            "TargetNameAction",    "TargetChannelAction", "TargetChannelSetAction", "AssignmentOperatorAction",
            "FloatLiteralAction",  "DoubleLiteralAction", "ScalarNameAction",       "ChannelAction",
            "ChannelSetAction",    "ArrayNameAction",
        };
        std::string entry(action.substr(0, action.size() - std::string_view("Action").size()));
        for (std::string_view name : kWithText) {
            if (name == action)
                entry += "(" + std::string(first, last) + ")";
        }
        trace.push_back(entry);
    }
};

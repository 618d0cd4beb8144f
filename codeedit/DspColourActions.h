#pragma once

// CDspColourActions: the action class of the DSP code grammar for the
// colouring. The actions that generate code in the translator each push
// one span into the sink, the rest stay the empty defaults of CDspBase.
// Spans count from an origin the caller sets, and the names the text
// declares can be recorded as they are declared, so that a colouring that
// parses piece by piece can rebuild the name tables that a piece starts
// with. GUI thread only: the sink and the tables are process-wide.

#include "codeedit/SyntaxColours.h"
#include "dspcode/CDspBase.h"

#include <string>
#include <vector>

// A name a declaration added to the scalar or the array table.
struct DspDeclaredName {
    bool array = false;
    std::string name;

    friend bool operator==(const DspDeclaredName&, const DspDeclaredName&) = default;
};

class CDspColourActions : public CDspBase<CDspColourActions> {
public:
    // Spans go to sink, counted from origin; declared names go to names
    // unless it is null. Both borrowed until the next SetSink.
    static void SetSink(std::vector<ColourSpan>* sink, const char* origin, std::vector<DspDeclaredName>* names)
    {
        s_sink = sink;
        s_origin = origin;
        s_names = names;
    }

    static void AddScalarName(const char* f, const char* l)
    {
        CDspBase::AddScalarName(f, l);
        Record(false, f, l);
    }
    static void AddArrayName(const char* f, const char* l)
    {
        CDspBase::AddArrayName(f, l);
        Record(true, f, l);
    }

    static void CompatibilityAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kGrey); }
    static void TokenSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kMagenta); }
    static void PortKeywordSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kMagenta); }
    static void TypeKeywordSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kGreen); }
    static void DeclaredNameAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kBlue); }
    static void ArraySizeAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void InitialValueSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void RandKeywordSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kGreen); }
    static void FunctionNameSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kGreen); }
    static void BlockKeywordSlot(const char* f, const char* l) { Push(f, l, syntaxcolour::kGreen); }
    static void StageBeginAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void HopBeginAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void LoopCountAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void TargetNameAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kBlue); }
    static void TargetChannelSetAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void TargetChannelAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void FloatLiteralAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void DoubleLiteralAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kMagenta); }
    static void ScalarNameAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kBlue); }
    static void ArrayNameAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kBlue); }
    static void ChannelSetAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }
    static void ChannelAction(const char* f, const char* l) { Push(f, l, syntaxcolour::kOlive); }

private:
    static void Push(const char* first, const char* last, DWORD colour)
    {
        if (s_sink && last > first)
            s_sink->push_back({static_cast<int>(first - s_origin), static_cast<int>(last - s_origin - 1), colour});
    }
    static void Record(bool array, const char* first, const char* last)
    {
        if (s_names)
            s_names->push_back({array, std::string(first, static_cast<std::size_t>(last - first))});
    }

    static inline std::vector<ColourSpan>* s_sink = nullptr;
    static inline const char* s_origin = nullptr;
    static inline std::vector<DspDeclaredName>* s_names = nullptr;
};

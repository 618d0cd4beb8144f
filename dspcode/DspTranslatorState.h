#pragma once

// The state of the DSP code translator: one instance for the process (see
// CDspTranslator::State), used by one translation at a time.

#include "dspcode/DspCodeText.h"
#include "dspcode/DspDeclarationList.h"
#include "dspcode/DspStackItem.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <array>
#include <memory>
#include <vector>

// The lanes that a channel suffix names: a single channel "(d)" and a set
// "{d,d,...}". Both the operand being read and the assignment target keep
// one.
struct DspChannelSelection {
    int channel = -1; // the lane of "(d)", -1 for none
    std::array<bool, 4> flags{};
    bool isSet = false; // "{...}" lists fewer than all four lanes

    void Clear()
    {
        channel = -1;
        flags = {};
        isSet = false;
    }
    void SetChannel(char digit) { channel = digit - '0'; }
    void AddToSet(char digit)
    {
        flags[static_cast<std::size_t>(digit - '0')] = true;
        isSet = !(flags[0] && flags[1] && flags[2] && flags[3]);
    }
    bool HasSuffix() const { return isSet || channel >= 0; }
    // The lanes the per-lane code of a target computes: the one channel,
    // else the set, else all four.
    bool Admits(int lane) const
    {
        return channel >= 0 ? lane == channel : !isSet || flags[static_cast<std::size_t>(lane)];
    }
    // The value's lane that lane i of a target takes.
    int SourceLane(int lane) const { return channel >= 0 ? channel : lane; }
};

struct DspTranslatorState {
    // Set = free, one per xmm0 to xmm7.
    std::array<bool, 8> freeRegisters = {true, true, true, true, true, true, true, true};
    // The operand stack; its last element is depth 0, the top.
    std::vector<CDspStackItem> stack;
    // Declarations in order: the source's, then the generated ones.
    DspDeclarationList declarations;
    // The declaration that the declaration actions are filling.
    std::unique_ptr<CDspDeclaration> current;
    DspCodeText code;
    // Directive lines passed through ahead of everything else.
    CString prefix;
    // Labels of the open hop and loop blocks.
    std::vector<CString> hopLabels;
    std::vector<CString> loopLabels;
    CString loopCountText;
    // The channels that the assignment target receives, and those of the
    // operand being read.
    DspChannelSelection target;
    DspChannelSelection operand;
    CString targetName;
    CString operandName;
    CString assignmentOperator;
    // The first character of the text being parsed; label offsets count
    // from it.
    const char* sourceStart = nullptr;
    // What ended the last translation early, empty when nothing did.
    CString errorText;
    // Where the last parse stopped short of the end, -1 when it did not.
    int stopOffset = -1;
};

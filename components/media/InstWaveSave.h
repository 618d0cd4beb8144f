#pragma once

// Type 539: writes a memory block to a WAV file. The file is always
// "<folder>/<name>.wav", whatever extension the path gives; missing folders
// are created first, and a relative path or bare file name is taken from
// the engine's default file folder as the loaders take it. Runs on the
// thread that delivers the trigger.
//
// Inputs: 0 the block, 1 write, 2 path, 3 sample rate, 4 sample format
// ("float32", "int24", "int32", "int8", anything else 16-bit; exact case).
// Outputs: 0 written, 1 failed.

#include "model/Inst.h"

class CInstWaveSave : public CInst {
public:
    static constexpr short kTypeId = 539;

    using CInst::CInst;
    CString GetName() override { return "Wave Save"; }
    CString GetDescription() override { return "Writes a memory block to a WAV file"; }
    void L2R_TriggerId(int id, short index) override;

    // The writer's format code for a format name.
    static int FormatCodeOf(const CString& name);

private:
    bool Write();
};

#pragma once

// CInstStreamRubyToMono (types 1033 and 1035): plays samples that Ruby code
// sends as a mono stream. Its code reads one sample of a ring of 8,192 per
// sample into all four lanes of output 0 and moves on; the ring is not
// cleared behind it. A Frame or an Array arriving as a value event at
// input 0 is written so that it ends exactly "largest" samples (the largest
// block seen) after the current read position, so a source that answers
// each request with one block plays at a constant latency of one block.
// Type 1035 has no inputs and asks for each block's samples: before every
// audio block it schedules the block's sample count as a value event for
// its request output (output 1).
//
// The samples come as the native copy the value event carries, taken when
// Ruby code sent the value; nothing here reads Ruby objects.

#include "sound/InstStreamBase.h"
#include "sound/StreamEndPoint.h"

class CInstStreamRubyToMono : public CInstStreamBase, public IBufferedInput {
public:
    static constexpr short kValueInputTypeId = 1033;
    static constexpr short kRequestingTypeId = 1035;
    static constexpr int kRingSize = 8192;
    static constexpr int kInitialLargestBlock = 256;

    CInstStreamRubyToMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamRubyToMono() override;

    void OnInserted() override;
    void OnRemoved() override;
    void T_Event(CTimedEventBase* event, short index) override;

    // Before every block of the audio side: count samples follow.
    void OnBlockStart(int count) override;

    // Writes the samples so that they end largest samples after the read
    // position (for tests and the value events).
    void WriteSamples(const std::vector<float>& samples);
    int GetReadPosition() const;
    int GetLargestBlock() const { return m_largest; }
    float RingAt(int position) const { return m_ring[position & (kRingSize - 1)]; }

private:
    alignas(16) float m_ring[kRingSize] = {};
    int m_read = 0; // the next slot the code reads; written by generated code
    int m_largest = kInitialLargestBlock;
};

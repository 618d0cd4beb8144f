#pragma once

// CInstStreamToRuby (types 1034 and 1036): hands the newest samples of a
// mono stream to Ruby as a Frame. Its code keeps the last 4,096 samples of
// the input in a ring; a send takes the newest n of them (at most 4,096),
// oldest first, and schedules them for output 0 as a value event at the
// engine time. Type 1034 sends the block's samples after every rendered
// host block; type 1036 sends n samples when a value event with the Integer
// n arrives at input 1.
//
// The samples travel as a native copy in the event: the component's Frame
// (one per component, kept from the collector while the component lives)
// is filled from that copy on the Ruby thread just before Ruby code sees
// it, so Ruby code that keeps the Frame finds it refilled at the next send.
// Receivers outside Ruby read the copy.

#include "ruby/RubySignals.h"
#include "ruby/RubyValue.h"
#include "sound/InstStreamEndPoint.h"

class CInstStreamToRuby : public CInstStreamEndPoint {
public:
    static constexpr short kBlockFramesTypeId = 1034;
    static constexpr short kRequestTypeId = 1036;
    static constexpr int kRingSize = 4096;

    CInstStreamToRuby(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamToRuby() override;

    void L2R_UpdateStreamType(int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    void OnBlockRendered(int count) override;

    // Schedules the newest n samples for output 0; nothing for n below 1.
    void SendFrame(int count);
    // The Frame Ruby code receives (nil without an interpreter).
    RubyValue GetFrame() const { return m_frame; }

private:
    alignas(16) float m_ring[kRingSize] = {}; // written by generated code
    int m_position = 0;                       // the next ring slot; written by generated code
    RubyValue m_frame = kRubyNil;
    CInterpreterChildSignal m_childSignal; // the interpreter's child-exit handler, while this lives
};

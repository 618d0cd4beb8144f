#pragma once

// Type 603: plays a media file or stream with libvlc and brings its audio
// into the schematic as two mono streams, left and right, at the engine's
// sample rate. libvlc decodes on threads of its own and hands 16-bit PCM
// buffers to the component through its memory stream output; they go into
// a two-channel ring. At the start of every audio block one block of
// frames moves from the ring into the block buffer, which the component's
// code reads sample by sample into outputs 0 and 1. Play state and
// position are outputs 2 and 3, updated on the GUI thread through sync
// events.
//
// Inputs: 0 location (file path or URL), 1 play (from the start), 2 pause
// and resume, 3 stop, 4 ring length in seconds (1 when unlinked, at least
// 0.25). Outputs: 0 left, 1 right, 2 state (0 stopped or ended, 1 playing,
// 2 paused), 3 position in percent.
//
// Threads: libvlc's decoding thread writes the ring and m_writePos, the
// audio thread reads it and moves m_readPos, both under m_ringLock: either
// side may move the other's position too, when the two came too close or
// too far apart. Open (GUI thread) reallocates the ring under m_ringLock
// after the player has stopped. The outputs 2 and 3
// change only on the GUI thread. The block buffer and counter are reached
// by addresses compiled into the code: the object must not move.

#include "engine/SyncTarget.h"
#include "platform/Sync.h"
#include "sound/EngineListeners.h"
#include "sound/InstStreamBase.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;

class CInstVlcAudioStreamIn : public CInstStreamBase, public CSyncTarget, public IBufferedInput {
public:
    static constexpr short kTypeId = 603;
    static constexpr int kBlockFrames = 8192;
    static constexpr int kMinimumRingFrames = 11025;

    CInstVlcAudioStreamIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstVlcAudioStreamIn() override;

    CString GetName() override { return "VLC Audio In"; }
    CString GetDescription() override { return "Plays a media file or stream with libvlc as two audio streams"; }
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    bool IsInputActive(int) override { return false; }
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;
    void OnBlockStart(int count) override;

    // The ring's frames per channel (0 before the first play).
    int GetRingLength() const { return m_ringLength; }
    // The block buffer: left samples, then right samples, kBlockFrames each.
    const float* GetBlockBuffer() const { return m_blockBuffer; }
    const int* GetBlockCounter() const { return &m_blockCounter; }

    // libvlc's memory-output callbacks, public for the option texts.
    static void Prerender(void* component, std::uint8_t** buffer, std::size_t size);
    static void Postrender(void* component, std::uint8_t* pcm, unsigned channels, unsigned rate, unsigned samples,
                           unsigned bits, std::size_t size, std::int64_t pts);

private:
    bool CheckLibrary();
    void Open();
    void CreateVlcInstance();
    void Play(const CString& location);
    void Stop();
    void SetState(int state);
    void UpdateState();
    void UpdatePosition();
    void WriteFrames(const std::int16_t* pcm, unsigned channels, unsigned samples);
    int SampleRate();

    CMutex m_ringLock;
    alignas(16) float m_blockBuffer[2 * kBlockFrames] = {}; // read by generated code
    int m_blockCounter = 0;                                 // written by generated code
    libvlc_instance_t* m_vlc = nullptr;
    libvlc_media_player_t* m_player = nullptr;
    int m_state = 0;
    float m_position = 0.0f;
    bool m_open = false;
    int m_ringLength = 0;
    std::vector<float> m_ring;           // left part, then right part
    int m_writePos = 0;                  // guarded by m_ringLock
    int m_readPos = 0;                   // guarded by m_ringLock
    std::vector<std::uint8_t> m_scratch; // libvlc decodes into it
    std::atomic<bool> m_firstBuffer{true};
    std::atomic<bool> m_fireState{false}; // the first buffer arrived: output 2 fires at the next sync event
};

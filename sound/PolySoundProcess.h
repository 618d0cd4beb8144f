#pragma once

// CPolySoundProcess: one voice group of a poly sound process list. Its data
// block holds four voices, lane i of every value belonging to voice channel
// i, so that one run of the voice routine computes all four. It keeps the
// voice of each channel and writes the voice's parameters (gate, trigger,
// frequency, note, velocity, tag, channel number, global id) into the
// block's fixed fields; the envelopes of the poly code decide when a
// released voice has finished.
//
// Every operation runs under EngineMutex, which the audio thread holds
// while the routines read the block.

#include "asm/SoundProcessData.h"
#include "platform/WinTypes.h"

#include <array>

class CPolySoundProcessList;
class IVoices;

// One voice channel. It is free (no voice), held (gate set) or released
// (neither: the voice sounds until its envelopes have finished).
struct CPolyChannel {
    bool free = true;
    bool gate = false;
    short note = 1;
    short velocity = 100;
    int tag = 0;
    DWORD voiceId = 0;        // stays after the voice has finished
    IVoices* owner = nullptr; // told when the voice finishes; not owned

    bool IsReleased() const { return !free && !gate; }
};

class CPolySoundProcess {
public:
    static constexpr int kChannels = 4;

    // A block of the template's size holding the template's bytes; check
    // GetData().GetBuffer() for memory that could not be had.
    CPolySoundProcess(CPolySoundProcessList& list, const CSoundProcessData& image);
    // Tells the source of every voice still sounding that it has finished.
    virtual ~CPolySoundProcess();
    CPolySoundProcess(const CPolySoundProcess&) = delete;
    CPolySoundProcess& operator=(const CPolySoundProcess&) = delete;

    // Voice events on one channel; notes and velocities are 0..255.
    void StartVoice(int channel, DWORD voiceId, int note, int velocity, int tag, IVoices* owner);
    void AttackVoice(int channel, int note, int velocity, int tag);
    // Velocity 0 turns the envelopes' fast-release masks on and changes
    // nothing else; otherwise the voice takes the values, and a released
    // voice is started again.
    void UpdateVoice(int channel, int note, int velocity, int tag);
    void ReleaseVoice(int channel);
    // Frees every released channel whose waiting envelopes have finished;
    // whether any was freed (its trigger and id lanes are rewritten).
    bool CollectFinishedVoices();
    // Moves the envelopes of released channels on to their release stage.
    void ForceReleaseStages();
    void WriteVoiceParameters(int channel);

    int FindFreeChannel() const;
    // The first channel with that voice id, free channels included; -1 for none.
    int FindChannelByVoiceId(DWORD voiceId) const;
    bool IsIdle() const;

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    CSoundProcessData& GetData() { return m_data; }
    const CSoundProcessData& GetData() const { return m_data; }
    const CPolyChannel& GetChannel(int channel) const { return m_channels[static_cast<std::size_t>(channel)]; }
    // Back to the template's bytes, for a pooled process taken again.
    void Reset(const CSoundProcessData& image);

private:
    // Lane channel of the 16-byte group at offset, when it lies in the block.
    DWORD* Lane(int offset, int channel);
    void SetLane(int offset, int channel, DWORD bits);
    void SetLaneFloat(int offset, int channel, float value);
    float GetLaneFloat(int offset, int channel);
    void SetEnvelopeStages(int channel, float stage);
    void NewGlobalId(int channel);
    // Gate and activity masks on, the channel held.
    void Hold(int channel, int note, int velocity, int tag);

    CPolySoundProcessList& m_list; // the list that owns this process
    int m_index = 0;               // the smallest number no other active process has
    CSoundProcessData m_data{true};
    std::array<CPolyChannel, kChannels> m_channels{};
};

// The serial number of voices, one for the whole program: every start,
// attack and retrigger takes the next one (1.0, 2.0, ...), and after
// 16,500,001 the numbering starts again at 1, so ids stay exact floats.
// Under EngineMutex.
float NextGlobalVoiceId();
// The counter itself (the last id handed out, 0 at start).
float& GlobalVoiceCounter();

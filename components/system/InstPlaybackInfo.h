#pragma once

// The host's transport on the data side: CInstTempo (474, beats per
// minute), CInstTimeSignature (495, numerator and denominator) and
// CInstOfflineMode (473, the host renders offline). Each listens to its
// playback values while it is in the schematic and fires the output of a
// value when the host reports a change; pulls read the process-wide values.
//
// Threads: the triggers travel on the host's audio thread, at the start of
// its processing call, where the plug-in reads the host's time.

#include "model/Inst.h"
#include "sound/EngineListeners.h"

#include <vector>

class CInstPlaybackInfo : public CInst, public IPlaybackInfoListener {
public:
    ~CInstPlaybackInfo() override;

    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    // The output that the value of this kind feeds fires with the id.
    void OnPlaybackInfoChanged(int kind, int id) override;

protected:
    // kinds[i] is the playback value that output i reports.
    CInstPlaybackInfo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, std::vector<int> kinds);

private:
    void Listen(bool on);

    std::vector<int> m_kinds;
};

class CInstTempo : public CInstPlaybackInfo {
public:
    static constexpr short kTypeId = 474;
    CInstTempo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Tempo"; }
    CString GetDescription() override { return "The host's tempo in beats per minute"; }
    float R2L_GetFloat(int id, short index) override;
};

class CInstTimeSignature : public CInstPlaybackInfo {
public:
    static constexpr short kTypeId = 495;
    CInstTimeSignature(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Time Signature"; }
    CString GetDescription() override { return "The host's time signature"; }
    int R2L_GetInt(int /*id*/, short /*index*/) override { return 0; }
    float R2L_GetFloat(int id, short index) override;
};

class CInstOfflineMode : public CInstPlaybackInfo {
public:
    static constexpr short kTypeId = 473;
    CInstOfflineMode(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Offline Mode"; }
    CString GetDescription() override { return "Whether the host renders offline"; }
    bool R2L_GetBoolean(int id, short index) override;
};

#pragma once

// The engine's side of stream code generation: what the stream components
// and the audio output ask of their CSynth (compile generation, transport,
// code size limit, end points, the VST port slots, the voices-to-poly
// components). Every engine owns one;
// GetStreamEngine answers it for the engine unless a test registered a
// stand-in.

#include "platform/CrashGuard.h"
#include "sound/StreamEngine.h"

class CSynth;

class CSynthStreamSide final : public IStreamEngine {
public:
    explicit CSynthStreamSide(CSynth& synth) : m_synth(synth) {}
    CSynthStreamSide(const CSynthStreamSide&) = delete;
    CSynthStreamSide& operator=(const CSynthStreamSide&) = delete;

    int GetCompileGeneration() override;
    CMonoSoundProcess* GetActiveSoundProcess() override;
    float GetSampleRate() override;
    bool IsCompilingPolyProcess() override;
    void SetCompilingPolyProcess(bool compiling) override;
    bool IsAudioRunning() override;
    int GetActiveOutputSampleIndex() override;
    void RelinkMainRoutine(int generation) override;
    void InvalidateMainRoutine() override;
    void RegisterVoicesToPoly(CInstVoicesToPoly* voices) override;
    void UnregisterVoicesToPoly(CInstVoicesToPoly* voices) override;
    void UpdateVoiceConstants() override;
    DWORD GetCodeSizeLimit() override;
    bool IsHostPlaying() override;
    int GetFramePosition() override;
    void SetFramePosition(int position) override;
    double GetQuarterNotesPerSample() override;
    bool IsChangeInProgress() override;
    std::vector<IStreamEndPoint*> GetStreamEndPoints() override;
    void RegisterStreamEndPoint(IStreamEndPoint* endPoint) override;
    void UnregisterStreamEndPoint(IStreamEndPoint* endPoint) override;
    void OnMainSoundProcessChanged(CMonoSoundProcess* process) override;
    void SetVstInput(CInstStreamVstInput* input) override;
    void ForgetVstInput(CInstStreamVstInput* input) override;
    void SetVstOutput(CInstStreamVstOutput* output) override;
    void ForgetVstOutput(CInstStreamVstOutput* output) override;
    void CopyValueIntoVoices(CInst* voicesToPoly, int offset, float value) override;

private:
    CSynth& m_synth;
    // The crash guard's handlers stay in the process while an engine can
    // run generated code; the host's come back once the last has gone.
    CCrashGuardUse m_crashGuardUse;
};

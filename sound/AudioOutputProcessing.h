#pragma once

// What the engine calls on the audio output component that drives its main
// sound process (the VST, ASIO and DirectSound outputs implement it).

class CMonoSoundProcess;

class IAudioOutputProcessing {
public:
    virtual ~IAudioOutputProcessing() = default;

    // The main sound process, or null.
    virtual CMonoSoundProcess* GetSoundProcess() = 0;
    virtual bool IsCompiled() = 0;
    // Allocates the data offsets, replaces the main sound process, links its
    // routines and runs the init routine.
    virtual void Compile() = 0;
    // Hands the main process to the inputs and end points for generation id.
    virtual void BindProcess(int id) = 0;
    virtual int GetSampleIndex() = 0;
    virtual void RunInitCode() = 0;
    // Renders count samples from sample first into channels.
    virtual void Process(int first, int count, float** channels) = 0;
};

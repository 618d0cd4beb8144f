#pragma once

// What the engine asks of the object that created it (the plug-in object)
// and of the VST plug-in itself. The plug-in object implements both.

class CMidiMessage;

class SynthOwnerInterface {
public:
    // The engine's modified flag changed.
    virtual void OnModifiedChanged(bool modified) = 0;

protected:
    ~SynthOwnerInterface() = default;
};

class IVstPlugin {
public:
    // The plug-in's own version, which preset chunks carry.
    virtual int GetVendorVersion() { return 0; }
    virtual void MuteOutput() = 0;
    virtual void UnmuteOutput() = 0;
    // Asks the host to read the plug-in's display values again.
    virtual void UpdateDisplay() = 0;
    virtual void ResizeEditor(int width, int height) = 0;
    virtual void BeginEndParameterEdit(int index, bool begin) = 0;
    virtual void SetParameterAutomated(int index, float value) = 0;
    virtual void SendMidi(const CMidiMessage& message) = 0;
    virtual void SetInitialDelay(int samples) = 0;

protected:
    ~IVstPlugin() = default;
};

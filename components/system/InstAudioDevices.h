#pragma once

// The audio device selection components: they list the stereo stream's
// devices and the multichannel drivers (AudioDeviceLists.h), choose one by
// number by toggling an option of the engine's own device components, open
// the driver's control panel, and fire when the selection or the driver
// changes. They hold no audio; consumers pull the new values when they
// fire.
//
// - CInstAudioDevices (545): the number of entries and the combined list.
// - CInstAudioInOuts (1162): the chosen device's input and output channels.
// - CInstAudioSelect (546): chooses by index in the combined list.
// - CInstDSInDevices (1061), CInstDSInSelect (1062): the same for the
//   stream's input devices.
// - CInstASIOPanel (1004): whether a driver is chosen; opens its panel.
//
// Threads: the GUI thread, where the engine starts and stops its drivers.

#include "model/Inst.h"
#include "sound/EngineListeners.h"

class CSynth;

// Listens to the engine's device news while it is in the schematic.
class CInstAudioDeviceBase : public CInst, public IAudioDeviceListener {
public:
    ~CInstAudioDeviceBase() override;

    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;

protected:
    CInstAudioDeviceBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CSynth* Synth();
    // The first count outputs fire with one new run-time id.
    void FireOutputs(int count);
    // The engine repaints its view, as it does after any device choice
    // outside the plug-in modes.
    void RedrawAfterChoice();
};

class CInstAudioDevices : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 545;
    CInstAudioDevices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Audio Devices"; }
    CString GetDescription() override { return "The audio devices and drivers to choose from"; }
    void Initialise() override { FireOutputs(2); }
    void OnAudioDevicesChanged() override;
    int R2L_GetInt(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

private:
    StringArray m_list; // the copy the last pull handed out
};

class CInstAudioInOuts : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 1162;
    CInstAudioInOuts(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Audio Ins and Outs"; }
    CString GetDescription() override { return "The channels of the chosen audio device"; }
    void Initialise() override { FireOutputs(2); }
    void OnAudioDriverChanged() override;
    StringArray* R2L_GetStringArray(int id, short index) override;

private:
    StringArray m_list;
};

class CInstAudioSelect : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 546;
    CInstAudioSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Audio Select"; }
    CString GetDescription() override { return "Chooses an audio device or driver by its number"; }
    void Initialise() override;
    void OnAudioDriverChanged() override { FireOutputs(1); }
    // The chosen entry's index in the combined list; -1 for none.
    int R2L_GetInt(int id, short index) override;
    // Chooses the entry on input 0; a negative index clears every choice,
    // the chosen entry's own index clears it.
    void L2R_TriggerId(int id, short index) override;
};

class CInstDSInDevices : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 1061;
    CInstDSInDevices(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Stream Input Devices"; }
    CString GetDescription() override { return "The stereo input devices to choose from"; }
    void Initialise() override { FireOutputs(2); }
    void OnAudioDevicesChanged() override;
    int R2L_GetInt(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

private:
    StringArray m_list;
};

class CInstDSInSelect : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 1062;
    CInstDSInSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Stream Input Select"; }
    CString GetDescription() override { return "Chooses a stereo input device by its number"; }
    void Initialise() override;
    void OnAudioDriverChanged() override { FireOutputs(1); }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstASIOPanel : public CInstAudioDeviceBase {
public:
    static constexpr short kTypeId = 1004;
    CInstASIOPanel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstAudioDeviceBase(typeId, engine, parent, x, y)
    {}

    CString GetName() override { return "Driver Panel"; }
    CString GetDescription() override { return "Opens the chosen audio driver's control panel"; }
    bool IsInputActive(int /*index*/) override { return false; }
    void OnAudioDriverChanged() override { FireOutputs(1); }
    bool R2L_GetBoolean(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

#pragma once

// CExeProgram: what an exported program runs. It reads the schematic
// appended to its own file ("mod.qms", with the libraries appended beside
// it), the program header at the head of the schematic and the module
// after it, into an engine in the exported program's run mode. The
// module's MIDI inputs hear the computer keyboard (and whatever MIDI input
// the devices menu adds); its mono outputs feed the audio device that the
// header starts at launch or the devices menu chooses: the JACK server or
// an ALSA device. With the header's ESC option the Escape key quits, and so
// does a quit component of the schematic.
//
// Threads: the GUI thread, which pumps the window layer's loop; the audio
// device renders on its own.

#include "engine/ExeHeader.h"
#include "engine/HostApplication.h"
#include "engine/KeyListener.h"
#include "platform/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDevicePlayback;
class CEmbeddedLibraries;
class CInstCustom;
class CInstMidiInputSelector;
class CSynth;

class CExeProgram : private IHostApplication, private IKeyListener {
public:
    // The audio devices the devices menu offers, JACK first.
    static constexpr const char* kJackDevice = "JACK";

    CExeProgram();
    ~CExeProgram() override;
    CExeProgram(const CExeProgram&) = delete;
    CExeProgram& operator=(const CExeProgram&) = delete;

    // Reads the program file at path; afterHeader runs once the header is
    // read, before the module loads (the loading screen). Throws
    // CToolError when the file carries no schematic or it does not load.
    void Load(const std::string& path, const std::function<void(const CExeHeader&)>& afterHeader);

    // Starts the default audio device when the header asks for it; a device
    // that does not start is reported on stderr and the program goes on
    // silent.
    void StartDefaultAudio();

    const CExeHeader& GetHeader() const { return m_header; }
    CSynth& GetEngine() { return *m_engine; }
    CInstCustom* GetModule() const { return m_module; }
    // Red, green and blue of the window's background.
    DWORD GetBackgroundColour() const { return m_background; }

    // ---- The devices menu -----------------------------------------------------------
    std::vector<std::string> GetAudioDevices() const;
    // The device playing now; empty for none.
    const std::string& GetAudioDevice() const { return m_audioDevice; }
    // Plays through the device instead of the current one; false (and
    // silence) when it does not start.
    bool ChooseAudioDevice(const std::string& device);
    // The engine's MIDI inputs, the computer keyboard first.
    std::vector<std::string> GetMidiInputs() const;
    bool IsMidiInputChosen(int index) const;
    // Adds the input to those the module hears, or takes it away.
    void ToggleMidiInput(int index);

private:
    void Quit() override;
    void OnKeyDown(UINT keyCode, UINT repeatCount, UINT flags) override;
    void LinkMidiInputs();

    CExeHeader m_header;
    std::shared_ptr<CEmbeddedLibraries> m_libraries;
    std::unique_ptr<CSynth> m_engine;
    CInstCustom* m_module = nullptr;                // the engine's root module owns it
    CInstMidiInputSelector* m_midiInputs = nullptr; // in the root module; null without MIDI pins
    DWORD m_background = 0xFFFFFF;
    // One playback per device the program has used, kept so that a device
    // chosen again takes its component back.
    std::map<std::string, std::unique_ptr<CDevicePlayback>> m_playbacks;
    std::string m_audioDevice;
};

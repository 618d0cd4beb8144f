/*
 * Loads the schematic carried by an exported program, builds its engine and module, and serves the
 * choice of audio output and MIDI inputs. Load reads the stream with rebuilds and redraws
 * suspended, links a MIDI input selector to the module, then rebuilds once and selects the first
 * preset. Each audio device tried gets a playback in m_playbacks, and m_audioDevice names the
 * current one, or is empty for none. Load has to succeed before a device is chosen, since a
 * playback works on the engine and module it makes.
 */
#include "tools/exe/ExeProgram.h"

#include "engine/AssemblerServices.h"
#include "engine/CodeSizeLimit.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/EmbeddedLibraries.h"
#include "engine/ExportedModule.h"
#include "engine/PluginStream.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "engine/WindowsTimer.h"
#include "engine/presets/InstPresetManager.h"
#include "model/BitmapTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "platform/Cp1252.h"
#include "platform/MessageLoop.h"
#include "platform/TextException.h"
#include "platform/WindowMessages.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/midi/InstMidiDeviceSelectors.h"
#include "tools/common/DevicePlayback.h"
#include "tools/common/ToolCommandLine.h"

#include <cstdio>
#include <exception>

namespace {

// The computer keyboard: entry 0 of the engine's MIDI inputs outside a plug-in.
constexpr int kPcKeyboardEntry = 0;

} // namespace

CExeProgram::CExeProgram() = default;

CExeProgram::~CExeProgram()
{
    // Withdraws only its own registration, so one made by another object in the meantime stays.
    if (GetHostApplication() == this)
        SetHostApplication(nullptr);
    // The playbacks were made on the engine and the module, so they go before the engine is told
    // to close.
    m_playbacks.clear();
    if (m_engine) {
        m_engine->GetMidiDevices().RemoveKeyDownListener(this);
        m_engine->SetClosing(true);
    }
}

void CExeProgram::Load(const std::string& path, const std::function<void(const CExeHeader&)>& afterHeader)
{
    const CString file = Utf8ToCp1252(path);
    std::unique_ptr<CMemFile> stream;
    try {
        CEmbeddedFileTable table(file);
        m_libraries = std::make_shared<CEmbeddedLibraries>(file, std::move(table.GetDllMap()));
        // Tested before front() below, which needs at least one stream; only the first is loaded.
        if (table.GetSchematicStreams().empty())
            throw CToolError(path + ": the program carries no schematic (File corrupted!)");
        stream = UnpackPluginStream(std::move(table.GetSchematicStreams().front()));
    } catch (const CTextException& error) {
        throw CToolError(path + ": " + error.what());
    }

    m_engine = std::make_unique<CSynth>();
    CSynth& engine = *m_engine;
    engine.SuspendRebuilds();
    engine.SuspendRedraws();
    try {
        // The archive is read strictly forwards, so the reading steps must keep the order in which
        // the fields were stored.
        ReadPluginStream(*stream, [&](CArchive& ar) {
            CTimersSuspendedScope timersSuspended;
            ReadExeHeaderFields(ar, m_header);
            // The caller sees the header before the module is read, early enough to show the
            // program's name during the load.
            afterHeader(m_header);
            WavetablesWithoutCacheFiles = m_header.wavetablesWithoutCacheFiles;
            SetCodeSizeLimit(m_header.codeSizeLimit);
            CPreferences::Get().m_rubyTimeout = m_header.rubyTimeout;
            CInstCustom& root = *engine.GetRootModule();
            root.SetZoom(m_header.panelZoom); // the window is the panel's size times it
            engine.GetBitmapTable()->Load(ar);
            AddEmbeddedLibraries(engine, m_libraries.get());
            engine.SetTriggerLimitMode(m_header.triggerLimitMode);
            engine.SetLoading(true);
            m_module = ReadExportedModule(ar, engine);
            ReadPresetManagerPath(ar, m_module);
            BYTE red = 255, green = 255, blue = 255;
            ar >> red >> green >> blue;
            // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. The frame uses it as
            // an X pixel value.
            m_background = (DWORD{red} << 16) | (DWORD{green} << 8) | blue;
        });
    } catch (const std::exception& error) {
        throw CToolError(path + ": the schematic does not load: " + error.what());
    }
    FinishExportedLoad(engine);
    auto* manager = dynamic_cast<CInstPresetManager*>(m_module->GetPresetManager());
    if (manager)
        manager->BuildParameterTable();
    // Links are added while rebuilds are still suspended, so the single Rebuild below already
    // covers them.
    LinkMidiInputs();
    engine.ResumeRebuilds();
    engine.Rebuild();
    engine.NotifyAfterLoad();
    if (manager && manager->GetProgramCount() > 0)
        manager->SelectProgram(0, true, false);
    engine.ResumeRedraws();

    engine.GetMidiDevices().AddKeyDownListener(this);
    SetHostApplication(this);
}

// A MIDI input selector in the root module feeds every MIDI input of the
// module and starts on the computer keyboard.
void CExeProgram::LinkMidiInputs()
{
    CInstCustom& root = *m_engine->GetRootModule();
    std::vector<CConnectorIn*> inputs;
    for (int i = 0; i < m_module->GetInputCount(); ++i)
        if (m_module->GetInput(i)->GetType() == ctMidi)
            inputs.push_back(m_module->GetInput(i));
    // m_midiInputs then stays null, and the three MIDI methods further down test for that.
    if (inputs.empty())
        return;
    // The root's contents receive the component through a unique_ptr; m_midiInputs only points to
    // it.
    m_midiInputs = static_cast<CInstMidiInputSelector*>(root.GetContents().AddComponent(
        std::make_unique<CInstMidiInputSelector>(CInstMidiInputSelector::kTypeId, m_engine.get(), &root, 200, 30)));
    for (CConnectorIn* input : inputs) {
        auto* link = new CLink(&root);
        link->SetFrom(m_midiInputs->GetOutput(0));
        link->SetTo(input);
        root.GetContents().AddLink(link);
    }
    m_midiInputs->SelectOption(kPcKeyboardEntry, 1);
}

void CExeProgram::StartDefaultAudio()
{
    // The device is tried only when the header asks for it. A failure is reported but does not end
    // the program.
    if (m_header.Has(kExeStartDefaultAudio) && !ChooseAudioDevice(kJackDevice))
        std::fprintf(stderr, "%s: the audio device %s did not start; the program plays nothing\n",
                     Cp1252ToUtf8(m_header.exeName).c_str(), kJackDevice);
}

std::vector<std::string> CExeProgram::GetAudioDevices() const
{
    // The JACK entry comes first in the list, ahead of the devices that
    // DirectSoundGetOutputDevices names.
    std::vector<std::string> devices{kJackDevice};
    std::vector<CString> names;
    std::vector<int> ids;
    DirectSoundGetOutputDevices(names, ids);
    for (const CString& name : names)
        devices.emplace_back(name.GetString());
    return devices;
}

bool CExeProgram::ChooseAudioDevice(const std::string& device)
{
    // Choosing the current device again leaves it playing and returns true; choosing none when
    // there is none returns false.
    if (device == m_audioDevice)
        return !device.empty();
    // The old playback is stopped but kept in the map, so a later return to that device only has
    // to call Start.
    if (auto playing = m_playbacks.find(m_audioDevice); playing != m_playbacks.end())
        playing->second->Stop();
    // Cleared before the new device is tried, so after a failure the program correctly reports no
    // device.
    m_audioDevice.clear();
    if (device.empty())
        return false;
    // Makes an empty entry the first time a device is chosen, which the test below takes as the
    // sign to build the playback. If building it throws, the handler erases the entry again.
    auto& playback = m_playbacks[device];
    try {
        if (!playback)
            playback =
                std::make_unique<CDevicePlayback>(*m_engine, *m_module, device == kJackDevice ? std::string() : device);
        else if (!playback->Start())
            return false;
    } catch (const CToolError& error) {
        std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(m_header.exeName).c_str(), error.what());
        m_playbacks.erase(device);
        return false;
    }
    m_audioDevice = device;
    return true;
}

std::vector<std::string> CExeProgram::GetMidiInputs() const
{
    std::vector<std::string> names;
    // Without a selector the list stays empty, and the frame then greys its MIDI submenu.
    if (m_midiInputs)
        for (const CString& name : m_midiInputs->GetOptions())
            names.emplace_back(name.GetString());
    return names;
}

bool CExeProgram::IsMidiInputChosen(int index) const
{
    return m_midiInputs && m_midiInputs->IsSelected(index);
}

void CExeProgram::ToggleMidiInput(int index)
{
    if (m_midiInputs)
        m_midiInputs->ToggleOption(index);
}

void CExeProgram::Quit()
{
    GetGuiLoop().PostQuitMessage();
}

void CExeProgram::OnKeyDown(UINT keyCode, UINT /*repeatCount*/, UINT /*flags*/)
{
    if (keyCode == VK_ESCAPE && m_header.Has(kExeEscQuits))
        Quit();
}

#pragma once

// A plug-in file for the start-up tests: a stand-in runtime (a few bytes)
// with a plug-in schematic appended as "mod.qms", the library path pointed
// at it, and a fake host whose answers a test sets.

#include "engine/AppendedFileWriter.h"
#include "engine/CodeSizeLimit.h"
#include "engine/Folders.h"
#include "engine/PluginEntry.h"
#include "engine/PluginHeader.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GuiThread.h"
#include "platform/MessageBox.h"
#include "platform/vst/AEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// The host's answers and what it was told. One host per process at a time.
struct FakeHost {
    VstIntPtr version = 2400;
    std::string product = "Fake Host";
    std::string vendor = "Fake Vendor";
    VstIntPtr vendorVersion = 3;
    VstIntPtr receivesMidi = 1; // the answer to canDo "receiveVstMidiEvent"
    bool hasTime = true;
    VstTimeInfo time{};
    VstIntPtr processLevel = 0;
    std::vector<std::vector<VstMidiEvent>> eventCalls; // one list per audioMasterProcessEvents
    std::vector<std::pair<VstInt32, float>> automated; // audioMasterAutomate: index and value
    // Whether the latest calls of these opcodes came on the library's GUI thread.
    bool canDoOnGuiThread = false;
    bool timeOnGuiThread = false;

    static FakeHost& Get()
    {
        static FakeHost host;
        return host;
    }
    static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
    {
        FakeHost& host = Get();
        switch (opcode) {
        case audioMasterAutomate: host.automated.emplace_back(index, opt); return 0;
        case audioMasterVersion: return host.version;
        case audioMasterGetTime:
            host.timeOnGuiThread = GetGuiThread().IsCurrent();
            return host.hasTime ? reinterpret_cast<VstIntPtr>(&host.time) : 0;
        case audioMasterProcessEvents: {
            auto* events = static_cast<VstEvents*>(ptr);
            std::vector<VstMidiEvent> copy;
            for (VstInt32 i = 0; i < events->numEvents; ++i)
                copy.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
            host.eventCalls.push_back(copy);
            return 1;
        }
        case audioMasterGetCurrentProcessLevel: return host.processLevel;
        case audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), host.product.c_str(), kVstMaxProductStrLen - 1);
            return 1;
        case audioMasterGetVendorString:
            std::strncpy(static_cast<char*>(ptr), host.vendor.c_str(), kVstMaxVendorStrLen - 1);
            return 1;
        case audioMasterGetVendorVersion: return host.vendorVersion;
        case audioMasterCanDo:
            host.canDoOnGuiThread = GetGuiThread().IsCurrent();
            return std::strcmp(static_cast<char*>(ptr), "receiveVstMidiEvent") == 0 ? host.receivesMidi : 0;
        default: return 0;
        }
    }
};

class PluginFileTest : public ::testing::Test {
protected:
    PluginFileTest()
        : m_folder(std::filesystem::temp_directory_path()
                   / ("qm-plugin-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++))),
          m_boxes(qm::ScopedMessageBoxHandler([this](const qm::MessageBoxRequest& request) {
              m_messages.push_back(request.text);
              return IDOK;
          }))
    {
        std::filesystem::create_directories(m_folder);
        FakeHost::Get() = FakeHost();
        FakeHost::Get().time.sampleRate = 44100.0;
        m_savedModulePath = GetModulePath();
        m_savedRunMode = GetRunMode();
        // A stream left waiting by an earlier test is dropped.
        TakeEmbeddedSchematicStream();
    }
    ~PluginFileTest() override
    {
        // What a plug-in instance changes for the whole process goes back:
        // later tests in the same process pump the GUI loop themselves and
        // run in the editor's mode with the preferred code size limit.
        StopGuiThread();
        SetRunMode(m_savedRunMode);
        ForgetCodeSizeLimit();
        TakeEmbeddedSchematicStream();
        SetModulePath(m_savedModulePath);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The bytes of a plug-in stream for header; fill adds the module's
    // contents, bitmaps gives the bitmap table.
    static std::vector<BYTE> StreamOf(const CPluginHeader& header,
                                      const std::function<void(CSynth&, CInstCustom&)>& fill = {},
                                      const CBitmapTable* bitmaps = nullptr)
    {
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        if (fill)
            fill(engine, module);
        CMemFile stream;
        WritePluginStream(stream, header, module, bitmaps);
        const auto length = static_cast<std::size_t>(stream.GetLength());
        BYTE* bytes = stream.Detach();
        std::vector<BYTE> result(bytes, bytes + length);
        std::free(bytes);
        return result;
    }

    // Writes the plug-in file with the stream and the library files
    // appended and makes it the library's own file.
    std::string MakePluginFile(const std::vector<BYTE>& stream, const std::string& name = "plugin.so",
                               const std::vector<std::string>& libraries = {})
    {
        const std::string runtime = (m_folder / "runtime").string();
        std::ofstream(runtime, std::ios::binary) << "a stand-in for the runtime library";
        CMemFile memory;
        memory.Write(stream.data(), static_cast<UINT>(stream.size()));
        memory.SeekToBegin();
        CAppendedFileWriter writer(runtime.c_str());
        writer.AddMemoryFile(&memory, "mod.qms");
        for (const std::string& library : libraries)
            EXPECT_TRUE(writer.AddFile(library.c_str())) << library;
        const std::string path = (m_folder / name).string();
        EXPECT_EQ(writer.WriteAll(path.c_str()), CAppendedFileWriter::kWritten);
        SetModulePath(path.c_str());
        return path;
    }
    std::string MakePluginFile(const CPluginHeader& header) { return MakePluginFile(StreamOf(header)); }

    // The plug-in stream of the example effect (examples/example.qms: a
    // mono input times 0.5 into a mono output) under header. The module
    // file holds its length, file version and type id, then the module's
    // record, which the plug-in stream carries.
    static std::vector<BYTE> ExampleStreamOf(const CPluginHeader& header)
    {
        std::ifstream in(QM_SOURCE_DIR "/examples/example.qms", std::ios::binary);
        const std::string example{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_GT(example.size(), 8u) << "examples/example.qms";
        return StreamOf(header, [&](CSynth& engine, CInstCustom& module) {
            CMemFile file;
            file.Write(example.data(), static_cast<UINT>(example.size()));
            file.SeekToBegin();
            CArchive ar(&file, CArchive::load);
            int length = 0;
            WORD version = 0;
            short typeId = 0;
            ar >> length >> version >> typeId;
            engine.SetLoading(true);
            module.Load(ar, version);
            engine.SetLoading(false);
        });
    }

    static CPluginHeader ExampleHeader()
    {
        CPluginHeader header;
        header.uniqueId = "abcd";
        header.name = "Example";
        header.vendor = "Ostrelworks";
        header.vendorVersion = 7;
        return header;
    }

    static VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                              void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    std::filesystem::path m_folder;
    std::vector<std::string> m_messages;

private:
    static int& Counter()
    {
        static int n = 0;
        return n;
    }
    qm::ScopedMessageBoxHandler m_boxes;
    CString m_savedModulePath;
    int m_savedRunMode = 0;
};

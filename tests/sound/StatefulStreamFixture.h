#pragma once

// The stateful stream components rendered sample by sample: components
// made by type id through the factory, inputs from sources that play a
// given sequence of lanes (by the routine's sample index, which in a voice
// group counts from the latest voice start), plain values, and an output
// that records the lanes of its inputs after every sample, floats and
// doubles alike. The process's own template cache and link snippets are
// used, in the plug-in run mode (whole wavetables, no cache files), and
// reference values come from numpy, scipy and sox in a temporary folder.

#include "PolyTestFixture.h"

#include "../support/ScopedXdgFolders.h"
#include "asm/Wavetables.h"
#include "engine/AssemblerServices.h"
#include "model/ComponentFactory.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qmtest {

using Quad = std::array<double, 4>;

// Plays frames[index AND (size - 1)] as its output each sample, the index
// being the routine's sample index; the size is a power of two. A float
// frame is four floats (or masks), a double frame four doubles.
class CSequenceSource : public CInstStreamBase {
public:
    CSequenceSource(CInstCustom* parent, int type, std::vector<Quad> frames)
        : CInstStreamBase(968, nullptr, parent, 0, 0), m_wide(GetStreamLaneBytes(type) == 32)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(type);
        std::size_t size = 1;
        while (size < frames.size())
            size *= 2;
        frames.resize(size, frames.empty() ? Quad{} : frames.back());
        Set(frames);
        CString text;
        text.Format("__const p_frames;mov eax,ecx;and eax,%d;shl eax,%d;movaps xmm0,[p_frames+eax];"
                    "movaps out0,xmm0;",
                    static_cast<int>(size) - 1, m_wide ? 5 : 4);
        if (m_wide)
            text += "movaps xmm0,[p_frames+eax+16];movaps out0[16 byte],xmm0;";
        if (!ReloadCodeTemplate(text))
            LoadCodeTemplate(text, text);
        if (m_code)
            m_code->BindSymbol("p_frames", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_storage.data())), 0);
    }
    // New frames of the same count.
    void Set(const std::vector<Quad>& frames)
    {
        const std::size_t bytes = m_wide ? 32 : 16;
        m_storage.resize(frames.size() * bytes / 16);
        for (std::size_t i = 0; i < frames.size(); ++i)
            for (int l = 0; l < 4; ++l) {
                BYTE* at = reinterpret_cast<BYTE*>(m_storage.data()) + i * bytes;
                if (m_wide) {
                    std::memcpy(at + 8 * l, &frames[i][static_cast<std::size_t>(l)], 8);
                } else {
                    const float value = static_cast<float>(frames[i][static_cast<std::size_t>(l)]);
                    std::memcpy(at + 4 * l, &value, 4);
                }
            }
    }

private:
    struct alignas(16) Chunk {
        BYTE bytes[16];
    };
    bool m_wide;
    std::vector<Chunk> m_storage;
};

// Records the four lanes of each input after every sample, as doubles
// (floats widened, doubles as they are).
class CRecordingOutput : public CLaneOutput {
public:
    CRecordingOutput(CInstCustom* parent, std::vector<int> inputs) : CLaneOutput(parent, inputs)
    {
        values.resize(inputs.size());
    }
    void CopyOutputs(int, int) override
    {
        const BYTE* block = GetSoundProcess()->GetData().GetBuffer();
        for (int i = 0; i < GetInputCount(); ++i) {
            const BYTE* at = block + offsets[static_cast<std::size_t>(i)];
            const bool wide = CInstStreamBase::GetStreamLaneBytes(GetInput(i)->GetType()) == 32;
            Quad lanes;
            for (std::size_t l = 0; l < 4; ++l) {
                if (wide) {
                    std::memcpy(&lanes[l], at + 8 * l, 8);
                } else {
                    float value;
                    std::memcpy(&value, at + 4 * l, 4);
                    lanes[l] = value;
                }
            }
            values[static_cast<std::size_t>(i)].push_back(lanes);
        }
    }
    // Lane l of input i over the samples.
    std::vector<double> Lane(int i, int l) const
    {
        std::vector<double> lane;
        for (const Quad& s : values[static_cast<std::size_t>(i)])
            lane.push_back(s[static_cast<std::size_t>(l)]);
        return lane;
    }

    std::vector<std::vector<Quad>> values; // per input, per sample
};

// Doubles written to and read from files, for the reference scripts.
inline void WriteDoubles(const std::string& path, const std::vector<double>& values)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

inline std::vector<double> ReadDoubles(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamsize size = in.tellg();
    std::vector<double> values(size > 0 ? static_cast<std::size_t>(size) / 8 : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
    return values;
}

inline Quad All(double value)
{
    return {value, value, value, value};
}

inline double MaskLane(bool on)
{
    double mask = 0;
    if (on) {
        const float bits = [] {
            const DWORD all = 0xFFFFFFFFu;
            float f;
            std::memcpy(&f, &all, 4);
            return f;
        }();
        mask = bits;
    }
    return mask;
}

class StatefulStreamTest : public PolyTest {
protected:
    StatefulStreamTest() : m_mode(2), m_cacheOff(WavetablesWithoutCacheFiles.exchange(true))
    {
        // The process's own templates and links in place of the fake's.
        SetStreamCodeTemplates(nullptr);
        WaitForWavetableWorkers();
    }
    ~StatefulStreamTest() override { WavetablesWithoutCacheFiles = m_cacheOff; }

    CInstStreamBase* Make(short typeId)
    {
        CInst* made = root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 0, 0));
        auto* stream = dynamic_cast<CInstStreamBase*>(made);
        EXPECT_NE(stream, nullptr) << typeId;
        if (stream) {
            EXPECT_NE(stream->GetCode(), nullptr) << typeId;
        }
        return stream;
    }
    CSequenceSource* Sequence(int type, std::vector<Quad> frames)
    {
        return Add<CSequenceSource>(type, std::move(frames));
    }
    CDataSource* Value(int type, float value) { return Add<CDataSource>(type, value); }
    CRecordingOutput* Recorder(std::vector<int> inputs) { return Add<CRecordingOutput>(std::move(inputs)); }

    // The mono process: compiled, then n samples rendered.
    void CompileMono(CRecordingOutput* output)
    {
        for (int c = 0; c < root->GetContents().GetComponentCount(); ++c)
            root->GetContents().GetComponent(c)->Initialise();
        engine.generation = NextGeneration();
        output->Compile();
        engine.activeProcess = output->GetSoundProcess();
        ASSERT_TRUE(output->IsCompiled());
    }
    void RenderMono(CRecordingOutput* output, int samples) { output->Process(0, samples, output->GetInputCount()); }

    // Runs a Python script (with numpy and scipy) on arguments; answers its
    // standard output, failing the test when it fails.
    std::string Python(const std::string& script, const std::string& arguments = "")
    {
        const std::string file = folders.Path("script.py"), out = folders.Path("python.out"),
                          err = folders.Path("python.err");
        std::ofstream(file) << script;
        const int status =
            std::system(("/usr/bin/python3 " + file + " " + arguments + " >" + out + " 2>" + err).c_str());
        std::ifstream text(out), errors(err);
        std::stringstream output, messages;
        output << text.rdbuf();
        messages << errors.rdbuf();
        EXPECT_EQ(status, 0) << messages.str();
        return output.str();
    }
    int Shell(const std::string& command)
    {
        return std::system((command + " >" + folders.Path("shell.out") + " 2>&1").c_str());
    }

    ScopedXdgFolders folders;

private:
    ScopedRunMode m_mode;
    bool m_cacheOff;
};

} // namespace qmtest

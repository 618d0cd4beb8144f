#pragma once

// A root module with a fake stream engine and template source, stream
// components made from template texts, and a helper that links and runs a
// per-sample pass of stage buffer 1 on a data block.

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"

#include <gtest/gtest.h>
#include "../support/StreamCodeFakes.h"

#include "asm/DataBlockLayout.h"
#include "asm/RoutineLinker.h"
#include "model/MonoSoundProcess.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"
#include "sound/InstStreamBase.h"
#include "sound/devices/InstStreamVstInput.h"
#include "sound/devices/InstStreamVstOutput.h"

#include <cstring>
#include <vector>

namespace qmtest {

// A stream component with given pins whose code is one template text.
class CTextStream : public CInstStreamBase {
public:
    CTextStream(CInstCustom* parent, const CString& key, const CString& text, std::vector<int> inputs,
                std::vector<int> outputs)
        : CInstStreamBase(962, nullptr, parent, 0, 0)
    {
        for (int type : inputs)
            AddInput(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0))->SetType(type);
        for (int type : outputs)
            AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 0, 0))->SetType(type);
        if (!ReloadCodeTemplate(key))
            LoadCodeTemplate(key, text);
    }
};

class StreamTest : public ::testing::Test {
protected:
    CLink* Connect(CInst* from, int output, CInst* to, int input)
    {
        auto* link = new CLink(root.get());
        link->SetFrom(from->GetOutput(output));
        link->SetTo(to->GetInput(input));
        root->GetContents().AddLink(link);
        return link;
    }
    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(
            root->GetContents().AddComponent(std::make_unique<T>(root.get(), std::forward<Args>(args)...)));
    }
    template <class T>
    T* Add(short typeId, CSynth* engineSynth, int x, int y)
    {
        return static_cast<T*>(
            root->GetContents().AddComponent(std::make_unique<T>(typeId, engineSynth, root.get(), x, y)));
    }
    CTextStream* AddText(const char* key, const char* text, std::vector<int> inputs, std::vector<int> outputs)
    {
        return Add<CTextStream>(CString(key), CString(text), std::move(inputs), std::move(outputs));
    }

    // Allocates from 12608 upstream of the inputs, makes the process, inits
    // the data, links stage buffer 1 between prologue and epilogue and runs
    // it once. Answers the process.
    CMonoSoundProcess& RunOnce(CInst* last, int id = 500)
    {
        int offset = DataBlock::ComponentData;
        last->R2L_AllocateOffsets(id, offset, 0);
        process = std::make_unique<CMonoSoundProcess>(&synth, offset);
        last->R2L_InitData(id, process.get(), 0);
        Link(last, id, 1);
        EXPECT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer()));
        return *process;
    }
    void Link(CInst* last, int id, int stage)
    {
        std::vector<BYTE> routine(4096);
        int position = 0;
        CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
        AppendStageCode(*templates.GetBuiltinSnippet(0), 1, routine.data(), position);
        last->R2L_Compile(id, stage, routine.data(), position, 0);
        AppendStageCode(*templates.GetBuiltinSnippet(1), 1, routine.data(), position);
        ASSERT_FALSE(scope.Overflowed());
        linked = position;
        FreeExecutableBuffer(code, capacity);
        ASSERT_TRUE(AllocateExecutableBuffer(code, capacity, static_cast<DWORD>(position)));
        std::memcpy(code, routine.data(), static_cast<std::size_t>(position));
    }
    const float* Lanes(int offset) { return reinterpret_cast<const float*>(process->GetData().GetBuffer() + offset); }

    ~StreamTest() override { FreeExecutableBuffer(code, capacity); }

    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    FakeStreamEngine engine{&synth};
    FakeCodeTemplates templates;
    std::unique_ptr<CMonoSoundProcess> process;
    BYTE* code = nullptr;
    DWORD capacity = 0;
    int linked = 0;
};

// The fixture with a VST audio input and output in the root module and
// host buffers of their own.
class VstStreamTest : public StreamTest {
protected:
    VstStreamTest()
    {
        input = Add<CInstStreamVstInput>(CInstStreamVstInput::kTypeId, &synth, 1, 10);
        output = Add<CInstStreamVstOutput>(CInstStreamVstOutput::kTypeId, &synth, 200, 10);
    }
    // Host buffers of n channels of count samples (plus one sentinel sample).
    void MakeHost(int channels, int count)
    {
        in.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(count) + 1));
        out.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(count) + 1, 0.0f));
        for (int c = 0; c < channels; ++c) {
            for (int k = 0; k < count; ++k)
                in[c][k] = static_cast<float>(c * 100 + k) + 0.5f;
            in[c][count] = 9999.0f; // must never be read
        }
        inPointers.clear();
        outPointers.clear();
        for (auto& b : in)
            inPointers.push_back(b.data());
        for (auto& b : out)
            outPointers.push_back(b.data());
    }
    void Render(int start, int count, bool replace = true)
    {
        input->SetHostBuffers(inPointers.data(), start, count);
        output->SetHostOutputs(outPointers.data(), replace);
        output->Process(start, count, output->GetInputCount());
    }

    CInstStreamVstInput* input;
    CInstStreamVstOutput* output;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
};

} // namespace qmtest

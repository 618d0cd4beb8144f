#pragma once

// Stream-code tests of the routing components: the sound tests' stream
// fixture with links made as the editor makes them (both ends hear of
// them), an Int source for the index, and a stream component that counts
// the re-links and offset changes it receives and records the envelope
// flag of every sound initialisation that reaches it.

#include "../../../sound/StreamTestFixture.h"

#include "model/ComponentFactory.h"
#include "model/PolyInitInfo.h"

#include <vector>

namespace qmtest {

inline constexpr const char* kCopy = "movaps xmm0,in0;movaps out0,xmm0;";

class CIndexSource : public CInst {
public:
    explicit CIndexSource(CInstCustom* parent) : CInst(955, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 6, 3))->SetType(ctInt);
    }
    int R2L_GetInt(int, short) override { return value; }
    CString R2L_GetString(int, short) override { return text; }
    int value = 0;
    CString text;
};

class CRecordingStream : public CTextStream {
public:
    using CTextStream::CTextStream;
    void L2R_ReLink(int id, short index) override
    {
        ++relinks;
        CTextStream::L2R_ReLink(id, index);
    }
    void L2R_OffsetChange(int id, CInst* component, short index) override
    {
        ++offsetChanges;
        CTextStream::L2R_OffsetChange(id, component, index);
    }
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override
    {
        initSoundPoly.push_back(info && info->poly);
        CTextStream::R2L_InitSound(id, info, index);
    }
    void R2L_SetInOutType(int id, int type, short index) override
    {
        typeRequests.push_back(type);
        CTextStream::R2L_SetInOutType(id, type, index);
    }
    int relinks = 0;
    std::vector<int> typeRequests;
    int offsetChanges = 0;
    std::vector<bool> initSoundPoly;
};

class RoutingStreamTest : public StreamTest {
protected:
    template <class T>
    T* Make(short typeId)
    {
        CInst* made = root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 10, 10));
        auto* typed = dynamic_cast<T*>(made);
        EXPECT_NE(typed, nullptr) << "type " << typeId;
        return typed;
    }
    CLink* Wire(CInst* from, int output, CInst* to, int input)
    {
        CLink* link = root->CreateLink(from, to, output, input);
        EXPECT_NE(link, nullptr);
        if (!link)
            return nullptr;
        to->GetInput(input)->OnLinksChanged();
        from->GetOutput(output)->OnLinksChanged();
        return link;
    }
    // Offsets from the usual start, the process, its data: ready to link.
    void Prepare(CInst* last, int id)
    {
        int offset = DataBlock::ComponentData;
        last->R2L_AllocateOffsets(id, offset, 0);
        process = std::make_unique<CMonoSoundProcess>(&synth, offset);
        last->R2L_InitData(id, process.get(), 0);
    }
    CRecordingStream* AddRecording(const char* key, const char* text, std::vector<int> inputs, std::vector<int> outputs)
    {
        return Add<CRecordingStream>(CString(key), CString(text), std::move(inputs), std::move(outputs));
    }
    // Stage code of the component's output 0, compiled alone.
    std::vector<BYTE> StageCode(CInst* component, int id, int stage)
    {
        std::vector<BYTE> routine(4096);
        int position = 0;
        {
            CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
            component->R2L_Compile(id, stage, routine.data(), position, 0);
            EXPECT_FALSE(scope.Overflowed());
        }
        routine.resize(static_cast<std::size_t>(position));
        return routine;
    }
    void Run() { ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer())); }
};

} // namespace qmtest

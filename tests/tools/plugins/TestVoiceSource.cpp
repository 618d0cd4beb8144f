/*
 * Plays a fixed voice script driven by a block counter, and separately counts the voices reported
 * finished.
 */
#include "TestVoiceSource.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"

#include <cstdlib>
#include <memory>

namespace {

const bool g_registered = [] {
    RegisterComponentCreator(CTestVoiceSource::kTypeId, CreateComponentOf<CTestVoiceSource>);
    return true;
}();

} // namespace

CTestVoiceSource::CTestVoiceSource(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IBufferedInput(engine)
{
    AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctVoices);
    AddOutput(std::make_unique<CConnectorOut>(this, 1, 0, 0))->SetType(ctFloat);
    // Comes after the outputs are added, because OnBlockStart fetches output 0.
    Register();
}

CTestVoiceSource::~CTestVoiceSource()
{
    Unregister();
}

void CTestVoiceSource::OnBlockStart(int /*count*/)
{
    const int voices = std::atoi(GetLabel().GetString());
    CConnectorOut* output = GetOutput(0);
    // With label 3, blocks 0 to 2 start ids 1 to 3 on notes 60 to 62, blocks 3 and 4 do nothing,
    // and block 5 releases all three.
    if (m_block < voices)
        output->VoiceNew(NewTriggerId(), m_block + 1, 60 + m_block, 100.0f, 0, this);
    else if (m_block == voices + 2)
        for (int v = 1; v <= voices; ++v)
            output->VoiceRelease(NewTriggerId(), v, 0, 0.0f, 0);
    ++m_block;
}

void CTestVoiceSource::VoiceFinished(DWORD /*voiceId*/)
{
    ++m_finished;
}

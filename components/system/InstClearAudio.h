#pragma once

// CInstClearAudio (501): a trigger on its input rebuilds the engine's audio
// processing: the pre-compile listeners hear of it and every sound process
// is compiled again, so all audio state starts afresh.

#include "model/Inst.h"

class CInstClearAudio : public CInst {
public:
    static constexpr short kTypeId = 501;
    CInstClearAudio(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInst(typeId, engine, parent, x, y)
    {}

    CString GetName() override { return "Clear Audio"; }
    CString GetDescription() override { return "Rebuilds the audio processing, clearing all its state"; }
    void L2R_TriggerId(int id, short index) override;
};

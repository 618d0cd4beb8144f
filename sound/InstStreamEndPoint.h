#pragma once

// CInstStreamEndPoint: a stream component that is a stream end point (it
// turns a stream into a value, an array or a Ruby value), so the engine
// links its code and its inputs' code into the main routine although
// nothing downstream pulls it. It stays among its engine's end points while
// it is inserted and with its parent module while its links are attached.
//
// A derived constructor registers (SetRegistered(true), RegisterWithParent)
// once its code is in place, and its destructor leaves first of all, so the
// engine never calls a half-built or half-destroyed end point.

#include "sound/InstStreamBase.h"
#include "sound/StreamEndPoint.h"

class CInstStreamEndPoint : public CInstStreamBase, public IStreamEndPoint {
public:
    CInstStreamEndPoint(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void OnInserted() override;
    void OnRemoved() override;
    void DetachLinks() override;
    bool L2R_StreamIsActive(int /*id*/, short /*index*/) override { return true; }

    // The end-point walks are the component's own, as from output 0.
    void Compile(int generation, int stage, BYTE* code, int& position) override;
    void AllocateOffsets(int generation, int& offset) override;
    void InitData(int generation, CMonoSoundProcess* process) override;

protected:
    void SetRegistered(bool registered);
};

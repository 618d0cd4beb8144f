/*
 * Keeps a stream end point's two memberships in step with its life in the schematic and passes the
 * engine's end-point walks on to the component's own R2L methods. Insertion adds it to the
 * engine's end points after the base has run, and removal takes it out before the base runs.
 */
#include "sound/InstStreamEndPoint.h"

#include "sound/StreamEngine.h"

CInstStreamEndPoint::CInstStreamEndPoint(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y), IStreamEndPoint(engine)
{}

void CInstStreamEndPoint::SetRegistered(bool registered)
{
    SetStreamEndPointRegistered(GetEngine(), this, registered);
}

void CInstStreamEndPoint::OnInserted()
{
    CInstStreamBase::OnInserted();
    SetRegistered(true);
}

void CInstStreamEndPoint::OnRemoved()
{
    SetRegistered(false);
    CInstStreamBase::OnRemoved();
}

// The parent module's registration ends here, with the links, and not in OnRemoved.
void CInstStreamEndPoint::DetachLinks()
{
    CInstStreamBase::DetachLinks();
    UnregisterFromParent();
}

void CInstStreamEndPoint::Compile(int generation, int stage, BYTE* code, int& position)
{
    R2L_Compile(generation, stage, code, position, 0);
}

void CInstStreamEndPoint::AllocateOffsets(int generation, int& offset)
{
    R2L_AllocateOffsets(generation, offset, 0);
}

void CInstStreamEndPoint::InitData(int generation, CMonoSoundProcess* process)
{
    R2L_InitData(generation, process, 0);
}

#pragma once

// IPolyStreamEndPoint: where poly stream code ends (a poly-to-mono mixer,
// the signal analyser). A voices-to-poly component finds its end points by
// flooding the connected stream graph (GetPolyStreamEndPoints walks) and
// compiles its voice routine from them.

#include "model/ModelStreamEngine.h"
#include "platform/WinTypes.h"

class CInstVoicesToPoly;
class CPolyInitInfo;

class IPolyStreamEndPoint {
public:
    virtual ~IPolyStreamEndPoint() = default;
    // An end point that compiles its code itself is left out.
    virtual bool IsSelfCompiling() = 0;
    virtual void AttachVoices(CInstVoicesToPoly* voices) = 0;
    virtual void DetachVoices(CInstVoicesToPoly* voices) = 0;
    // An end point that does not take part now is left out.
    virtual bool IsActive() = 0;
    virtual void AllocateOffsets(int generation, int& offset) = 0;
    virtual void GatherInitInfo(int id, CPolyInitInfo* info) = 0;
    virtual void Compile(int generation, int stage, BYTE* code, int& position) = 0;
    // Passes a relink notice on downstream.
    virtual void ReLink(int generation) = 0;
    // The voice routine has been linked anew.
    virtual void OnCodeLinked(int generation) = 0;
    // What the editor's link rules take the end point for; pekOther here.
    // Defined out of line, so that the file that installs the component
    // model's lookup of it comes with every end point.
    virtual PolyEndPointKind GetEndPointKind();
};

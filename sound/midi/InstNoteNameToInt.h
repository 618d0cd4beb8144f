#pragma once

// CInstNoteNameToInt (267): the note number of a note name: a letter C to
// B (either case), then "#" (sharp), a lower-case "b" (flat) or the octave
// digit 0 to 8, then optionally the octave digit: C4 is 60, A4 69, Db4 and
// C#4 61. The name is trimmed; only its first three characters count, and
// a name shorter than two gives 0. Computed on the first pull and on every
// new trigger of the input; 0 once the input has no link.

#include "model/Inst.h"

int NoteNumberOfName(const CString& name);

class CInstNoteNameToInt : public CInst {
public:
    static constexpr short kTypeId = 267;
    CInstNoteNameToInt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Note Name"; }
    CString GetDescription() override { return "The note number of a note name such as C4"; }
    void OnInputLinksChanged(short index) override;
    void L2R_TriggerId(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    static constexpr int kNeverComputed = -2;
    void Compute(int id);

    int m_value = 0;
    int m_computedId = kNeverComputed;
};

#pragma once

// The sample counter: each run outputs its count and adds one. The count is
// a code variable, so every sound process, every voice group and every
// voice of a group counts its own samples (a voice from its start); a
// trigger on the reset input sets the count of all of them to zero.

#include "sound/InstStreamBase.h"

// What both precisions share: the reset, made under the engine lock.
class CInstStreamCounterBase : public CInstStreamBase {
public:
    using CInstStreamBase::CInstStreamBase;
    void L2R_TriggerId(int id, short index) override;
};

// Type 343: Trigger reset in, Stream count out.
class CInstStreamCounter : public CInstStreamCounterBase {
public:
    static constexpr short kTypeId = 343;
    static const char* const kTemplateText;
    CInstStreamCounter(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Counter"; }
    CString GetDescription() override { return "Counts the samples since the start or the last reset"; }
};

// Type 1144: the same with a StreamDouble count.
class CInstStreamCounterDouble : public CInstStreamCounterBase {
public:
    static constexpr short kTypeId = 1144;
    static const char* const kTemplateText;
    CInstStreamCounterDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Counter (Double)"; }
    CString GetDescription() override { return "Counts the samples since the start or the last reset"; }
};

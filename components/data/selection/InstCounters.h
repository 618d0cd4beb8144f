#pragma once

// Trigger counters: one that counts up and resets, and one that counts up,
// down or back and forth between limits it holds, firing when it reaches
// either limit.

#include "model/Inst.h"

class CInstCounter : public CInst {
public:
    static constexpr short kTypeId = 326;

    using CInst::CInst;
    CString GetName() override { return "Counter"; }
    CString GetDescription() override { return "Counts triggers; a reset sets it to 0"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    int R2L_GetInt(int id, short index) override;
    // Input 0 counts (after the largest count comes 0), input 1 resets; the
    // count is passed on either way.
    void L2R_TriggerId(int id, short index) override;

    int GetCount() const { return m_count; }

private:
    int m_count = 0;
};

class CInstCounterUpDown : public CInst {
public:
    static constexpr short kTypeId = 257;
    // The maximum without a linked maximum input.
    static constexpr int kUnlinkedMaximum = 2147483646;
    enum Mode { modeUp = 0, modeDown = 1, modeBackAndForth = 2 };

    CInstCounterUpDown(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Counter Up Down"; }
    CString GetDescription() override { return "Counts up, down or back and forth between two limits"; }
    // Files before version 102 hold only the count and the direction; the
    // limits, mode and reset value are then read from the inputs at
    // initialisation.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    // A limit, mode or reset value input takes effect as soon as its links change.
    void OnInputLinksChanged(short index) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    int GetCount() const { return m_count; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    int GetResetValue() const { return m_resetValue; }
    bool IsDirectionUp() const { return m_directionUp; }

private:
    static constexpr WORD kFullRecordVersion = 102;

    int ReadInput(int index, int unlinked);
    int InRange(int value) const;
    void ReadResetValue();
    void StepUp(int old);
    void StepDown(int old);
    void Fire(int output);

    bool m_readInputsAtInit = false;
    int m_count = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_mode = modeUp;
    bool m_directionUp = true;
    int m_resetValue = 0;
};

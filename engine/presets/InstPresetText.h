#pragma once

// The preset components' values as a text, outside the host: the preset
// table (CInstPresetStorage) written and read, and the components' names
// in storage or host order. Each acts on its trigger input only; the other
// inputs are read at that moment.
//
// CInstPresetToPlainText (1160): inputs 0 String program names, 1 Boolean
// single program, 2 Trigger write; outputs 0 Preset, 1 String table text,
// 2 Trigger written.
// CInstPresetFromPlainText (1159): inputs 0 String table text, 1 Int change
// options, 2 Boolean single program, 3 Trigger read; outputs 0 Preset, 1
// String program names read, 2 Trigger read, 3 Trigger failed. It leaves
// the manager's program names as they are.
// CInstPresetShowOrder (1161): inputs 0 Boolean host order, 1 Trigger list;
// outputs 0 Preset, 1 String the parameter names, one a line.

#include "engine/presets/InstPresetStorage.h"

// The base of the three: the output text that output 1 gives.
class CInstPresetTextOutput : public CInstPresetStorage {
public:
    using CInstPresetStorage::CInstPresetStorage;

    CString R2L_GetString(int id, short index) override;

protected:
    CString m_text;
};

class CInstPresetToPlainText : public CInstPresetTextOutput {
public:
    static constexpr short kTypeId = 1160;
    using CInstPresetTextOutput::CInstPresetTextOutput;

    CString GetName() override;
    CString GetDescription() override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstPresetFromPlainText : public CInstPresetTextOutput {
public:
    static constexpr short kTypeId = 1159;
    using CInstPresetTextOutput::CInstPresetTextOutput;

    CString GetName() override;
    CString GetDescription() override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstPresetShowOrder : public CInstPresetTextOutput {
public:
    static constexpr short kTypeId = 1161;
    using CInstPresetTextOutput::CInstPresetTextOutput;

    CString GetName() override;
    CString GetDescription() override;
    void L2R_TriggerId(int id, short index) override;
};

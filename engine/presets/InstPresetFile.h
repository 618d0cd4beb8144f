#pragma once

// The preset components' programs as VST 2 preset files, the program file
// ("FPCh", fxp) and the bank file ("FBCh", fxb) in their chunk form: the
// header of platform/vst/VstPresetFile.h (format version 1), then the
// preset chunk with its version header. Each acts on its trigger input
// only; the other inputs are read at that moment.
//
// CInstPresetLoad (1163): inputs 0 String file path, 1 Int change options,
// 2 Boolean single program, 3 String plug-in id, 4 Int lowest version, 5
// Int highest version, 6 Trigger load; outputs 0 Preset, 1 String program
// names read, 2 Trigger loaded, 3 Trigger failed, 4 Int version loaded.
// A file must have the right magic, format version 1, the plug-in id and
// a version in range (the chunk's own "/C/" version, when it has one, too).
// CInstPresetSave (1164): inputs 0 String file path, 1 String program
// names, 2 Boolean single program, 3 String plug-in id, 4 Int version, 5
// Trigger save; outputs 0 Preset, 1 Trigger saved, 2 Trigger failed. A bank
// holds the stored programs, a single program the live values.
//
// The plug-in id is padded with spaces to four characters; its first four
// are the file's id.

#include "engine/presets/InstPresetText.h"

class CInstPresetLoad : public CInstPresetTextOutput {
public:
    static constexpr short kTypeId = 1163;
    using CInstPresetTextOutput::CInstPresetTextOutput;

    CString GetName() override;
    CString GetDescription() override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    struct CRequest;
    // The file's chunk into the components; false when it is refused.
    bool ReadFile(const CRequest& request, CStringVector& names, int& target);

    int m_loadedVersion = 0;
};

class CInstPresetSave : public CInstPresetStorage {
public:
    static constexpr short kTypeId = 1164;
    using CInstPresetStorage::CInstPresetStorage;

    CString GetName() override;
    CString GetDescription() override;
    void L2R_TriggerId(int id, short index) override;

private:
    bool WriteFile(const CString& path, CStringVector& names, bool single, const CString& pluginId, int version);
};

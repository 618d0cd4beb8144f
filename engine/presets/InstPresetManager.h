#pragma once

// CInstPresetManager (type 190): the component through which a plug-in's
// programs and host parameters exist. It owns the program names, the
// current program and the table from host parameter indexes to the preset
// components on its output 0, which it drives by broadcasts: the program
// count, the current program, the lock, storing and resetting. The VST 2
// plug-in object hands it every program, parameter and chunk request of
// the host.
//
// Inputs: 0 Int program count, 1 Int program to select, 2 String name for
// the current program, 3 Boolean lock, 4 Trigger store the current program,
// 5 String all program names (separated by "," or line breaks), 6 Int change
// options (CChangeOptions), 7 Int lowest accepted chunk version, 8 Int
// highest accepted chunk version, 9 Trigger reset the current program to
// the defaults, 10 Trigger reapply the program count and current program.
// Outputs: 0 Preset, 1 Int current program, 2 String its name, 3 String all
// program names, 4 Trigger a program change begins, 5 Trigger it has been
// applied, 6 Trigger a chunk was loaded, 7 Trigger a chunk was refused, 8
// Int version of the last loaded chunk.
//
// Threads: the host's GUI side for programs and chunks (the plug-in object
// runs them on the library's GUI thread), any host thread for parameters.
// A chunk is read under EngineMutex with the engine marked busy; parameter
// sets take no lock. Values pass between host and components unchanged.

#include "engine/PluginExport.h"
#include "engine/presets/InstPresetStorage.h"

#include <cstdlib>
#include <memory>

class CInstPresetManager : public CInstPresetStorage, public IExportedPresetManager {
public:
    static constexpr short kTypeId = 190;

    CInstPresetManager(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstPresetManager() override;

    // ---- Operations of CInst ---------------------------------------------------------
    CString GetName() override;
    CString GetDescription() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    void OnOutputLinksChanged(short index) override;
    bool IsInputActive(int index) override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void R2L_PresetFloatAutomation(int parameter, float value, short index) override;
    void R2L_PresetFloatAutomationRecording(int parameter, bool editing, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // ---- The plug-in object's operations ---------------------------------------------
    // The host parameter count; before the table is built, the slots of the
    // host parameters reached now.
    int GetParameterCount() override;
    // Out-of-range indexes: 0.0, nothing, "".
    float GetParameterValue(int index);
    void SetParameter(int index, float value);
    CString GetParameterName(int index);
    CString GetParameterDisplay(int index);
    CString GetParameterLabel(int index);
    // The stored name, else "Program %d" with index + 1.
    CString GetProgramName(int index);
    CString GetCurrentProgramName();
    void RenameCurrentProgram(const CString& name, bool notify);
    void RenameProgram(int index, const CString& name);
    // Inside the engine's change bracket; notify fires the outputs and a
    // full bracket, without it the bracket is silent.
    void SelectProgram(int index, bool notify, bool redraw);
    // The bytes stay the manager's until the next call or its end.
    int GetChunk(void** data, bool single);
    bool SetChunk(const void* data, int length, bool single);
    // Host parameter index -> component, once at plug-in start-up.
    void BuildParameterTable();
    void Refresh();

    int GetProgramCount() const override { return m_programCount; }
    int GetCurrentProgram() const { return m_currentProgram; }
    bool IsLocked() const { return m_lock; }
    int GetChunkVersion() const { return m_chunkVersion; }

private:
    struct CFreeBytes {
        void operator()(BYTE* bytes) const { std::free(bytes); }
    };

    // The table's component of host parameter index, or null.
    CInstPresetBase* ParameterAt(int index);
    // The plug-in's version for chunk headers: 0 outside a plug-in.
    int GetPluginVersion();
    // The chunk's version header, tag and records, read under EngineMutex.
    bool ReadChunkBytes(const void* data, int length, bool single, int& target);
    int ReadIntInput(int index, int id);
    // The broadcasts over output 0.
    void BroadcastProgramCount(int count, bool clear);
    void BroadcastCurrentProgram(int program, bool force);
    void BroadcastLock(bool lock);
    void BroadcastSave();
    // The actions of inputs 0 to 5, 9 and 10.
    void OnProgramCountInput(int id);
    void OnNameInput(int id);
    void OnLockInput(int id);
    void OnStoreInput(int id);
    void OnNamesInput(int id);
    void OnResetInput(int id);
    void Register();
    void Unregister();

    CStringVector m_names{"Program 1"};
    std::vector<CInstPresetBase*> m_parameterTable; // borrowed; entry i serves host parameter i
    int m_parameterCount = -1;
    int m_lastTriggerId = -1;
    int m_lastStoreId = -1;
    int m_programCount = 1;
    int m_currentProgram = 0; // negative: none
    bool m_lock = false;
    std::unique_ptr<BYTE, CFreeBytes> m_chunk; // the bytes GetChunk last gave
    int m_chunkVersion = 0;
};

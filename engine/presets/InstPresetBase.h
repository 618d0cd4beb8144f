#pragma once

// CInstPresetBase: the base of the preset parameter components, which keep
// one stored value per program and a live value. The preset manager
// (CInstPresetManager) reaches them over its Preset output: it switches
// programs, resizes the program list, locks storing and collects them for
// chunks, preset files, the preset table and the host's parameter table;
// the host reads and writes the live values of those that are host
// parameters.
//
// The operations after the last slot of CInst, in slot order, answer as a
// component without values; the three kinds (float, float array, string)
// override them.
//
// Threads: the GUI thread for the schematic's triggers and the preset
// manager's broadcasts, the host's thread for SetFromHost. The re-entry
// guard only keeps a component from handling its own pushes again on one
// thread; nothing here takes a lock.

#include "engine/Synth.h"
#include "model/Inst.h"
#include "model/RunTimeId.h"

#include <limits>
#include <memory>

class CPresetTextReader;

// The stored programs of a component, copied aside while a chunk, file or
// text is read into several components, so that a refused read leaves
// every one of them as it was.
class CStoredProgramsBackup {
public:
    virtual ~CStoredProgramsBackup() = default;
    virtual void Restore() = 0;
};

class CInstPresetBase : public CInst {
public:
    static constexpr float kDefaultOrder = std::numeric_limits<float>::max();

    CInstPresetBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    // ---- Operations of CInst -------------------------------------------------------
    // Appends this component when it is in the preset; nothing is passed on.
    void L2R_GetPresetInsts(InstList& presets, short index) override;
    void L2R_SetLock(bool lock, short index) override;

    // ---- Operations added here, in slot order ----------------------------------------
    // The record type tag (PresetRecordType) and its name in the preset table.
    virtual int GetPresetType() { return 0; }
    virtual CString GetPresetTypeName() { return "Base"; }
    virtual int GetProgramCount() { return 1; }
    // The host parameters the component takes when it is one.
    virtual int GetParameterSlotCount() { return 1; }
    virtual CString GetParameterName() { return CString(); }
    virtual bool IsInPreset() { return true; }
    // The record of the chunk (PresetChunk.h). single: the live value only;
    // else every program, the current one live when liveCurrent is set.
    virtual void WriteChunkData(CArchive& /*ar*/, bool /*single*/, bool /*liveCurrent*/) {}
    // Fills the stored values (the current program's when single) from the
    // record; throws CPresetReadError or the archive's exception.
    virtual void ReadChunkData(CArchive& /*ar*/, bool /*single*/, int /*formatVersion*/) {}
    // Appends the values of the component's preset table line (PresetText.h).
    virtual void WriteText(CString& /*text*/, bool /*single*/) {}
    // Reads them back; throws CPresetReadError.
    virtual void ReadText(CPresetTextReader& /*text*/, bool /*single*/) {}
    // The stored value of the current program (single), else of every
    // program, from the component's default input.
    virtual void ResetToDefault(bool /*single*/) {}
    virtual bool IsHostParameter() { return false; }
    // index is a host parameter index in the component's slots.
    virtual void SetFromHost(int /*index*/, float /*value*/) {}
    virtual float GetHostValue(int /*index*/) { return 0.0f; }
    virtual CString GetHostName(int /*index*/) { return GetParameterName(); }
    virtual CString GetHostDisplay(int /*index*/) { return CString(); }
    virtual CString GetHostLabel(int /*index*/) { return CString(); }
    // Null for a component without stored programs.
    virtual std::unique_ptr<CStoredProgramsBackup> BackUpStoredPrograms() { return nullptr; }

    // ---- Plain data --------------------------------------------------------------------
    int GetCurrentProgram() const { return m_currentProgram; }
    bool IsLocked() const { return m_lock; }
    float GetOrder() const { return m_order; }
    // Given by the preset manager when it builds the host parameter table;
    // -1 while the component has no place in it.
    int GetFirstHostIndex() const { return m_firstHostIndex; }
    void SetFirstHostIndex(int index) { m_firstHostIndex = index; }

protected:
    // The engine as the preset components use it (change brackets, the
    // host's relays); null without one.
    CSynth* GetSynth() { return SynthOf(GetEngine()); }
    // A Boolean input that reads as true while it has no links.
    bool ReadFlagInput(int index, int id);
    bool ReadBooleanInput(int index, int id);
    int ReadIntInput(int index, int id);
    float ReadFloatInput(int index, int id);
    CString ReadStringInput(int index, int id);
    // With an engine that is not in a silent change: the component may
    // trigger its outputs for a program change.
    bool MayNotify();
    void TriggerOutput(int index, int id);
    // The host index of slot k: the first host index + k, k outside the
    // slots meaning the first; -1 without a first host index.
    int HostIndexOfSlot(int slot);
    // The automation requests to the manager through input 0.
    void SendAutomation(int hostIndex, float value);
    void SendAutomationRecording(int hostIndex, bool editing);
    // Asks every preset manager of the engine to refresh (an order or
    // editing change).
    void RefreshPresetManagers();
    // The order as the schematic stores it: a float from file version 147,
    // before that an int from version intOrderVersion, before that the
    // default.
    static constexpr WORD kIntOrderVersion = 83;
    void LoadOrder(CArchive& ar, WORD version, WORD intOrderVersion = kIntOrderVersion);

    int m_currentProgram = 0;
    bool m_guard = false; // raised while the component pushes its own value out
    bool m_lock = false;
    float m_order = kDefaultOrder;
    int m_firstHostIndex = -1;
};

// Raises the re-entry guard for a scope.
class CPresetGuard {
public:
    explicit CPresetGuard(bool& guard) : m_guard(guard), m_saved(guard) { m_guard = true; }
    ~CPresetGuard() { m_guard = m_saved; }
    CPresetGuard(const CPresetGuard&) = delete;
    CPresetGuard& operator=(const CPresetGuard&) = delete;

private:
    bool& m_guard;
    bool m_saved;
};

// The marks of a host change that travels into the schematic, for a scope:
// the component's re-entry guard and the process-wide DeferRedrawsFlag,
// which makes redraws wait for the next tick.
class CHostChangeMarks {
public:
    explicit CHostChangeMarks(bool& guard);
    ~CHostChangeMarks();
    CHostChangeMarks(const CHostChangeMarks&) = delete;
    CHostChangeMarks& operator=(const CHostChangeMarks&) = delete;

private:
    CPresetGuard m_guard;
    unsigned char m_savedDeferRedraws;
};

#pragma once

// TInstPresetValues: what the three preset kinds share, over the type T of
// one program's value (float, a float list, a text): the stored values of
// the programs and the live value, the manager's broadcasts, the default
// of new and reset programs, the chunk records, and the inputs that every
// kind reads the same way, by the kind's row of input numbers.
//
// A record (PresetChunk.h) holds the live value for one program, else the
// program count and every program's value. Reading fills the component's
// own programs in order; values for programs it does not have are read and
// dropped, so that the next record is read from its own start, and
// programs the record does not reach take their default.

#include "engine/presets/InstPresetBase.h"
#include "engine/presets/PresetChunk.h"
#include "engine/presets/PresetText.h"

#include <algorithm>
#include <vector>

// The input numbers of a kind's name, in-preset, host-parameter, host
// display and host label inputs; kNoPin where the kind has none, which
// answers as CInstPresetBase does.
inline constexpr int kNoPin = -1;
struct PresetPins {
    int name;
    int inPreset;
    int hostParameter;
    int display;
    int label;
};

template <class T>
class TInstPresetValues : public CInstPresetBase {
public:
    TInstPresetValues(const PresetPins& pins, short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstPresetBase(typeId, engine, parent, x, y), m_pins(pins)
    {}

    int GetProgramCount() override { return static_cast<int>(m_stored.size()); }

    CString GetParameterName() override { return ReadStringInput(m_pins.name, NewTriggerId()); }
    bool IsInPreset() override { return ReadFlagInput(m_pins.inPreset, NewTriggerId()); }
    bool IsHostParameter() override
    {
        return m_pins.hostParameter != kNoPin && ReadFlagInput(m_pins.hostParameter, NewTriggerId());
    }
    CString GetHostDisplay(int /*index*/) override
    {
        return m_pins.display == kNoPin ? CString() : ReadStringInput(m_pins.display, NewTriggerId());
    }
    CString GetHostLabel(int /*index*/) override
    {
        return m_pins.label == kNoPin ? CString() : ReadStringInput(m_pins.label, NewTriggerId());
    }

    // The number of programs becomes the larger of count and 1; new
    // programs take the default (worked out before clear discards them all).
    void L2R_SetNProgs(int count, short /*index*/, bool clear) override
    {
        const T fresh = DefaultProgram();
        if (clear)
            m_stored.clear();
        m_stored.resize(static_cast<std::size_t>(std::max(count, 1)), fresh);
    }

    bool L2R_SetCurrentProg(int program, short /*index*/, bool force) override
    {
        if (!IsInPreset() || program < 0 || program >= GetProgramCount() || (program == m_currentProgram && !force))
            return false;
        m_currentProgram = program;
        m_live = m_stored[static_cast<std::size_t>(program)];
        if (MayNotify())
            OnLiveLoaded(NewTriggerId());
        return true;
    }

    void L2R_ClearCurrentProg(short /*index*/, bool notify) override
    {
        ResetToDefault(true);
        if (HasCurrentProgram())
            m_live = m_stored[static_cast<std::size_t>(m_currentProgram)];
        if (notify && MayNotify())
            TriggerOutput(0, NewTriggerId());
    }

    void L2R_SaveCurrentProg(short /*index*/) override
    {
        if (HasCurrentProgram())
            m_stored[static_cast<std::size_t>(m_currentProgram)] = m_live;
    }

    void ResetToDefault(bool single) override
    {
        if (!HasCurrentProgram())
            return;
        if (single) {
            T& value = m_stored[static_cast<std::size_t>(m_currentProgram)];
            value = DefaultFor(value);
            return;
        }
        for (T& value : m_stored)
            value = DefaultFor(value);
    }

    void WriteChunkData(CArchive& ar, bool single, bool liveCurrent) override
    {
        if (single) {
            WriteValue(ar, m_live);
            return;
        }
        ar << GetProgramCount();
        for (int i = 0; i < GetProgramCount(); ++i)
            WriteValue(ar, liveCurrent && i == m_currentProgram ? m_live : m_stored[static_cast<std::size_t>(i)]);
    }

    void ReadChunkData(CArchive& ar, bool single, int /*formatVersion*/) override
    {
        if (single) {
            RequirePresetData(HasCurrentProgram());
            ReadValue(ar, m_stored[static_cast<std::size_t>(m_currentProgram)]);
            return;
        }
        int count = 0;
        ar >> count;
        RequirePresetData(count >= 0);
        // Every value takes bytes of the record, so a count larger than the
        // data ends with the archive's end-of-file error.
        for (int i = 0; i < count; ++i) {
            if (i < GetProgramCount()) {
                ReadValue(ar, m_stored[static_cast<std::size_t>(i)]);
            } else {
                T dropped{};
                ReadValue(ar, dropped);
            }
        }
        for (int i = count; i < GetProgramCount(); ++i) {
            T& value = m_stored[static_cast<std::size_t>(i)];
            value = DefaultFor(value);
        }
    }

    std::unique_ptr<CStoredProgramsBackup> BackUpStoredPrograms() override { return std::make_unique<CBackup>(*this); }

    const T& GetLive() const { return m_live; }
    const std::vector<T>& GetStored() const { return m_stored; }

protected:
    // The value of a new program, from the component's default input.
    virtual T DefaultProgram() = 0;
    // The value a program holding value takes when it is reset.
    virtual T DefaultFor(const T& /*value*/) { return DefaultProgram(); }
    // The live value was loaded from a program: the component's outputs.
    virtual void OnLiveLoaded(int id) = 0;
    // One program's value in a record; reading keeps what the kind keeps
    // of into (the array its length).
    virtual void WriteValue(CArchive& ar, const T& value) = 0;
    virtual void ReadValue(CArchive& ar, T& into) = 0;

    bool HasCurrentProgram() const { return m_currentProgram >= 0 && m_currentProgram < GetStoredCount(); }
    int GetStoredCount() const { return static_cast<int>(m_stored.size()); }
    // The live value goes into the current program unless storing is locked.
    void StoreLiveUnlessLocked()
    {
        if (!m_lock && HasCurrentProgram())
            m_stored[static_cast<std::size_t>(m_currentProgram)] = m_live;
    }

    // The values of a preset table line of one value per program: the live
    // value, else every stored one, tab-separated.
    template <class Format>
    void WriteValueText(CString& text, bool single, Format format)
    {
        if (single) {
            text += format(m_live);
            return;
        }
        for (std::size_t i = 0; i < m_stored.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += format(m_stored[i]);
        }
    }
    // Reads them back into the current program (single) or every program,
    // each missing value the default; then the rest of the line.
    template <class Take>
    void ReadValueText(CPresetTextReader& text, bool single, Take take)
    {
        if (single) {
            RequirePresetData(HasCurrentProgram());
            m_stored[static_cast<std::size_t>(m_currentProgram)] = take(text, DefaultProgram());
        } else {
            for (T& value : m_stored)
                value = take(text, DefaultProgram());
        }
        text.SkipRestOfLine();
    }

    T m_live{};
    std::vector<T> m_stored = std::vector<T>(1);

private:
    const PresetPins m_pins;

    class CBackup : public CStoredProgramsBackup {
    public:
        explicit CBackup(TInstPresetValues& owner) : m_owner(owner), m_stored(owner.m_stored) {}
        void Restore() override { m_owner.m_stored = m_stored; }

    private:
        TInstPresetValues& m_owner;
        std::vector<T> m_stored;
    };
};

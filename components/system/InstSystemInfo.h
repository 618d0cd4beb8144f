#pragma once

// Facts of the computer and texts of the schematic's own, each refreshed
// by a trigger and answered from what was stored:
// - CInstSystemTime (484): the local date and time, eight Int outputs;
//   saved with the schematic, so a loaded one reports the saved time until
//   its first trigger.
// - CInstSystemFonts (445): the installed font families.
// - CInstGenerateGuid (606): a new random GUID text per trigger, in the
//   38-character form with braces and upper-case digits; saved.
// - CInstHDSerial (531): the volume serial number of the system's root
//   volume, in upper-case hexadecimal.
// - CInstMHelp (170): the help text of its module.
//
// Threads: the GUI thread.

#include "model/Inst.h"

#include <array>

class CInstSystemTime : public CInst {
public:
    static constexpr short kTypeId = 484;
    CInstSystemTime(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    // The outputs' order, which is also the order of the saved values.
    enum Field { DayOfWeek, Day, Month, Year, Hour, Minute, Second, Milliseconds, FieldCount };

    CString GetName() override { return "System Time"; }
    CString GetDescription() override { return "The local date and time"; }
    // Eight signed 16-bit values in output order.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void ReadClock();

    std::array<short, FieldCount> m_time{};
    int m_lastId = -1;
};

class CInstSystemFonts : public CInst {
public:
    static constexpr short kTypeId = 445;
    using CInst::CInst;

    CString GetName() override { return "System Fonts"; }
    CString GetDescription() override { return "The installed font families"; }
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    StringArray m_names; // read on the first pull after a trigger
};

class CInstGenerateGuid : public CInst {
public:
    static constexpr short kTypeId = 606;
    CInstGenerateGuid(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Generate Guid"; }
    CString GetDescription() override { return "Makes a new globally unique id"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    const CString& GetText() const { return m_text; }

private:
    void Generate();

    CString m_text;
};

class CInstHDSerial : public CInst {
public:
    static constexpr short kTypeId = 531;
    using CInst::CInst;

    CString GetName() override { return "HD Serial"; }
    CString GetDescription() override { return "The serial number of the system drive"; }
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    CString m_text;
};

class CInstMHelp : public CInst {
public:
    static constexpr short kTypeId = 170;
    using CInst::CInst;

    CString GetName() override { return "Help"; }
    CString GetDescription() override { return "The help text of its module"; }
    bool IsInputActive(int /*index*/) override { return false; }
    // Input 0's text with every backslash-n turned into a line feed.
    CString GetHelpText();
};

#pragma once

// CExportVst: the plug-in export dialog. Two pages on a tab strip, VST 2
// (CExportVst2Tab) and VST 3 (CExportVst3Tab), edit the dialog's four
// settings records (VST 2 32-bit, VST 2 64-bit, VST 3 32-bit, VST 3
// 64-bit); each page's two create buttons end the dialog with one of the
// four create actions. The records start from the preferences' last-used
// ones; records the engine keeps for this module replace them; failing
// that, the module's label, its inputs and outputs and its plug-in info
// component give defaults. A create stores the records with the engine
// (for this module) and in the preferences, where the writers read them.
//
// Within each pair only the folder and the export flag differ: the pages
// copy every other field of the 32-bit record to the 64-bit one.
//
// Threads: the GUI thread.

#include "editor/export/ExportDialog.h"
#include "engine/ExportSettings.h"

class CInstCustom;
class CExportVst;

// What the two pages share: the pointer back to the dialog, the rule that
// enables the folders and the create buttons, and the create itself.
class CExportVstTab : public CExportDialog {
public:
    // The ids of the controls both pages have, each page with its own.
    struct PageIds {
        int headers[6];
        int name, type, vendor, version, export32, export64, folder32, folder64, browse32, browse64;
        int embedDlls, wavetables, create1, create2;
    };

    // first: the dialog's record of this page's 32-bit part (the 64-bit
    // part follows it); firstAction: the action of create1 (create2's is
    // one more).
    CExportVstTab(CExportVst& dialog, int templateId, const PageIds& ids, int first, int firstAction);

    // A target's folder field and folder button follow its export box; the
    // create buttons are enabled when at least one box is ticked and every
    // ticked target has a name and a folder.
    void UpdateControls();

protected:
    CVstExportSettings& Part32();
    CVstExportSettings& Part64();
    // The fields both pages exchange; the 64-bit part's shared fields
    // follow the 32-bit part's on saving.
    void ExchangeCommon(bool save);
    // A changed name or folder updates the controls.
    void OnEditChange(int id) override;
    // Leaving a folder field strips its trailing separator.
    void OnEditKillFocus(int id) override;
    // An export box updates the controls; a folder button picks that
    // target's folder; a create button ends the dialog with its action.
    void OnClicked(int id) override;

    CExportVst& m_dialog; // borrowed: the dialog owns its pages
    const PageIds& m_ids;

private:
    void Create(int action);
    int m_first;
    int m_firstAction;
};

class CExportVst2Tab : public CExportVstTab {
public:
    static constexpr int kTemplateId = 8900;
    static constexpr int kExport32 = 8907, kExport64 = 8908, kName = 8909, kType = 8910, kVendor = 8912,
                         kVersion = 8913, kFolder32 = 8914, kFolder64 = 8915, kBrowse32 = 8916, kBrowse64 = 8917,
                         kUniqueId = 8918, kNewUniqueId = 8919, kWavetables = 8920, kEmbedDlls = 8921, kCreate1 = 8922,
                         kCreate2 = 8923;

    explicit CExportVst2Tab(CExportVst& dialog);
    bool OnInitDialog() override;
    // A new unique id for both parts, drawn with a seed from the clock.
    void NewUniqueId();

protected:
    void DoDataExchange(bool save) override;
    void OnClicked(int id) override;
};

class CExportVst3Tab : public CExportVstTab {
public:
    static constexpr int kTemplateId = 9000;
    static constexpr int kExport32 = 9007, kExport64 = 9008, kName = 9009, kType = 9010, kVendor = 9012,
                         kVersion = 9013, kFolder32 = 9014, kFolder64 = 9015, kBrowse32 = 9016, kBrowse64 = 9017,
                         kEmail = 9018, kUrl = 9019, kGuid = 9020, kNewGuid = 8921, kWavetables = 9022,
                         kEmbedDlls = 9023, kHostResizing = 9024, kCreate3 = 9025, kCreate4 = 9026;

    explicit CExportVst3Tab(CExportVst& dialog);
    bool OnInitDialog() override;
    // A new class GUID for both parts.
    void NewGuid();

protected:
    void DoDataExchange(bool save) override;
    void OnClicked(int id) override;
};

class CExportVst : public CExportDialog {
public:
    static constexpr int kTemplateId = 8800;
    static constexpr int kTabs = 8801;
    // The records, in the order the dialog keeps them.
    enum Part { Vst2x32, Vst2x64, Vst3x32, Vst3x64 };

    // module: borrowed, the module exported.
    explicit CExportVst(CInstCustom& module);

    bool OnInitDialog() override;
    // Stores the action and the records (engine, preferences), notes which
    // page was used and ends the dialog with IDOK.
    void Finish(int action);

    // 0 until a create button ended the dialog, then 1 to 4.
    int GetAction() const { return m_action; }
    CVstExportSettings& GetPart(int part) { return m_parts[part]; }
    int GetCurrentPage() const { return m_current; }
    CExportDialog* GetShownPage() override;
    RECT GetPageRect() const override;
    CExportVst2Tab& GetVst2Page() { return m_vst2Page; }
    CExportVst3Tab& GetVst3Page() { return m_vst3Page; }

protected:
    void DoDataExchange(bool /*save*/) override {}
    void OnChosen(int id) override;

private:
    void AddPage(CExportVstTab& page, const char* title);
    void ShowPage(int index);
    // The defaults a module gives without stored records.
    void DeriveVst2Defaults();
    void DeriveVst3Defaults();

    CInstCustom& m_module;
    CVstExportSettings m_parts[4];
    CExportVst2Tab m_vst2Page;
    CExportVst3Tab m_vst3Page;
    std::vector<CExportVstTab*> m_pages; // in tab order; the pages are members
    int m_current = 0;
    int m_action = 0;
};

// The seed that NewUniqueId takes from the time of day (UTC): minute times
// 100,000 plus second times 1,000 plus millisecond.
unsigned UniqueIdSeed(int minute, int second, int millisecond);
// Four characters drawn with the C library's generator seeded with seed:
// each rand() % 93 + 32, drawn again while it is a space, '!', '"', '%',
// '&', '<' or '>', so that the id holds only the codes 35 to 124 without
// 37, 38, 60 and 62.
CString DrawUniqueId(unsigned seed);

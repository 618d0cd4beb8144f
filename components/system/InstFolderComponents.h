#pragma once

// The folders a schematic can ask for:
// - CInstSystemFolders (544): the documents and application-data folders
//   and a numbered shell folder (-1: the host program's folder).
// - CInstPluginFolder (456): the plug-in library's folder in the exported
//   and plug-in modes; in the editor the text of input 0 when linked, else
//   the "Plugins Folder" preference.
// - CInstSchematicFolder (1066): the folder and file name of the engine's
//   schematic (in a plug-in, of the plug-in library).
// - CInstFolderDialog (1193): a trigger opens the folder picker; the chosen
//   folder is kept as undoable state and given on output 0.
// The first three fire all their outputs after loading.
//
// Threads: the GUI thread (the picker blocks it while it is open).

#include "model/Inst.h"
#include "model/StateData.h"

class CInstSystemFolders : public CInst {
public:
    static constexpr short kTypeId = 544;
    CInstSystemFolders(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "System Folders"; }
    CString GetDescription() override { return "The documents, application data and shell folders"; }
    void Initialise() override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstPluginFolder : public CInst {
public:
    static constexpr short kTypeId = 456;
    CInstPluginFolder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Plugin Folder"; }
    CString GetDescription() override { return "The folder of the plug-in"; }
    void Initialise() override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstSchematicFolder : public CInst {
public:
    static constexpr short kTypeId = 1066;
    CInstSchematicFolder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Schematic Folder"; }
    CString GetDescription() override { return "The folder and file name of the schematic"; }
    void Initialise() override;
    CString R2L_GetString(int id, short index) override;
};

// The folder dialog's undoable state: the chosen folder.
class CFolderDialogStateData : public CStateData {
public:
    explicit CFolderDialogStateData(const CString& folder) : m_folder(folder) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CFolderDialogStateData>(*this); }

    CString m_folder;
};

class CInstFolderDialog : public CInst {
public:
    static constexpr short kTypeId = 1193;
    using CInst::CInst;

    CString GetName() override { return "Folder Dialog"; }
    CString GetDescription() override { return "Lets the user choose a folder"; }
    bool IsInputActive(int /*index*/) override { return false; }
    void SetData(CStateData* data) override;
    CStateData* GetData() override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    CString m_folder;
};

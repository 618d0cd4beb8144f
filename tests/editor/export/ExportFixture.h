#pragma once

// An engine in the editor's run mode whose root holds the module to
// export, the preferences put back after each test, the folders in a
// temporary place, and a runner that answers the export dialogs: each test
// drives the dialog it gets as a user would, through its controls.

#include "../../components/data/adaptive/AdaptiveFixture.h"
#include "../../support/ScopedRunMode.h"
#include "../../support/ScopedXdgFolders.h"

#include "editor/export/ExportDialog.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qmtest {

class ExportFixture : public ::testing::Test {
protected:
    ExportFixture()
    {
        EnsureFixtureSymbols();
        module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 10, 10)));
        previousRunner = CExportDialog::SetRunner([this](CExportDialog& dialog) {
            ++dialogsShown;
            if (answer)
                answer(dialog);
            return dialog.IsEnded() ? dialog.GetResult() : IDCANCEL;
        });
        previousBoxes = qm::SetMessageBoxHandler([this](const qm::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return qm::DefaultMessageBoxAnswer(request.type);
        });
    }
    ~ExportFixture() override
    {
        qm::SetMessageBoxHandler(previousBoxes);
        CExportDialog::SetRunner(previousRunner);
        CPreferences::Get() = savedPreferences;
        root->GetContents().Clear();
    }

    template <class T>
    T* AddInto(CInstCustom* into, short typeId)
    {
        return dynamic_cast<T*>(into->GetContents().AddComponent(into->CreateComponent(typeId, &synth, 0, 0)));
    }
    // A text source linked to one input of component inside the module.
    CSource* TextInto(CInst* component, int input, const char* text, int type = ctString)
    {
        auto* source = AddInto<CSource>(module, kSourceType);
        source->GetOutput(0)->SetType(type);
        module->CreateLink(source, component, 0, input);
        source->s = text;
        return source;
    }

    ScopedRunMode editorMode{0};
    ScopedXdgFolders folders;
    const CPreferences savedPreferences = CPreferences::Get();
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();
    CInstCustom* module = nullptr;
    // What the user does with the next dialog; nothing cancels it.
    std::function<void(CExportDialog&)> answer;
    int dialogsShown = 0;
    std::vector<std::string> messages;

private:
    CExportDialog::Runner previousRunner;
    qm::MessageBoxHandler previousBoxes;
};

} // namespace qmtest

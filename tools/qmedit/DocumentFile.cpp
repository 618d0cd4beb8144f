/*
 * Saves and exports the edited schematic. SaveDocument settles on a path and hands it to
 * WriteModuleFile, which picks the file form from the extension. Only after a successful write
 * does it update what depends on the path: the recovery copy, the stored file name, the in-place
 * flag, the engine and the saved callback. A cancelled dialog or a failed write returns false
 * before any of that changes.
 */
#include "tools/qmedit/DocumentFile.h"

#include "editor/export/ExportCommands.h"
#include "editor/library/Module.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "tools/common/SchematicFiles.h"
#include "tools/qmedit/RecoveryCopy.h"

#include <filesystem>

namespace {

// Only the last extension counts, in any case: "Kick.HOM" matches, "kick.hom.qms" does not.
bool IsHeaderForm(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".hom";
}

} // namespace

bool CDocumentFile::WriteModuleFile(CInstCustom& module, const std::string& path)
{
    if (IsHeaderForm(path)) {
        const std::string name = std::filesystem::path(path).stem().string();
        // A module without a label is stored under the file's stem, so "/a/Kick.hom" gives "Kick".
        CModule entry(module.GetLabel().IsEmpty() ? CString(name.c_str()) : module.GetLabel(), &module);
        return entry.SaveToFile(path.c_str());
    }
    try {
        const std::string bytes = ModuleFileBytes(module);
        return WriteFileReplacing(path, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false; // a module too large for its record
    }
}

bool CDocumentFile::SaveDocument(bool askForName)
{
    // Works on a copy, so m_file keeps the old path until the write has succeeded.
    std::string path = m_file;
    if (askForName || !m_inPlace || path.empty()) {
        qm::FileDialogRequest request;
        request.open = false;
        request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        request.title = "Save Schematic As";
        request.filter = "Schematics (*.qms)|*.qms|Module files (*.hom)|*.hom|";
        request.defaultExtension = "qms";
        request.initialFileName = path.empty() ? "untitled.qms" : std::filesystem::path(path).filename().string();
        CString chosen;
        if (!qm::RunFileDialog(request, chosen))
            return false;
        path = chosen.GetString();
    }
    if (!WriteModuleFile(m_module, path)) {
        AfxMessageBox(("The schematic could not be saved to " + path + ". The file there was left as it was.").c_str(),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    // The schematic is safe in its file: its recovery copy goes, and later
    // ones take the saved file's name.
    m_recovery.Discard();
    m_recovery.Retarget(path);
    m_file = path;
    m_inPlace = true;
    if (CSynth* engine = SynthOf(m_module.GetEngine()))
        engine->SetSchematicLocation(path.c_str());
    if (m_saved)
        m_saved(path);
    return true;
}

bool CDocumentFile::ExportDocument(bool executable)
{
    return executable ? ExportModuleAsExecutable(m_module, nullptr) : ExportModuleAsVst(m_module, nullptr);
}

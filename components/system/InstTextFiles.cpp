/*
 * Moves whole texts between string pins and disk when a trigger arrives. Loading pulls the path,
 * reads the file into a stored text and only then fires, so a later pull of the text is answered
 * from memory and does not touch the disk. Saving pulls the text and the path first, then hands
 * both to one helper whose result alone decides whether the output fires.
 */
#include "components/system/InstTextFiles.h"

#include "components/data/memory/MemPins.h"
#include "components/system/ComponentPaths.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "platform/File.h"

CString CInstTextLoad::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_text;
}

void CInstTextLoad::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 1)
        return;
    const CString path = CompleteFilePath(SynthOf(GetEngine()), PullString(*this, 0, NewTriggerId()));
    // Emptied before the read, so that a failed one does not leave the previous file's text to be
    // pulled.
    m_text.Empty();
    if (!ReadTextFile(path, m_text))
        return;
    Fire(*this, 0, NewTriggerId());
    Fire(*this, 1, NewTriggerId());
}

void CInstTextSave::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 2)
        return;
    const CString text = PullString(*this, 0, NewTriggerId());
    const CString path = CompleteFilePath(SynthOf(GetEngine()), PullString(*this, 1, NewTriggerId()));
    if (Save(text, path))
        Fire(*this, 0, NewTriggerId());
}

bool CInstTextSave::Save(const CString& text, const CString& path)
{
    if (!IsWritablePath(path))
        return false;
    const CString folder = GetPathFolder(path);
    // The space test rounds up: 2500 bytes count as 2500 / 1000 + 1 = 3, so the save needs more
    // than 3 kilobytes reported.
    LONG kilobytes = 0, megabytes = 0;
    float gigabytes = 0.0f;
    // An unanswered query does not stop the save; a full disk does.
    if (GetDiskFreeSpaceInfo(folder.IsEmpty() ? CString("/") : folder, kilobytes, megabytes, gigabytes)
        && text.GetLength() / 1000 + 1 >= kilobytes)
        return false;
    if (!folder.IsEmpty())
        CreateFolderPath(folder);
    // modeCreate cuts an existing file to nothing, so the checks that can refuse the save come
    // before the open.
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return false;
    // A short write (a full disk, a lost device) is no save.
    try {
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        file.Flush();
        file.Close();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

REGISTER_COMPONENT_CLASS(CInstTextLoad, CreateComponentOf<CInstTextLoad>);
REGISTER_COMPONENT_CLASS(CInstTextSave, CreateComponentOf<CInstTextSave>);

// The Ruby component's record in the schematic and its code snippets.

#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyWorkItems.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

// The file versions at which the record grew.
constexpr WORD kConnectorListsVersion = 116;
constexpr WORD kSavedStateVersion = 118;
constexpr WORD kPaneHeightsVersion = 119;
constexpr WORD kOffFlagVersion = 120;
// From this version to 152 the markers are stored as one value for each line, with zero for a line
// without a marker; from 153 on they are line and value pairs.
constexpr WORD kMarkerValuesVersion = 144;
constexpr WORD kMarkerPairsVersion = 153;

// Connector indexes are 16-bit.
constexpr int kMaxConnectors = 32767;
// The saved state is read in pieces, so that a damaged length cannot make
// the reader take more memory than the record holds.
constexpr UINT kStateChunk = 64 * 1024;

constexpr const char* kDefaultSnippetName = "{default}";

// Reads a count that LoadData will loop over or size a list by. A negative value or one above
// 32767 throws, so the load stops before connectors or markers are made from it.
int ReadCount(CArchive& ar)
{
    int count = 0;
    ar >> count;
    if (count < 0 || count > kMaxConnectors)
        throw CArchiveException(CArchiveException::badSchema);
    return count;
}

// Grows the buffer by at most one chunk at a time and throws at the first short read. A length of
// 150000 is read as 65536, 65536 and 18928 bytes; a length of 0 gives an empty vector.
std::vector<BYTE> ReadBytes(CArchive& ar, DWORD length)
{
    std::vector<BYTE> bytes;
    while (bytes.size() < length) {
        const UINT piece = std::min<UINT>(kStateChunk, static_cast<UINT>(length - bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        if (ar.Read(bytes.data() + at, piece) != piece)
            throw CArchiveException(CArchiveException::endOfFile);
    }
    return bytes;
}

// Guards the cached default snippet, its read flag and the installed flag below.
std::mutex g_defaultSnippetMutex;
bool g_defaultSnippetRead = false;
CString g_defaultSnippet;

bool g_snippetsInstalled = false; // the installed snippets were copied once

} // namespace

// Writes the fields in the order in which LoadData reads them for the newest version. A field
// added or moved here needs the same change there, behind a new version test.
void CInstRubyEdit::SaveData(CArchive& ar)
{
    ar << m_editorState.text;
    ar << m_codeWidth << m_codeHeight;
    ar << m_statusPaneHeight << m_altStatusPaneHeight;
    ar << static_cast<BYTE>(m_off ? 1 : 0);
    ar << static_cast<int>(m_inputs.size()) << static_cast<int>(m_outputs.size());
    for (auto& input : m_inputs)
        ar << static_cast<short>(input->GetType()) << input->GetLabel();
    for (auto& output : m_outputs)
        ar << static_cast<short>(output->GetType()) << output->GetLabel();

    // Asks the Ruby thread for the state and waits. The item is passed by reference so that its
    // bytes can be taken back afterwards. If the post is refused, as it can be for a switched-off
    // component, the state stays empty and a length of 0 is written.
    std::unique_ptr<CTimedEventBase> item = std::make_unique<CTimedEventRunRubyLoadSave>(this, false);
    std::vector<BYTE> state;
    if (PostRubyEvent(item) && item)
        state = std::move(static_cast<CTimedEventRunRubyLoadSave&>(*item).m_data);
    ar << static_cast<DWORD>(state.size());
    if (!state.empty())
        ar.Write(state.data(), static_cast<UINT>(state.size()));

    ar << static_cast<int>(m_editorState.markers.size());
    for (const auto& [line, value] : m_editorState.markers)
        ar << static_cast<int>(line) << static_cast<int>(value);
}

// Fits the existing connectors to the stored list instead of rebuilding it: surplus ones are
// dropped from the end, existing ones are updated in place and lacking ones are added. With three
// inputs and a count of 2, the third goes and the first two take the stored type and label.
void CInstRubyEdit::LoadConnectorList(CArchive& ar, bool inputs, int count)
{
    if (inputs) {
        if (static_cast<int>(m_inputs.size()) > count)
            m_inputs.resize(static_cast<std::size_t>(count));
    } else if (static_cast<int>(m_outputs.size()) > count) {
        m_outputs.resize(static_cast<std::size_t>(count));
    }
    for (int i = 0; i < count; ++i) {
        short type = 0;
        CString label;
        ar >> type >> label;
        CConnectorBase* connector = inputs ? static_cast<CConnectorBase*>(GetInput(i)) : GetOutput(i);
        if (connector)
            connector->SetIndex(i);
        else if (inputs)
            connector = AddInputAt(i, type, label);
        else
            connector = AddOutputAt(i, type, label);
        connector->SetType(type);
        connector->SetName(label);
    }
}

// Reads the record, then runs the code and restores its state. Fields that the file's version
// lacks keep the values the component already has.
void CInstRubyEdit::LoadData(CArchive& ar, WORD version)
{
    ar >> m_editorState.text;
    float width = 0.0f, height = 0.0f;
    ar >> width >> height;
    Resize(width + 4.0f, height + 2.0f);
    if (version >= kPaneHeightsVersion)
        ar >> m_statusPaneHeight >> m_altStatusPaneHeight;
    if (version >= kOffFlagVersion) {
        BYTE off = 0;
        ar >> off;
        // Only a stored 1 means off. The preferences then override it, and forcing off wins when
        // both are set because it is applied last.
        bool isOff = off == 1;
        if (CPreferences::Get().m_forceOnAllRubyComponents)
            isOff = false;
        if (CPreferences::Get().m_forceOffAllRubyComponents)
            isOff = true;
        m_off = isOff;
    }
    if (version >= kConnectorListsVersion) {
        // Both counts come first, then the inputs, then the outputs.
        const int inputCount = ReadCount(ar);
        const int outputCount = ReadCount(ar);
        LoadConnectorList(ar, true, inputCount);
        LoadConnectorList(ar, false, outputCount);
        PlaceConnectors();
    }
    std::vector<BYTE> state;
    bool stateRead = false;
    if (version >= kSavedStateVersion) {
        DWORD length = 0;
        ar >> length;
        state = ReadBytes(ar, length);
        // No bytes: doSave gave nothing, and there is nothing to restore.
        stateRead = length > 0;
    }
    if (version >= kMarkerPairsVersion) {
        const int count = ReadCount(ar);
        m_editorState.markers.clear();
        for (int i = 0; i < count; ++i) {
            int line = 0, value = 0;
            ar >> line >> value;
            m_editorState.markers[line] = value;
        }
    } else if (version >= kMarkerValuesVersion) {
        const int count = ReadCount(ar);
        m_editorState.markers.clear();
        for (int k = 0; k < count; ++k) {
            int value = 0;
            ar >> value;
            if (value != 0)
                m_editorState.markers[k] = value;
        }
    }
    m_displayRefreshed = false;
    // Makes the revision differ from the compiled one, so that RunCode compiles the loaded text.
    ++m_codeRevision;

    const bool systemModule = m_parent && m_parent->GetLabel() == kSystemModuleName;
    // A plain text search, so "def " inside a comment or a string counts as well. Code without it
    // is not run while loading; an error is shown from its markers instead.
    const bool definesMethods = m_editorState.text.Find("def ") >= 0;
    if (definesMethods) {
        RunLoadedCode(systemModule);
    } else {
        for (const auto& [line, value] : m_editorState.markers) {
            if (value & 0xFF) {
                CString text;
                text.Format("Line %d: error", static_cast<int>(line) + 1);
                std::lock_guard lock(m_textMutex);
                m_errorText = text;
                m_errorLine = static_cast<int>(line);
                break;
            }
        }
    }
    // Restored after the first run, so that the methods the code defines are already in place.
    if (stateRead) {
        auto item = std::make_unique<CTimedEventRunRubyLoadSave>(this, true);
        item->m_data = std::move(state);
        PostRubyEvent(std::move(item));
    }
    // Runs the code again on top of the restored state. It is skipped after an error, since
    // RunCode begins by clearing the error text.
    if (definesMethods && !HasError())
        RunLoadedCode(systemModule);
}

void CInstRubyEdit::RunLoadedCode(bool systemModule)
{
    auto item = std::make_unique<CTimedEventRunRuby>(this);
    item->m_callInit = false;
    item->m_systemModule = systemModule;
    PostRubyEvent(std::move(item));
}

// ---- Snippets ---------------------------------------------------------------------------

CString CInstRubyEdit::GetSnippetFolder()
{
    return GetProductAppDataFolder() + "/Snippets";
}

CString CInstRubyEdit::GetDefaultSnippetText()
{
    std::lock_guard lock(g_defaultSnippetMutex);
    if (!g_defaultSnippetRead) {
        // Set before reading, so a missing file is remembered as an empty text and not looked for
        // again until ForgetDefaultSnippet.
        g_defaultSnippetRead = true;
        if (!ReadTextFile(GetSnippetFolder() + "/" + kDefaultSnippetName + ".txt", g_defaultSnippet))
            g_defaultSnippet.Empty();
    }
    return g_defaultSnippet;
}

void CInstRubyEdit::ForgetDefaultSnippet()
{
    std::lock_guard lock(g_defaultSnippetMutex);
    g_defaultSnippetRead = false;
    g_defaultSnippet.Empty();
    g_snippetsInstalled = false;
}

// Rebuilds the menu. Texts, levels and folder flags have one entry for each row, while
// m_snippetTexts has entries for snippet rows alone, so a row's snippet is found by counting the
// non-folder rows before it.
void CInstRubyEdit::ListSnippets()
{
    const CString folder = GetSnippetFolder();
    {
        // Held during the copy, so that a second caller waits for the installed snippets to be
        // there.
        std::lock_guard lock(g_defaultSnippetMutex);
        if (!g_snippetsInstalled) {
            g_snippetsInstalled = true;
            CreateFolderPath(folder);
            const CString exeFolder = GetExeFolder();
            if (!exeFolder.IsEmpty())
                CopyFolderTree(exeFolder + "/Snippets", folder, false);
        }
    }
    m_snippetMenuTexts.clear();
    m_snippetMenuLevels.clear();
    m_snippetMenuFolders.clear();
    m_snippetTexts.clear();

    std::vector<CString> folders{folder};
    std::vector<int> depths{0};
    int depth = 0;
    ListSubfoldersRecursive(folder, folders, depths, depth);
    for (std::size_t f = 0; f < folders.size(); ++f) {
        // The top folder has depth 0 and gets no row, and its snippets are at level 1. A folder at
        // depth 1 gets a row at level 1, with its snippets at level 2.
        const int level = depths[f];
        if (level > 0) {
            m_snippetMenuTexts.push_back(GetPathFileName(folders[f]));
            m_snippetMenuLevels.push_back(level);
            m_snippetMenuFolders.push_back(true);
        }
        std::vector<CString> titles;
        std::error_code error;
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(Cp1252ToUtf8(folders[f]), error)) {
            if (!entry.is_regular_file(error) || entry.path().extension() != ".txt")
                continue;
            const CString title = Utf8ToCp1252(entry.path().stem().string());
            if (title != kDefaultSnippetName)
                titles.push_back(title);
        }
        // The directory iterator gives no particular order.
        std::sort(titles.begin(), titles.end());
        for (const CString& title : titles) {
            CString text;
            // Skipped before anything is added, which keeps rows and texts in step.
            if (!ReadTextFile(folders[f] + "/" + title + ".txt", text))
                continue;
            m_snippetMenuTexts.push_back(title);
            m_snippetMenuLevels.push_back(level + 1);
            m_snippetMenuFolders.push_back(false);
            m_snippetTexts.push_back(text);
        }
    }
}

bool CInstRubyEdit::SaveDefaultSnippet()
{
    const CString folder = GetSnippetFolder();
    CreateFolderPath(folder);
    return WriteCodeTo(folder + "/" + kDefaultSnippetName + ".txt");
}

bool CInstRubyEdit::WriteCodeTo(const CString& path) const
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite))
        return false;
    try {
        file.Write(m_editorState.text.GetString(), static_cast<UINT>(m_editorState.text.GetLength()));
        // Inside the try block, so that a failure while closing also returns false.
        file.Close();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

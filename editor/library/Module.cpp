/*
 * Turns module files into a loaded component plus the header values the library searches, and back
 * again. LoadFromFile takes the whole file into memory, ReadFile parses it, and RefreshInfo
 * derives the header values from the component itself. Saving, making instances and asking for
 * size or connector types load the component on demand from m_path, so each of them may read the
 * disk. FileBytes writes the layout that ReadFile expects for kFileVersion, and the two must
 * change together.
 */
#include "editor/library/Module.h"

#include "engine/Folders.h"
#include "engine/InlineBitmapsScope.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/ModuleRef.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/MemFileBytes.h"
#include "platform/KnownFolders.h"
#include "platform/TextException.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Before this version connector type ids above 5 were one higher.
constexpr WORD kTypeRenumbering = 146;
constexpr WORD kFlagBytesUntil = 156;
constexpr WORD kCategoryFrom = 91;
constexpr WORD kReservedFrom = 100;
constexpr WORD kWideReservedFrom = 115;
constexpr WORD kFrontPanelFrom = 122;
constexpr WORD kSizeFrom = 123;
constexpr WORD kTagsFrom = 130;

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A count from the file: no more than the file could hold.
int ReadCount(CArchive& ar, std::size_t fileSize, std::size_t unit)
{
    int count = 0;
    ar >> count;
    // Rejecting the count before the caller loops keeps a malformed file from asking for billions
    // of entries: with 100 bytes and a unit of 4, 25 passes and 26 throws.
    if (count < 0 || static_cast<std::size_t>(count) > fileSize / unit)
        throw CArchiveException(CArchiveException::badIndex);
    return count;
}

CString ExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    CString extension = dot >= 0 ? path.Mid(dot) : CString();
    extension.MakeLower();
    return extension;
}

} // namespace

CModule::CModule() = default;

CModule::CModule(const CString& name, CInst* source) : m_name(name)
{
    if (!source || !source->IsCustom())
        return;
    // A copy of a plain module, whatever kind of module the source is;
    // without an engine its bitmaps travel inside it.
    CMemFile file;
    {
        const CInlineBitmapsScope inlineBitmaps(source->GetEngine());
        CArchive store(&file, CArchive::store);
        source->Save(store);
        store.Close();
    }
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    short typeId = 0;
    m_module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    try {
        // The saved bytes start with the type id, so it is taken off before Load reads the record;
        // its value is not used, because the copy is always a CInstCustom.
        load >> typeId;
        m_module->Load(load, CInstCustom::kCurrentFileVersion);
    } catch (const CArchiveException&) {
        m_module.reset(); // a component that cannot be read back: no copy
        return;
    } catch (const CTextException&) {
        m_module.reset();
        return;
    }
    m_module->SetLabel(source->GetLabel());
    m_module->RefreshWirelessOuts();
    m_module->Initialise();
}

CModule::~CModule() = default;

bool CModule::LoadFromFile(const CString& path, bool headerOnly, WORD& version)
{
    // The old component goes before anything is read, so a failed load leaves none, even with
    // m_keepLoaded set; m_path keeps its old value.
    m_module.reset();
    m_loadError = NoFile;
    if (path.IsEmpty() || m_loadFailed)
        return false;
    const bool raw = ExtensionOf(path) != ".hom";
    if (raw && headerOnly)
        return false;
    std::string bytes;
    if (!ReadWholeFile(path.GetString(), bytes))
        return false;
    if (!ReadFile(bytes, raw, headerOnly, version)) {
        m_module.reset();
        return false;
    }
    m_path = path;
    if (m_module) {
        m_module->Initialise();
        m_module->RefreshWirelessOuts();
        m_module->Initialise();
    }
    m_loadError = NoError;
    RefreshInfo(false);
    return true;
}

bool CModule::ReadFile(const std::string& bytes, bool raw, bool headerOnly, WORD& version)
{
    // Corrupted is the default result: an archive or text exception ends in a plain return false,
    // and only a bad version or a full read changes it.
    m_loadError = Corrupted;
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    const std::size_t size = bytes.size();
    try {
        if (raw) {
            int unused = 0;
            ar >> unused >> version;
        } else {
            ar >> version >> m_name;
            if (m_name.IsEmpty())
                m_name = "Unnamed Module";
        }
        // The module record is read only in the versions it knows, in the
        // raw form too.
        if (version > kFileVersion || version < kOldestVersion) {
            // Versions 78 to 160 pass, both included. Nothing resets m_loadFailed, so after a 77
            // or a 161 LoadFromFile returns false before it opens any file.
            m_loadFailed = true;
            m_loadError = WrongVersion;
            return false;
        }
        if (!raw) {
            // A counted block of single bytes that is not kept; it has to be read to reach the
            // connector types. FileBytes writes it with a count of 0.
            for (int n = ReadCount(ar, size, 1); n > 0; --n) {
                BYTE skipped;
                ar >> skipped;
            }
            m_connectorTypes.clear();
            for (int c = ReadCount(ar, size, 4); c > 0; --c) {
                int type = 0;
                ar >> type;
                // In a version 140 file type 7 becomes 6 and type 5 stays 5; from version 146 on
                // both stay as stored.
                m_connectorTypes.push_back(version < kTypeRenumbering && type > 5 ? type - 1 : type);
            }
            BYTE flag = 0;
            ar >> flag;
            if (version < kFlagBytesUntil)
                ar >> flag >> flag;
            ar >> m_helpText;
            CString category;
            if (version >= kCategoryFrom)
                ar >> category;
            if (version >= kWideReservedFrom) {
                short reserved;
                ar >> reserved;
            } else if (version >= kReservedFrom) {
                BYTE reserved;
                ar >> reserved;
            }
            if (version >= kFrontPanelFrom) {
                BYTE front = 0;
                ar >> front;
                m_hasFrontPanel = front != 0;
            }
            // An older file leaves the size negative (unknown) unless one was already set, and
            // RefreshInfo then measures the component.
            if (version >= kSizeFrom)
                ar >> m_width >> m_height;
            if (version >= kTagsFrom) {
                for (int t = ReadCount(ar, size, 1); t > 0; --t) {
                    CString tag;
                    ar >> tag;
                    if (m_readTags)
                        m_tags.push_back(tag);
                }
            } else if (m_readTags && !category.IsEmpty()) {
                // Files older than version 130 have no tag list, so their category, if there is
                // one, becomes a tag.
                m_tags.push_back(category);
            }
            // After the first complete header the tags stay as they are in memory, so loading
            // again on demand neither repeats them nor overwrites what SetTags stored.
            m_readTags = false;
        }
        if (!headerOnly) {
            m_module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
            short typeId = 0;
            ar >> typeId;
            m_module->Load(ar, version);
        }
    } catch (const CArchiveException&) {
        return false;
    } catch (const CTextException&) {
        return false;
    }
    m_loadError = NoError;
    return true;
}

std::string CModule::FileBytes()
{
    if (!m_module)
        return std::string();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The literal types set the width on disk: 0 is the 32-bit count of the skipped block,
        // while BYTE{1} and short{0} below fill one and two bytes.
        ar << kFileVersion << m_name << 0;
        RefreshInfo(false);
        ar << static_cast<int>(m_connectorTypes.size());
        for (int type : m_connectorTypes)
            ar << type;
        ar << BYTE{1} << m_helpText << CString() << short{0} << static_cast<BYTE>(m_hasFrontPanel ? 1 : 0) << m_width
           << m_height << static_cast<int>(m_tags.size());
        for (const CString& tag : m_tags)
            ar << tag;
        m_module->Save(ar);
        ar.Close();
    }
    return MemFileBytes(file);
}

bool CModule::SaveToFile(const CString& path)
{
    WORD version = 0;
    if (!m_module && !m_path.IsEmpty())
        LoadFromFile(m_path, false, version);
    if (!m_module || path.IsEmpty())
        return false;
    std::string bytes;
    try {
        bytes = FileBytes();
    } catch (const CTextException&) {
        return false; // a module too large for its record
    }
    const std::filesystem::path folder = std::filesystem::path(path.GetString()).parent_path();
    if (!folder.empty() && !CreateOsFolderPath(folder.string()))
        return false;
    if (!WriteFileReplacing(path.GetString(), bytes.data(), bytes.size()))
        return false;
    // Set only after the write has succeeded, so later loads on demand read the file just saved.
    m_path = path;
    return true;
}

bool CModule::IsSystemModule() const
{
    const CString modules = GetModulesFolder();
    // The empty test on modules matters: with no folder name the search would be for /System alone
    // and match unrelated paths.
    return !m_path.IsEmpty() && !modules.IsEmpty() && m_path.Find(modules + "/System") >= 0;
}

CInst* CModule::CreateInstance(CInstCustom* target, float x, float y, float zoom)
{
    WORD version = 0;
    if (!m_module && !m_path.IsEmpty())
        LoadFromFile(m_path, false, version);
    if (!m_module || !target || zoom <= 0)
        return nullptr;
    CInst* instance = m_module->Duplicate(target);
    if (!instance)
        return nullptr;
    // Adding 0.5 before the cast rounds to the nearest grid point: at zoom 10, x = 24 gives 2 and
    // x = 25 gives 3. The zoom test above rules out a division by zero.
    instance->SetPosition(static_cast<WORD>(static_cast<int>(x / zoom + 0.5f)),
                          static_cast<WORD>(static_cast<int>(y / zoom + 0.5f)));
    if (instance->IsCustom())
        static_cast<CInstCustom*>(instance)->RefreshWirelessOuts();
    return instance;
}

bool CModule::Load()
{
    WORD version = 0;
    if (!m_module && !m_path.IsEmpty() && !m_loadFailed)
        LoadFromFile(m_path, false, version);
    return m_module != nullptr;
}

void CModule::Unload()
{
    // Header values and m_path stay, so the next use can load the component again; one that was
    // never saved or loaded from a file has no path and is gone after this.
    if (!m_keepLoaded)
        m_module.reset();
}

void CModule::RefreshInfo(bool force)
{
    if (!force && m_infoValid)
        return;
    WORD version = 0;
    // LoadFromFile calls RefreshInfo again, but by then m_module is set, so the nesting stops
    // there.
    if (!m_module && !m_path.IsEmpty())
        LoadFromFile(m_path, false, version);
    // Without a module the header's values stand.
    if (!m_module)
        return;
    m_connectorTypes.clear();
    for (int i = 0; i < m_module->GetInputCount(); ++i)
        m_connectorTypes.push_back(m_module->GetInput(static_cast<short>(i))->GetType());
    for (int o = 0; o < m_module->GetOutputCount(); ++o)
        m_connectorTypes.push_back(m_module->GetOutput(static_cast<short>(o))->GetType());
    m_helpText = m_module->FindHelpComponent() ? CModuleRef(m_module.get()).GetTooltipText() : CString();
    m_hasFrontPanel = m_module->HasFrontPanelGui();
    // A size from the file is kept, even with force; measuring at zoom 1 gives the grid units that
    // GetWidth and GetHeight multiply.
    if (m_width < 0) {
        const RectF rect = m_module->GetRect(1.0f);
        m_width = rect.Width;
        m_height = rect.Height;
    }
    m_infoValid = true;
}

float CModule::GetWidth(float zoom)
{
    if (m_width < 0)
        RefreshInfo(false);
    return std::max(m_width, 0.0f) * zoom;
}

float CModule::GetHeight(float zoom)
{
    // m_width stands for both, since width and height are set together.
    if (m_width < 0)
        RefreshInfo(false);
    return std::max(m_height, 0.0f) * zoom;
}

bool CModule::HasConnectorType(int type)
{
    RefreshInfo(false);
    return std::find(m_connectorTypes.begin(), m_connectorTypes.end(), type) != m_connectorTypes.end();
}

/*
 * Finds the program's folders and turns texts into usable file names. Shell folder ids go through
 * a small table to XDG folders; their UTF-8 paths become CP1252 on the way out, and CP1252 paths
 * are converted back before the file system sees them. The executable's folder and the stored
 * module path are the other two roots, from which the icon, packer, runtime and plug-in paths are
 * built. GetPluginFolder is empty until SetModulePath has run. The module path and the cached
 * product folder share one mutex.
 */
#include "engine/Folders.h"

#include "engine/TextUtils.h"
#include "model/RunMode.h"
#include "platform/Cp1252.h"
#include "platform/KnownFolders.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

struct ShellFolderRule {
    int csidl;
    XdgFolder folder;
};

constexpr ShellFolderRule kShellFolders[] = {
    {CSIDL_APPDATA, XdgFolder::Data},
    {CSIDL_PERSONAL, XdgFolder::Documents},
};

// The runtime libraries beside the editor, as the exporters copy them.
struct RuntimeLibrary {
    const char* x86;
    const char* x64;
};

constexpr RuntimeLibrary kExeRuntime = {"quillmere-exe", "quillmere-exe64"};
constexpr RuntimeLibrary kVst2Runtime = {"quillmere.so", "quillmere64.so"};
constexpr RuntimeLibrary kVst3Runtime = {"quillmere-vst3.so", "quillmere-vst3-64.so"};

// Kept in lower case, because MakeSafeFileName lowers the name before it compares.
constexpr const char* kDeviceNames[] = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9",
};

// Written once at library load (module path) and at first use (app data),
// read afterwards; the mutex makes the first use safe from any thread.
std::mutex g_folderMutex;
CString g_modulePath;
CString g_productAppDataFolder;

CString Join(const CString& folder, LPCSTR name)
{
    return folder + kPathSeparator + name;
}

CString WithRuntimeFile(const RuntimeLibrary& library, bool x64)
{
    return Join(GetExeFolder(), x64 ? library.x64 : library.x86);
}

bool OsPathExists(const CString& path)
{
    // The error_code overload does not throw; a check that fails counts as "does not exist".
    std::error_code error;
    return std::filesystem::exists(Cp1252ToUtf8(path), error);
}

} // namespace

CString GetProductName()
{
    return "Quillmere";
}

CString GetShellFolder(int csidl)
{
    for (const ShellFolderRule& rule : kShellFolders) {
        if (rule.csidl != csidl)
            continue;
        // An unknown XDG folder and one that cannot be created both end as the empty text, which
        // callers take as the sign to fall back.
        std::string path = GetXdgFolder(rule.folder);
        if (path.empty() || !CreateOsFolderPath(path))
            return CString();
        return Utf8ToCp1252(path);
    }
    return CString();
}

CString GetAppDataFolder()
{
    CString folder = GetShellFolder(CSIDL_APPDATA);
    return folder.IsEmpty() ? GetExeFolder() : folder;
}

CString GetDocumentsFolder()
{
    CString folder = GetShellFolder(CSIDL_PERSONAL);
    return folder.IsEmpty() ? GetExeFolder() : folder;
}

CString GetProductAppDataFolder()
{
    // Held through the whole computation, so nothing called below may take g_folderMutex again:
    // GetModulePath or GetPluginFolder here would deadlock, as std::mutex is not recursive.
    std::lock_guard lock(g_folderMutex);
    // Empty means "not computed yet". If the exe folder used as fallback is empty too, the next
    // call tries again.
    if (g_productAppDataFolder.IsEmpty()) {
        CString appData = GetShellFolder(CSIDL_APPDATA);
        if (!appData.IsEmpty()) {
            g_productAppDataFolder = Join(appData, GetProductName());
            CreateOsFolderPath(Cp1252ToUtf8(g_productAppDataFolder));
        } else {
            g_productAppDataFolder = GetExeFolder();
        }
    }
    return g_productAppDataFolder;
}

void ForgetProductAppDataFolder()
{
    std::lock_guard lock(g_folderMutex);
    g_productAppDataFolder.Empty();
}

CString GetExeFolder()
{
    if (GetRunMode() != 0)
        return CString();
    std::error_code error;
    // On Linux this link names the running program, wherever it was started from.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return CString();
    return Utf8ToCp1252(exe.parent_path().string());
}

CString GetProgramFilesFolder(bool)
{
    return GetPluginFolder();
}

CString GetModulePath()
{
    std::lock_guard lock(g_folderMutex);
    return g_modulePath;
}

void SetModulePath(const CString& path)
{
    std::lock_guard lock(g_folderMutex);
    g_modulePath = path;
}

CString GetPluginFolder()
{
    return GetPathFolder(GetModulePath());
}
CString GetModulesFolder()
{
    return Join(GetExeFolder(), "Modules");
}
CString GetUserModulesFolder()
{
    return Join(GetProductAppDataFolder(), "Modules");
}
CString GetDefaultIconPath()
{
    return Join(GetExeFolder(), "icon.ico");
}
CString GetPackerPath()
{
    return Join(GetExeFolder(), "upx");
}
CString GetExeRuntimePath(bool x64)
{
    return WithRuntimeFile(kExeRuntime, x64);
}
CString GetVst2RuntimePath(bool x64)
{
    return WithRuntimeFile(kVst2Runtime, x64);
}
CString GetVst3RuntimePath(bool x64)
{
    return WithRuntimeFile(kVst3Runtime, x64);
}

CString GetPathFolder(const CString& path)
{
    // "/opt/a/b.so" gives "/opt/a"; "/b.so", with its slash at 0, gives the empty text.
    int slash = path.ReverseFind(kPathSeparator);
    return slash < 0 ? CString() : path.Left(slash);
}

CString GetPathFileName(const CString& path)
{
    int slash = path.ReverseFind(kPathSeparator);
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CutFileExtension(CString& path)
{
    int dot = path.ReverseFind('.');
    if (dot < 0)
        return CString();
    // The dot stays with the extension, so path + extension is the old text again: "song.tar.gz"
    // leaves "song.tar" and returns ".gz".
    CString extension = path.Mid(dot);
    path = path.Left(dot);
    return extension;
}

CString MakeSafeFileName(const CString& name)
{
    CString base = name;
    // The extension comes off first so that "CON.txt" is compared as "con"; it ends as
    // "fn_CON.txt", with its case kept.
    CString extension = CutFileExtension(base);
    CString lower = base;
    lower.MakeLower();
    for (const char* device : kDeviceNames) {
        if (lower == device) {
            base = "fn_" + base;
            break;
        }
    }
    CString safe = base + extension;
    for (char ch : {'\\', '/', ':', '*', '?', '"', '<', '>', '|', '\t', '\n', '\r'})
        safe.Replace(ch, '_');
    return safe;
}

void MakeUniqueFilePath(const CString& folder, CString& name, const CString& extension)
{
    RemoveChars(name, kFileNameForbiddenChars);
    // Each number is added to the cleaned name, not to the last try: if "a" and "a-1" exist, the
    // result is "a-2", not "a-1-2".
    const CString cleaned = name;
    for (int n = 1; OsPathExists(folder + kPathSeparator + name + extension); ++n)
        name = FormatString("%s-%d", cleaned.GetString(), n);
}

#pragma once

// The product's folders and the rules for naming its files. Paths are CP1252
// texts, as the rest of the system holds them; folders come without a
// trailing separator, and joining inserts one '/'. Every folder built on the
// exe folder is empty outside the editor (run mode other than 0).

#include "platform/CString.h"

// Known-folder ids of the shell.
constexpr int CSIDL_PERSONAL = 0x05;
constexpr int CSIDL_APPDATA = 0x1A;

CString GetProductName();

// The known folder, created when missing; the empty text when unknown.
CString GetShellFolder(int csidl);
// Each falls back to the exe folder.
CString GetAppDataFolder();
CString GetDocumentsFolder();
// The application-data folder + "/Quillmere", created on first use.
CString GetProductAppDataFolder();
// The next GetProductAppDataFolder computes the folder again (for tests,
// whose user folders move).
void ForgetProductAppDataFolder();
// The folder of the program's executable in the editor; else empty.
CString GetExeFolder();
// Program files (32-bit or native): the folder of the loaded library.
CString GetProgramFilesFolder(bool native64);

CString GetModulePath();
void SetModulePath(const CString& path);
CString GetPluginFolder();
CString GetModulesFolder();
CString GetUserModulesFolder();
CString GetDefaultIconPath();
CString GetPackerPath();
// The runtime libraries the exporter copies beside an exported file.
CString GetExeRuntimePath(bool x64);
CString GetVst2RuntimePath(bool x64);
CString GetVst3RuntimePath(bool x64);

// Before the last '/'; empty without one.
CString GetPathFolder(const CString& path);
// After the last '/' (all of a bare name); empty when the path ends in '/'.
CString GetPathFileName(const CString& path);
// Removes the text from the last '.' on and returns it; without a '.'
// returns the empty text and leaves the path.
CString CutFileExtension(CString& path);

// A name that is safe as a file name: device names get "fn_" in front, and
// every character a file name cannot hold becomes '_'.
CString MakeSafeFileName(const CString& name);
// Cleans the name and appends "-1", "-2", ... until folder/name+extension
// names nothing that exists.
void MakeUniqueFilePath(const CString& folder, CString& name, const CString& extension);

// The schematic file versions this library writes and the oldest it reads.
constexpr int GetSchematicFileVersion()
{
    return 160;
}
constexpr int GetOldestFileVersion()
{
    return 78;
}

// The characters that no file name may hold, as the exporters and the
// module library remove them.
constexpr const char* kFileNameForbiddenChars = "\\/:*?\"<>|";

#pragma once

// CModule: one module of the module library, in memory: a module component
// (a module with its whole schematic) behind a header that lets the library
// list and search it without building it (its name, the types of its
// connectors, its help text, whether it has a front panel, its size and its
// tags). It is made from a module file or from a module copied out of a
// schematic, loads the module on demand, makes instances of it for a
// schematic, and writes itself to a file.
//
// Module files: the current form (".hom") is the header, then the module
// component's type id and record; the raw form (any other extension, as
// ".qms" and the older ".rmo") is a 32-bit number that is not used, the
// file version, then the type id and the record. Both are archives in
// little-endian byte order.
//
// A save never leaves a partial file: the bytes are made in memory, written
// to a temporary file beside the target and renamed over it, so a failed
// write keeps the old file. A load reads every count against what the file
// holds and takes a short or malformed file as unreadable.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CInst;
class CInstCustom;

class CModule {
public:
    static constexpr WORD kFileVersion = 160;
    static constexpr WORD kOldestVersion = 78;

    // Why the last load failed.
    enum LoadError { NoError, NoFile, Unreadable, WrongVersion, Corrupted };

    CModule();
    // A copy of source (a module) named name, placed at (0, 0); null source: no module.
    CModule(const CString& name, CInst* source);
    virtual ~CModule();
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // Reads a module file; with headerOnly only the header of the current
    // form. False on failure, with GetLoadError saying why; a version out of
    // range marks the entry unloadable for good.
    bool LoadFromFile(const CString& path, bool headerOnly, WORD& version);
    // Writes the current form; false, the old file kept, when it cannot be written.
    bool SaveToFile(const CString& path);
    // A copy of the module in target at the grid point nearest the pixel
    // point; null without a module or a target.
    CInst* CreateInstance(CInstCustom* target, float x, float y, float zoom);
    void Unload();
    // Reads the module from its file when it is not loaded; false when there is none.
    bool Load();
    // The connector types, help text, front-panel flag and size from the
    // loaded module (loaded first when needed), unless they are current.
    void RefreshInfo(bool force);
    // The module's size in pixels at the zoom (grid units times the zoom).
    float GetWidth(float zoom);
    float GetHeight(float zoom);
    bool HasConnectorType(int type);
    // The file lies in the System folder below the program's modules folder.
    bool IsSystemModule() const;

    CInstCustom* GetModule() const { return m_module.get(); }
    const CString& GetPath() const { return m_path; }
    const CString& GetName() const { return m_name; }
    const CString& GetHelpText() const { return m_helpText; }
    const std::vector<int>& GetConnectorTypes() const { return m_connectorTypes; }
    std::vector<CString> GetTags() const { return m_tags; }
    void SetTags(std::vector<CString> tags) { m_tags = std::move(tags); }
    bool HasFrontPanel() const { return m_hasFrontPanel; }
    bool GetKeepLoaded() const { return m_keepLoaded; }
    void SetKeepLoaded(bool keep) { m_keepLoaded = keep; }
    LoadError GetLoadError() const { return m_loadError; }

    // The file's bytes for the module as it is now (the current form).
    std::string FileBytes();

private:
    bool ReadFile(const std::string& bytes, bool raw, bool headerOnly, WORD& version);

    std::unique_ptr<CInstCustom> m_module;
    bool m_readTags = true;
    CString m_path;
    float m_width = -1.0f;
    float m_height = -1.0f;
    CString m_name;
    bool m_loadFailed = false;
    std::vector<int> m_connectorTypes; // inputs in order, then outputs
    CString m_helpText;
    bool m_infoValid = false;
    bool m_hasFrontPanel = false;
    std::vector<CString> m_tags;
    bool m_keepLoaded = false;
    LoadError m_loadError = NoError;
};

#pragma once

// A file or folder path, optionally followed by command-line style
// arguments, split into drive, folder, folder parts, title, extension and
// arguments; the pieces put back together, and a relative path made
// absolute against a base folder. Both "/" and "\" separate folders in the
// text (paths from schematics saved elsewhere use "\"); the pieces use "/".
// A drive is a letter and a colon at the start. Built on the caller's stack
// for one operation; folder parts and arguments are derived on first use.

#include "platform/CString.h"

#include <string>
#include <vector>

class CParsePath {
public:
    static constexpr char kSeparator = '/';

    class CArgument {
    public:
        virtual ~CArgument() = default;
        // The name without its switch characters and spaces; a "/" in the
        // text makes the switch "/", a "-" makes it "-" (the dash wins).
        void SetName(const CString& text);
        // " /name", then " value" (quoted when it holds a space).
        CString Format() const;

        int m_switch = '/';
        CString m_name;
        CString m_value;
    };

    explicit CParsePath(LPCSTR text = nullptr, bool folderMode = false, bool withArguments = false);
    virtual ~CParsePath() = default;

    // In folder mode the last component names a folder: it joins the folder
    // and title and extension stay empty.
    void Parse(LPCSTR text, bool folderMode, bool withArguments);

    CString GetPath(bool withArguments = false, bool unchanged = false);
    CString GetFolder() const { return m_drive + m_folder; }
    CString GetFileName() const { return m_title + GetExtensionWithDot(); }
    CString GetExtensionWithDot() const;
    // A negative index gives the whole folder; past the last part, empty.
    CString GetFolderPart(int index);
    void SplitFolders();
    // The empty text when the path is not relative or the base is empty.
    CString MakeAbsolute(const CString& base);
    // A negative index gives the argument text; past the last argument, empty.
    CString GetArgument(int index, bool name);
    void ParseArguments();

    const CString& GetText() const { return m_text; }
    const CString& GetDrive() const { return m_drive; }
    const CString& GetFolderText() const { return m_folder; }
    const CString& GetTitle() const { return m_title; }
    const CString& GetExtension() const { return m_extension; }
    bool IsRelative() const { return m_relative; }
    const std::vector<CString>& GetFolderParts() const { return m_folderParts; }
    const std::vector<CArgument>& GetArguments() const { return m_arguments; }

    // Removes "." and ".." segments; ".." at the root stays at the root.
    static CString Canonicalize(const CString& path);

private:
    CString m_text;
    CString m_drive;
    CString m_folder;
    std::vector<CString> m_folderParts;
    CString m_title;
    CString m_extension;
    CString m_argumentText;
    std::vector<CArgument> m_arguments;
    bool m_relative = false;
};

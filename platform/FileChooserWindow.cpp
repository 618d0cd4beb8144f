#include "platform/FileChooserWindow.h"

#include "platform/Cp1252.h"
#include "platform/DialogField.h"
#include "platform/DialogWindow.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layout, in pixels of the chooser's client area.
constexpr int kWidth = 560, kHeight = 396, kCaptionH = 22;
constexpr int kListTop = 52, kListH = 260, kRowH = 18;
constexpr RECT kFolderList{12, kListTop, 192, kListTop + kListH}, kFileList{200, kListTop, 548, kListTop + kListH};
constexpr RECT kNameField{84, 320, 548, 342}, kFilterField{84, 348, 388, 370};
constexpr RECT kOkButton{396, 348, 471, 370}, kCancelButton{474, 348, 549, 370};
constexpr int kShownRows = kListH / kRowH;

// The focus stops, in Tab order.
enum Stop { stopFolders, stopFiles, stopName, stopFilter, stopOk, stopCancel, stopCount };

struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns; // wildcards, matched without regard to case
};

// "Text files|*.txt|All files|*.*|": pairs of description and ";"-separated patterns.
std::vector<FilterEntry> ParseFilter(const std::string& filter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
        pieces.push_back(filter.substr(start, bar - start));
    if (start < filter.size())
        pieces.push_back(filter.substr(start));
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        FilterEntry entry{pieces[i], {}};
        std::size_t from = 0;
        for (std::size_t semi; from <= pieces[i + 1].size(); from = semi + 1) {
            semi = pieces[i + 1].find(';', from);
            if (semi == std::string::npos)
                semi = pieces[i + 1].size();
            std::string pattern = pieces[i + 1].substr(from, semi - from);
            pattern.erase(0, pattern.find_first_not_of(' '));
            pattern.erase(pattern.find_last_not_of(' ') + 1);
            if (!pattern.empty())
                entry.patterns.push_back(Cp1252ToUtf8(CString(pattern.c_str())));
        }
        if (!entry.patterns.empty())
            entries.push_back(std::move(entry));
    }
    if (entries.empty())
        entries.push_back({"All files (*.*)", {"*"}});
    return entries;
}

bool Matches(const FilterEntry& entry, const std::string& name)
{
    for (const std::string& pattern : entry.patterns)
        // "*.*" takes names without a dot too, as the system's dialogs do.
        if (pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    return false;
}

// The UTF-16 a name is drawn with: bytes that are not UTF-8 become U+FFFD,
// line breaks a visible mark, so that every entry stays one row.
std::u16string Shown(const std::string& utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += length;
        if (c == '\n' || c == '\r')
            out += u'\u21B5';
        else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            out += u'\uFFFD';
        else if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else
            out += static_cast<char16_t>(c);
    }
    return out;
}

// One of the two lists: its names, the selected one and the first shown.
struct ListState {
    std::vector<std::string> names; // UTF-8, as on the disk
    int selected = -1;
    int first = 0;

    void Select(int row)
    {
        if (names.empty()) {
            selected = -1;
            return;
        }
        selected = std::clamp(row, 0, static_cast<int>(names.size()) - 1);
        if (selected < first)
            first = selected;
        else if (selected >= first + kShownRows)
            first = selected - kShownRows + 1;
    }
    void Scroll(int rows)
    {
        first = std::clamp(first + rows, 0, std::max(static_cast<int>(names.size()) - kShownRows, 0));
    }
};

class CFileChooserWnd : public CDialogWindow {
public:
    CFileChooserWnd(const qm::FileDialogRequest& request, std::function<void(bool, const CString&)> done)
        : m_request(request), m_filters(ParseFilter(request.filter)), m_done(std::move(done))
    {
        std::error_code error;
        fs::path folder = request.initialFolder.empty()
                              ? fs::current_path(error)
                              : fs::path(Cp1252ToUtf8(CString(request.initialFolder.c_str())));
        if (!fs::is_directory(folder, error))
            folder = fs::current_path(error);
        m_name = Cp1252ToUtf8(CString(request.initialFileName.c_str()));
        m_title = Cp1252ToUtf16(CString(request.title.c_str()));
        Enter(folder);
    }

    bool Open(HWND owner)
    {
        if (!OpenCentred(owner, "QmFileChooser", "", kWidth, kHeight))
            return false;
        const auto focused = [this] {
            m_focus = stopName;
            Invalidate(FALSE);
        };
        const auto changed = [this] { m_name = Cp1252ToUtf8(m_nameField.GetWindowText()); };
        if (!m_nameField.Create(m_hWnd, kNameField, stopName, {focused, changed}))
            return false;
        ShowName(m_name, true);
        FocusStop(stopName);
        return true;
    }

    // Ends the chooser: the window goes at once from the screen, the
    // window and the callback once the message being handled is done.
    void Finish(bool chosen, const CString& path);
    bool IsFinished() const { return m_finished; }
    // Whether a question of the chooser's own (a refused name, "replace?")
    // is open: its loop runs inside this chooser's handler, so the chooser
    // must outlive it and takes no input meanwhile.
    bool IsAsking() const { return m_asking > 0; }
    bool TakesInput() const { return !m_finished && !IsAsking(); }
    // Ends a chooser that was ended or replaced while it asked: it leaves
    // the screen now and is freed once its question returns.
    void Retire()
    {
        m_finished = m_retired = true;
        HideAndGiveBackFocus();
    }
    std::function<void(bool, const CString&)> TakeDone() { return std::move(m_done); }
    unsigned Serial() const { return m_serial; }
    std::string Folder() const { return m_folder.string(); }
    const std::string& Name() const { return m_name; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    // Reads the folder: its folders and the files the filter's pattern
    // takes, each sorted by name. An unreadable folder is shown empty, with a note.
    void Enter(const fs::path& folder)
    {
        m_folder = folder.lexically_normal();
        if (m_folder.has_filename() == false && m_folder != m_folder.root_path())
            m_folder = m_folder.parent_path();
        m_folders = ListState{{".."}, 0, 0};
        m_allFiles.clear();
        m_unreadable = false;
        std::error_code error;
        for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code kind;
            const std::string name = it->path().filename().string();
            if (it->is_directory(kind))
                m_folders.names.push_back(name);
            else if (!m_request.folders)
                m_allFiles.push_back(name);
        }
        m_unreadable = static_cast<bool>(error);
        std::sort(m_folders.names.begin() + 1, m_folders.names.end());
        std::sort(m_allFiles.begin(), m_allFiles.end());
        ApplyFilter();
    }
    void ApplyFilter()
    {
        m_files = ListState{};
        for (const std::string& name : m_allFiles)
            if (Matches(m_filters[m_filter], name))
                m_files.names.push_back(name);
        Invalidate(FALSE);
    }
    void EnterSelectedFolder()
    {
        if (m_folders.selected < 0)
            return;
        const std::string& name = m_folders.names[m_folders.selected];
        Enter(name == ".." ? m_folder.parent_path() : m_folder / name);
        if (m_request.folders)
            ShowName(std::string(), false);
    }
    void GoUp()
    {
        Enter(m_folder.parent_path());
        if (m_request.folders)
            ShowName(std::string(), false);
    }
    // In the folder mode the selected folder is the one OK takes.
    void SelectFolder(int row)
    {
        m_folders.Select(row);
        if (m_request.folders && m_folders.selected >= 0)
            ShowName(m_folders.selected == 0 ? std::string() : m_folders.names[m_folders.selected], false);
        Invalidate(FALSE);
    }
    // The next focus stop in direction (+1, -1); the folder mode has no file list or filter.
    int NextStop(int direction) const
    {
        int stop = m_focus;
        do
            stop = (stop + stopCount + direction) % stopCount;
        while (m_request.folders && (stop == stopFiles || stop == stopFilter));
        return stop;
    }
    void ChooseFolder();
    void SelectFile(int row)
    {
        m_files.Select(row);
        if (m_files.selected >= 0)
            ShowName(m_files.names[m_files.selected], true);
        Invalidate(FALSE);
    }
    // A name put into the field, kept as it is on the disk; the field
    // shows it in a CString's characters (one that cannot be is refused
    // when chosen). Typing in the field makes the name its text.
    void ShowName(const std::string& utf8, bool selected)
    {
        m_name = utf8;
        if (m_nameField.GetSafeHwnd())
            m_nameField.ShowText(Utf8ToCp1252(utf8), selected);
    }
    // Moves the focus to a stop: the name field takes the keyboard itself,
    // the chooser's window for the others.
    void FocusStop(int stop)
    {
        m_focus = stop;
        if (stop == stopName)
            m_nameField.SetFocus();
        else if (::GetFocus() != m_hWnd)
            SetFocus();
        Invalidate(FALSE);
    }
    // OK: the typed name, checked as the flags ask.
    void Choose();
    static bool IsCodedAsCString(const std::string& utf8) { return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8; }
    int Ask(const std::string& utf8Text, UINT type);
    void PaintList(Gdiplus::Graphics& g, const RECT& box, const ListState& list, bool focused, bool folders);
    static int RowAt(const RECT& box, const ListState& list, CPoint point)
    {
        if (!Inside(box, point))
            return -1;
        const int row = list.first + (point.y - box.top - 1) / kRowH;
        return row < static_cast<int>(list.names.size()) ? row : -1;
    }

    qm::FileDialogRequest m_request;
    std::vector<FilterEntry> m_filters;
    std::size_t m_filter = 0; // the pattern in use
    std::function<void(bool, const CString&)> m_done;
    std::u16string m_title;
    fs::path m_folder;            // UTF-8, as on the disk
    ListState m_folders, m_files; // m_files: the names of m_allFiles the filter takes
    std::vector<std::string> m_allFiles;
    bool m_unreadable = false; // the folder could not be read (in full)
    std::string m_name;        // the name field's name, UTF-8
    CDialogField m_nameField;  // where the name is typed
    int m_focus = stopName;
    int m_pressed = -1; // the button the left button went down on
    bool m_finished = false;
    int m_asking = 0;       // questions open (see IsAsking)
    bool m_retired = false; // held by Retiring() until its question returns
    unsigned m_serial = ++s_serials;
    static inline unsigned s_serials = 0;
};

// The open chooser; one at a time.
std::unique_ptr<CFileChooserWnd>& OpenChooser()
{
    return MadeAfterGuiLoop<std::unique_ptr<CFileChooserWnd>>();
}
// Choosers ended while a question of theirs was open (see Dispose).
std::vector<std::unique_ptr<CFileChooserWnd>>& Retiring()
{
    return MadeAfterGuiLoop<std::vector<std::unique_ptr<CFileChooserWnd>>>();
}

// Frees a chooser taken out of OpenChooser(). One whose question is still open
// is running that question's loop further down the stack, so it is only
// retired: it frees itself once the question returns.
void Dispose(std::unique_ptr<CFileChooserWnd> chooser)
{
    if (chooser->IsAsking()) {
        chooser->Retire();
        Retiring().push_back(std::move(chooser));
        return;
    }
    chooser->DestroyWindow();
}

int CFileChooserWnd::Ask(const std::string& utf8Text, UINT type)
{
    ++m_asking;
    const int answer = MessageBoxA(m_hWnd, Utf8ToCp1252(utf8Text).GetString(), m_request.title.c_str(), type);
    if (--m_asking == 0 && m_retired) {
        // Freed once the handler this question was asked from has returned.
        GetGuiLoop().PostCall([this] {
            const auto it = std::find_if(Retiring().begin(), Retiring().end(),
                                         [this](const auto& retired) { return retired.get() == this; });
            if (it == Retiring().end())
                return;
            std::unique_ptr<CFileChooserWnd> ending = std::move(*it);
            Retiring().erase(it);
            ending->DestroyWindow();
        });
    }
    return answer;
}

void CFileChooserWnd::Finish(bool chosen, const CString& path)
{
    if (m_finished)
        return;
    m_finished = true;
    HideAndGiveBackFocus();
    GetGuiLoop().PostCall([serial = m_serial, chosen, path] {
        if (!OpenChooser() || OpenChooser()->Serial() != serial)
            return;
        std::function<void(bool, const CString&)> done = OpenChooser()->TakeDone();
        Dispose(std::move(OpenChooser()));
        if (done)
            done(chosen, path);
    });
}

void CFileChooserWnd::ChooseFolder()
{
    const fs::path path = m_name.empty()                   ? m_folder
                          : fs::path(m_name).is_absolute() ? fs::path(m_name)
                                                           : m_folder / m_name;
    const std::string full = path.lexically_normal().string();
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        Ask(full + "\nThe folder does not exist.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!IsCodedAsCString(full)) {
        Ask(full + "\nThis name cannot be used. Choose another one.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_finished)
        Finish(true, Utf8ToCp1252(full));
}

void CFileChooserWnd::Choose()
{
    if (m_request.folders) {
        ChooseFolder();
        return;
    }
    if (m_name.empty())
        return;
    fs::path path = fs::path(m_name).is_absolute() ? fs::path(m_name) : m_folder / m_name;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Enter(path);
        ShowName(std::string(), false);
        return;
    }
    const std::string leaf = path.filename().string();
    if (!m_request.open && !m_request.defaultExtension.empty() && leaf.find('.') == std::string::npos)
        path += "." + Cp1252ToUtf8(CString(m_request.defaultExtension.c_str()));
    const std::string full = path.lexically_normal().string();
    if (!IsCodedAsCString(full)) {
        Ask(full + "\nThis name cannot be used. Choose another one.", MB_OK | MB_ICONWARNING);
        return;
    }
    const bool exists = fs::exists(path, error);
    if (m_request.open && (m_request.flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, error)) {
        Ask(full + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_request.open && !fs::is_directory(path.parent_path(), error)) {
        Ask(full + "\nThe folder does not exist.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_request.open && exists && (m_request.flags & OFN_OVERWRITEPROMPT)
        && Ask(path.filename().string() + " already exists.\nDo you want to replace it?",
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDYES)
        return;
    if (!m_finished) // the question's own loop may have ended the chooser meanwhile
        Finish(true, Utf8ToCp1252(full));
}

void CFileChooserWnd::PaintList(Gdiplus::Graphics& g, const RECT& box, const ListState& list, bool focused,
                                bool folders)
{
    Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
    g.FillRectangle(&field, BoxOf(box));
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    g.DrawRectangle(&frame, BoxOf(box));
    const int end = std::min(list.first + kShownRows, static_cast<int>(list.names.size()));
    for (int row = list.first; row < end; ++row) {
        const float y = static_cast<float>(box.top + 1 + (row - list.first) * kRowH);
        const Gdiplus::RectF line(box.left + 1.0f, y, box.right - box.left - 2.0f, static_cast<float>(kRowH));
        const bool selected = row == list.selected;
        if (selected) {
            Gdiplus::SolidBrush mark{Gdiplus::Color(focused ? kFocus : kFrame)};
            g.FillRectangle(&mark, line);
        }
        const std::u16string text = (folders ? u"[" : u"") + Shown(list.names[row]) + (folders ? u"]" : u"");
        Gdiplus::StringFormat oneLine;
        oneLine.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        Gdiplus::SolidBrush ink{Gdiplus::Color(selected ? kSelectedText : kText)};
        g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<Gdiplus::INT>(text.size()),
                     &DialogFont(), Gdiplus::RectF(line.X + 4.0f, y + 2.0f, line.Width - 8.0f, kRowH - 2.0f), &oneLine,
                     &ink);
    }
    if (!folders && m_unreadable)
        PaintText(g, u"The folder cannot be read.", Gdiplus::RectF(box.left + 4.0f, box.bottom - 20.0f, 300.0f, 16.0f),
                  Gdiplus::StringAlignmentNear, kFrame);
    if (focused)
        PaintFocusFrame(g, box);
}

void CFileChooserWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    PaintBack(g, kWidth, kHeight);
    Gdiplus::SolidBrush bar{Gdiplus::Color(kFocus)};
    g.FillRectangle(&bar, Gdiplus::RectF(1.0f, 1.0f, kWidth - 2.0f, kCaptionH - 1.0f));
    PaintText(g, m_title, Gdiplus::RectF(8.0f, 4.0f, kWidth - 16.0f, 16.0f), Gdiplus::StringAlignmentNear,
              kSelectedText);
    PaintText(g, Shown(m_folder.string()), Gdiplus::RectF(12.0f, 30.0f, kWidth - 24.0f, 16.0f),
              Gdiplus::StringAlignmentNear);
    PaintList(g, kFolderList, m_folders, m_focus == stopFolders, true);
    PaintList(g, kFileList, m_files, m_focus == stopFiles, false);

    PaintText(g, m_request.folders ? u"Folder:" : u"File name:",
              Gdiplus::RectF(12.0f, kNameField.top + 4.0f, 70.0f, 16.0f), Gdiplus::StringAlignmentNear);
    PaintText(g, u"Type:", Gdiplus::RectF(12.0f, kFilterField.top + 4.0f, 70.0f, 16.0f), Gdiplus::StringAlignmentNear);
    Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    for (const RECT& box : {kNameField, kFilterField}) {
        g.FillRectangle(&field, BoxOf(box));
        g.DrawRectangle(&frame, BoxOf(box));
    }
    // The name field draws the name inside its frame.
    PaintText(g, m_request.folders ? u"Folders" : Cp1252ToUtf16(CString(m_filters[m_filter].description.c_str())),
              Gdiplus::RectF(kFilterField.left + 4.0f, kFilterField.top + 4.0f,
                             kFilterField.right - kFilterField.left - 8.0f, 16.0f),
              Gdiplus::StringAlignmentNear);
    if (m_focus == stopName)
        PaintFocusFrame(g, kNameField);
    if (m_focus == stopFilter)
        PaintFocusFrame(g, kFilterField);
    PaintButton(g, kOkButton, m_request.folders ? u"Choose" : m_request.open ? u"Open" : u"Save", m_focus == stopOk);
    PaintButton(g, kCancelButton, u"Cancel", m_focus == stopCancel);
}

void CFileChooserWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (!TakesInput())
        return;
    ListState* list = m_focus == stopFolders ? &m_folders : m_focus == stopFiles ? &m_files : nullptr;
    switch (key) {
    case VK_ESCAPE: Finish(false, CString()); return;
    case VK_TAB: FocusStop(NextStop(TabDirection())); return;
    case VK_RETURN:
    case VK_SPACE:
        if (key == VK_SPACE && m_focus != stopOk && m_focus != stopCancel)
            return; // a space in the name field comes as a character
        if (m_focus == stopCancel)
            Finish(false, CString());
        else if (m_focus == stopFolders)
            EnterSelectedFolder();
        else
            Choose();
        return;
    case VK_BACK:
        // In the lists it goes up a folder; in the name field (which takes
        // its own keys) it edits the name and never changes the folder.
        if (m_focus == stopFolders || m_focus == stopFiles)
            GoUp();
        return;
    default: break;
    }
    if (m_focus == stopFilter && (key == VK_UP || key == VK_DOWN)) {
        const std::size_t count = m_filters.size();
        m_filter = (m_filter + (key == VK_DOWN ? 1 : count - 1)) % count;
        ApplyFilter();
        return;
    }
    if (!list)
        return;
    const int step = key == VK_UP      ? -1
                     : key == VK_DOWN  ? 1
                     : key == VK_PRIOR ? -kShownRows
                     : key == VK_NEXT  ? kShownRows
                                       : 0;
    int row = list->selected;
    if (step != 0)
        row = row < 0 ? 0 : row + step;
    else if (key == VK_HOME)
        row = 0;
    else if (key == VK_END)
        row = static_cast<int>(list->names.size()) - 1;
    else
        return;
    if (list == &m_files)
        SelectFile(row);
    else
        SelectFolder(row);
}

void CFileChooserWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (!TakesInput())
        return;
    m_pressed = -1;
    int stop = m_focus;
    if (Inside(kFolderList, point)) {
        stop = stopFolders;
        if (const int row = RowAt(kFolderList, m_folders, point); row >= 0)
            SelectFolder(row);
    } else if (m_request.folders && (Inside(kFileList, point) || Inside(kFilterField, point))) {
        // Nothing to choose there.
    } else if (Inside(kFileList, point)) {
        stop = stopFiles;
        if (const int row = RowAt(kFileList, m_files, point); row >= 0)
            SelectFile(row);
    } else if (Inside(kNameField, point)) {
        // The field's frame; a press inside it places the caret there.
        stop = stopName;
    } else if (Inside(kFilterField, point)) {
        stop = stopFilter;
    } else if (Inside(kOkButton, point) || Inside(kCancelButton, point)) {
        stop = m_pressed = Inside(kOkButton, point) ? stopOk : stopCancel;
        SetCapture();
    }
    FocusStop(stop);
}

void CFileChooserWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (!TakesInput())
        return;
    const int pressed = std::exchange(m_pressed, -1);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (pressed == stopOk && Inside(kOkButton, point))
        Choose();
    else if (pressed == stopCancel && Inside(kCancelButton, point))
        Finish(false, CString());
}

void CFileChooserWnd::OnLButtonDblClk(UINT /*flags*/, CPoint point)
{
    if (!TakesInput())
        return;
    if (const int row = RowAt(kFolderList, m_folders, point); row >= 0) {
        m_folders.Select(row);
        EnterSelectedFolder();
    } else if (const int file = RowAt(kFileList, m_files, point); file >= 0) {
        SelectFile(file);
        Choose();
    }
}

BOOL CFileChooserWnd::OnMouseWheel(UINT /*flags*/, short delta, CPoint point)
{
    if (!TakesInput())
        return TRUE;
    POINT client = point;
    ScreenToClient(&client);
    ListState& list = Inside(kFolderList, client) ? m_folders : m_files;
    list.Scroll(delta > 0 ? -3 : 3);
    Invalidate(FALSE);
    return TRUE;
}

} // namespace

namespace qm {

bool ShowFileChooserWindow(const FileDialogRequest& request, std::function<void(bool chosen, const CString& path)> done)
{
    if (OpenChooser()) {
        // The open (or closing) chooser's callback runs first, as a cancel.
        auto previous = OpenChooser()->TakeDone();
        Dispose(std::move(OpenChooser()));
        if (previous)
            previous(false, CString());
    }
    OpenChooser() = std::make_unique<CFileChooserWnd>(request, std::move(done));
    if (!OpenChooser()->Open(request.owner && ::IsWindow(request.owner) ? request.owner : nullptr)) {
        OpenChooser().reset();
        return false;
    }
    return true;
}

void EndFileChooser()
{
    if (OpenChooser())
        OpenChooser()->Finish(false, CString());
}

HWND GetFileChooserWindow()
{
    return OpenChooser() && !OpenChooser()->IsFinished() ? OpenChooser()->GetSafeHwnd() : nullptr;
}

std::string GetFileChooserFolder()
{
    return OpenChooser() ? OpenChooser()->Folder() : std::string();
}

std::string GetFileChooserName()
{
    return OpenChooser() ? OpenChooser()->Name() : std::string();
}

} // namespace qm

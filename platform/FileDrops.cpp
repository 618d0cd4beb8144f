/*
 * Passes drag steps to a window as messages and turns a URI list into local paths. Each line is
 * cut out first, then its scheme and host are removed, and percent escapes are decoded last, so a
 * decoded slash or line break cannot change where the text is split.
 */
#include "platform/FileDrops.h"

#include "platform/HexDigit.h"
#include "platform/MessageLoop.h"

namespace {

std::string Unescaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%20" gives 2 * 16 + 0 = 32, a space, while a
        // cut-off "%2" or a "%zz" stays as written.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0
            && HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

namespace qm {

bool DeliverFileDrag(HWND window, FileDragStep step, const CFileDragRecord& record)
{
    return ::SendMessage(window, WM_FILEDRAG, static_cast<WPARAM>(step), reinterpret_cast<LPARAM>(&record)) != 0;
}

std::vector<CString> FilePathsOfUriList(const std::string& list)
{
    std::vector<CString> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 5, "file:") != 0)
            continue;
        std::string rest = line.substr(5);
        // "file:///path" and "file://host/path" name a path; "file:/path" too.
        if (rest.compare(0, 2, "//") == 0) {
            // The search starts after the two slashes: "//host/a" and "///a" both leave "/a", and
            // a host without a path is skipped.
            const std::size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            rest = rest.substr(slash);
        }
        const std::string path = Unescaped(rest);
        // A zero byte would cut the name short wherever it is used.
        if (!path.empty() && path.find('\0') == std::string::npos)
            paths.emplace_back(path.c_str());
    }
    return paths;
}

} // namespace qm

/*
 * Converts the registry between text and a list of key records, each with its list of values.
 * LoadFile reads the whole file and passes it to Parse, which works line by line; SaveFile writes
 * what Format produces. The two directions must stay exact inverses, so a change to escaping or to
 * the value forms has to be made on both sides. A change runs as load, AddKey, SetValue, save,
 * with a RegistryStoreLock held throughout.
 */
#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/HexDigit.h"
#include "platform/KnownFolders.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

constexpr DWORD kRegSz = 1;

// '%' starts an escape and '"' ends a quoted text, so neither may appear bare. Escaping control
// bytes keeps a line feed in a name from splitting its line.
bool NeedsEscape(unsigned char byte)
{
    return byte < 0x20 || byte > 0x7E || byte == '%' || byte == '"';
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The loop variable is unsigned so that byte >> 4 stays within 0 to 15 for high bytes: 0xE9
// becomes %e9.
void AppendEscaped(std::string& out, std::string_view bytes)
{
    for (unsigned char byte : bytes) {
        if (NeedsEscape(byte)) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        } else {
            out += static_cast<char>(byte);
        }
    }
}

// Undoes AppendEscaped. On false, out may hold the part decoded so far.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the '%': in a%4 the index is 1 and 1 + 2 reaches the size 3, so
        // it fails, while a%41 passes.
        if (i + 2 >= text.size())
            return false;
        int high = HexDigitValue(text[i + 1]);
        int low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// A REG_SZ whose bytes are a text and one terminating zero is written as text.
bool IsPlainText(const RegistryValueRecord& value)
{
    // Format drops the last zero and ParseValueLine puts it back, so it must be there. A REG_SZ
    // without it, even one of no bytes, is written as hex(1) and keeps its exact bytes.
    if (value.type != kRegSz || value.data.empty() || value.data.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < value.data.size(); ++i)
        if (value.data[i] == 0)
            return false;
    return true;
}

// Parses the text between the quotes that start `line` at `pos`; leaves pos
// behind the closing quote.
bool ParseQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // A quote inside the text is stored as %22, so the next bare quote is the closing one.
    std::size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos)
        return false;
    bool ok = Unescape(line.substr(pos + 1, close - pos - 1), out);
    pos = close + 1;
    return ok;
}

// Reads two-digit bytes with single commas between them. Empty text is a value of no bytes; a
// trailing comma, as in 01, fails because no pair follows it.
bool ParseHexData(std::string_view text, std::vector<BYTE>& data)
{
    data.clear();
    if (text.empty())
        return true;
    std::size_t pos = 0;
    for (;;) {
        if (pos + 2 > text.size())
            return false;
        int high = HexDigitValue(text[pos]);
        int low = HexDigitValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        data.push_back(static_cast<BYTE>(high * 16 + low));
        pos += 2;
        if (pos == text.size())
            return true;
        if (text[pos] != ',')
            return false;
        ++pos;
    }
}

// Accepts a line only if it fits one of the two forms to its end. On false, value may be partly
// filled and must be dropped, as Parse does.
bool ParseValueLine(std::string_view line, RegistryValueRecord& value)
{
    std::size_t pos = 0;
    if (!ParseQuoted(line, pos, value.name) || pos >= line.size() || line[pos] != '=')
        return false;
    std::string_view rest = line.substr(pos + 1);
    if (!rest.empty() && rest.front() == '"') {
        std::size_t textPos = 0;
        std::string text;
        if (!ParseQuoted(rest, textPos, text) || textPos != rest.size())
            return false;
        value.type = kRegSz;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    constexpr std::string_view kHexPrefix = "hex(";
    if (rest.substr(0, kHexPrefix.size()) != kHexPrefix)
        return false;
    rest.remove_prefix(kHexPrefix.size());
    std::size_t close = rest.find("):");
    if (close == std::string_view::npos)
        return false;
    // The number must fill the whole space before the bracket. For hex(3):01,00 the rest is now
    // 3):01,00, close is 1 and the bytes start at close + 2. A missing number or one too large for
    // a DWORD fails.
    auto [end, error] = std::from_chars(rest.data(), rest.data() + close, value.type);
    if (error != std::errc() || end != rest.data() + close)
        return false;
    return ParseHexData(rest.substr(close + 2), value.data);
}

// Folds A to Z only, whatever the locale; bytes above 0x7F must match exactly.
char FoldCase(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// The pointer is good only until values grows or is destroyed.
RegistryValueRecord* RegistryKeyRecord::FindValue(std::string_view name)
{
    for (RegistryValueRecord& value : values)
        if (EqualNoCase(value.name, name))
            return &value;
    return nullptr;
}

// A replaced value keeps its place in the list but takes the letter case of the new name.
void RegistryKeyRecord::SetValue(RegistryValueRecord value)
{
    if (RegistryValueRecord* existing = FindValue(value.name))
        *existing = std::move(value);
    else
        values.push_back(std::move(value));
}

RegistryKeyRecord* RegistryStore::FindKey(std::string_view path)
{
    for (RegistryKeyRecord& key : keys)
        if (EqualNoCase(key.path, path))
            return &key;
    return nullptr;
}

// Adding may move the records, so pointers and references from earlier FindKey or AddKey calls
// must not be used afterwards. A key already present keeps its spelling.
RegistryKeyRecord& RegistryStore::AddKey(std::string_view path)
{
    if (RegistryKeyRecord* key = FindKey(path))
        return *key;
    keys.push_back({std::string(path), {}});
    return keys.back();
}

std::string RegistryStore::Format() const
{
    std::string out = "; registry store: keys and typed values\n";
    for (const RegistryKeyRecord& key : keys) {
        out += '[';
        AppendEscaped(out, key.path);
        out += "]\n";
        for (const RegistryValueRecord& value : key.values) {
            out += '"';
            AppendEscaped(out, value.name);
            out += "\"=";
            if (IsPlainText(value)) {
                out += '"';
                // Leaves out the terminating zero; a value holding just that zero is written as an
                // empty pair of quotes.
                AppendEscaped(
                    out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
                out += '"';
            } else {
                // Type 4 with bytes 1, 0, 0, 0 is written as hex(4):01,00,00,00.
                out += "hex(" + std::to_string(value.type) + "):";
                for (std::size_t i = 0; i < value.data.size(); ++i) {
                    if (i > 0)
                        out += ',';
                    out += kHexDigits[value.data[i] >> 4];
                    out += kHexDigits[value.data[i] & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

// A key header seen twice leads to the same record through AddKey, so its values merge and the
// later one of a name wins.
RegistryStore RegistryStore::Parse(std::string_view text)
{
    RegistryStore store;
    RegistryKeyRecord* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::string path;
            // Cleared before the header is read, so values under an unreadable header are dropped
            // and do not land in the key above it.
            current = nullptr;
            if (line.back() == ']' && line.size() > 2 && Unescape(line.substr(1, line.size() - 2), path))
                current = &store.AddKey(path);
            continue;
        }
        RegistryValueRecord value;
        // A value outside a readable key has nowhere to go.
        if (current && ParseValueLine(line, value))
            current->SetValue(std::move(value));
    }
    return store;
}

// Gives an empty path when there is no config folder; the registry calls that write take that as
// access denied.
std::string RegistryStore::FilePath()
{
    std::string config = GetXdgFolder(XdgFolder::Config);
    return config.empty() ? config : config + "/quillmere/registry.reg";
}

RegistryStore RegistryStore::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

bool RegistryStore::SaveFile(const std::string& path) const
{
    // The folder must exist before the file can be written. A path with no slash, or only a
    // leading one, needs no folder made.
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateOsFolderPath(path.substr(0, slash)))
        return false;
    std::string text = Format();
    return WriteFileReplacing(path, text.data(), text.size());
}

// The lock sits on a file of its own because saving renames a new file over the store, and a lock
// on the store would stay with the replaced one. It waits until another holder lets go and retries
// only when a signal interrupts the wait.
RegistryStoreLock::RegistryStoreLock(const std::string& storeFile)
{
    std::size_t slash = storeFile.rfind('/');
    bool hasFolder = slash != std::string::npos && slash > 0;
    if (storeFile.empty() || (hasFolder && !CreateOsFolderPath(storeFile.substr(0, slash))))
        return;
    m_fd = open((storeFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Without a lock the change still happens, as it would on a file system
    // that cannot lock.
    while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

RegistryStoreLock::~RegistryStoreLock()
{
    if (m_fd >= 0)
        close(m_fd); // releases the lock
}

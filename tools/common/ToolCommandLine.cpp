/*
 * Turns a tool's command line into checked values and its failures into exit statuses. RunTool
 * copies the arguments, hands them to the tool's body and is where the body's exceptions end. The
 * body walks them with CToolArguments, whose one cursor, m_next, only moves forward. The number
 * parsers refuse bad text with CUsageError and the file checks refuse a path with CToolError, so
 * the type thrown decides the exit status.
 */
#include "tools/common/ToolCommandLine.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace {

bool LooksLikeOption(const std::string& argument)
{
    // A negative number such as "-5" counts as an option here. It still works as an option's
    // value, because Value does not ask this function.
    return argument.size() > 1 && argument[0] == '-';
}

// The system's reason for errno, begun in lower case as the rest of the line.
std::string Reason(int error)
{
    if (error == ENOENT)
        return "no such file";
    if (error == EISDIR)
        return "it is a folder";
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason)
{
    throw CToolError("cannot read " + path + ": " + reason);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Open for reading, after the checks that name the real reason.
File OpenInputFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        CannotRead(path, Reason(errno));
    // On POSIX systems fopen can open a folder for reading and fail only at the first read, so the
    // type is tested first.
    if (S_ISDIR(status.st_mode))
        CannotRead(path, "it is a folder");
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        CannotRead(path, Reason(errno));
    return file;
}

} // namespace

int RunTool(const char* name, const char* usage, int argc, char** argv, const ToolBody& body)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    // CUsageError is itself a std::exception, so its handler has to come first; behind the general
    // one it would give status 1 and no usage text.
    try {
        return body(arguments);
    } catch (const CUsageError& error) {
        std::fprintf(stderr, "%s: %s\n%s", name, error.what(), usage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "%s: an unknown error stopped it\n", name);
        return 1;
    }
}

bool CToolArguments::Flag(const char* name)
{
    if (Done() || m_arguments[m_next] != name)
        return false;
    ++m_next;
    return true;
}

std::optional<std::string> CToolArguments::Value(const char* name)
{
    if (!Flag(name))
        return std::nullopt;
    // Flag has already moved past the name, so Done now asks whether a value follows it.
    if (Done())
        throw CUsageError(std::string(name) + " needs a value");
    // The value is taken as it stands, even when it begins with '-': "--offset -3" gives "-3".
    return m_arguments[m_next++];
}

std::string CToolArguments::Operand()
{
    // at() throws std::out_of_range when nothing is left, so callers ask Done first.
    const std::string& argument = m_arguments.at(m_next);
    if (LooksLikeOption(argument))
        RefuseArgument(argument);
    ++m_next;
    return argument;
}

void CToolArguments::OperandInto(std::initializer_list<std::string*> slots)
{
    const std::string operand = Operand();
    for (std::string* slot : slots) {
        // An empty string marks a free slot, so a slot that starts with a default is passed over.
        // With two empty slots the first operand fills the first and the second operand the other.
        if (slot->empty()) {
            *slot = operand;
            return;
        }
    }
    RefuseArgument(operand);
}

void RefuseArgument(const std::string& argument)
{
    if (LooksLikeOption(argument))
        throw CUsageError("unknown option " + argument);
    throw CUsageError("unexpected argument " + argument);
}

int ParseWholeNumber(const std::string& option, const std::string& text, int lowest, int highest)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit: "12x" parses as 12 with end on
    // the 'x', which the second test refuses. A number too large for int comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
        throw CUsageError(option + " takes a number from " + std::to_string(lowest) + " to " + std::to_string(highest)
                          + ", not \"" + text + "\"");
    return value;
}

float ParsePositiveNumber(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Written as !(value > 0) so that NaN is refused too. Text such as "1e99" overflows to
    // infinity and fails isfinite; "5x" leaves end on the 'x'.
    if (text.empty() || *end != '\0' || !(value > 0.0f) || !std::isfinite(value))
        throw CUsageError(option + " takes a number above 0, not \"" + text + "\"");
    return value;
}

std::string ReadInputFile(const std::string& path)
{
    const File file = OpenInputFile(path);
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    if (std::ferror(file.get()))
        CannotRead(path, Reason(errno));
    return bytes;
}

void CheckInputFile(const std::string& path)
{
    // The File returned is dropped at once, which closes it again.
    OpenInputFile(path);
}

void CheckOutputFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target(path);
    if (std::filesystem::is_directory(target, error))
        throw CToolError("cannot write " + path + ": it is a folder");
    // A bare name such as "out.wav" has no parent path and is checked against the current folder;
    // "songs/out.wav" is checked against "songs".
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status))
        throw CToolError("cannot write " + path + ": there is no folder " + folder.string());
    if (!std::filesystem::is_directory(status))
        throw CToolError("cannot write " + path + ": " + folder.string() + " is not a folder");
}

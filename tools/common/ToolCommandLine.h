#pragma once

// What every command-line tool of the project shares: its two kinds of
// error, the walk over its arguments and the checks of the files it names.
//
// A tool's main hands its body to RunTool. The body throws CUsageError for
// a command line it cannot run (one line "tool: text", the usage after it,
// exit status 2) and CToolError, or any other exception, for a failure
// while running (one line "tool: text", exit status 1); "--help" anywhere
// on the command line prints the usage to stdout and exits 0 before the
// body runs. No exception leaves RunTool.

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A failure while running: a file, the plug-in, the schematic (exit 1).
class CToolError : public std::runtime_error {
public:
    explicit CToolError(const std::string& text) : std::runtime_error(text) {}
};

// A command line the tool cannot run (exit 2; the usage text follows).
class CUsageError : public std::runtime_error {
public:
    explicit CUsageError(const std::string& text) : std::runtime_error(text) {}
};

using ToolBody = std::function<int(const std::vector<std::string>& arguments)>;

// Runs body on the arguments after the program's name and returns the exit
// status of the tool.
int RunTool(const char* name, const char* usage, int argc, char** argv, const ToolBody& body);

// The arguments from the front: options by name, then what is left.
class CToolArguments {
public:
    explicit CToolArguments(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

    bool Done() const { return m_next >= m_arguments.size(); }
    // True, and the option taken, when the next argument is the option.
    bool Flag(const char* name);
    // The option's value, both taken, when the next argument is the option;
    // CUsageError when no value follows it.
    std::optional<std::string> Value(const char* name);
    // The next argument, which must not look like an option ("-" alone is
    // standard input: CUsageError "unknown option --foo" otherwise), into
    // the first empty slot, in the order the usage names them; CUsageError
    // "unexpected argument x" when every slot is filled.
    void OperandInto(std::initializer_list<std::string*> slots);

private:
    std::string Operand();

    std::vector<std::string> m_arguments;
    std::size_t m_next = 0;
};

// "unknown option --foo" for an argument that looks like an option,
// "unexpected argument x" for any other.
[[noreturn]] void RefuseArgument(const std::string& argument);

// A whole number from lowest to highest, else CUsageError naming the option.
int ParseWholeNumber(const std::string& option, const std::string& text, int lowest, int highest);

// A finite number above 0, else CUsageError naming the option.
float ParsePositiveNumber(const std::string& option, const std::string& text);

// The bytes of a file the command line names. CToolError "cannot read PATH:
// no such file" (or "it is a folder", or the system's reason) otherwise.
std::string ReadInputFile(const std::string& path);
// The same checks without reading the file.
void CheckInputFile(const std::string& path);
// CToolError "cannot write PATH: ..." when the file cannot be made there:
// its folder does not exist or is no folder, or the path is a folder.
void CheckOutputFile(const std::string& path);

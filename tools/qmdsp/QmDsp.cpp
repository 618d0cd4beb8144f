// qmdsp: translates a DSP code text into the assembly text that the DSP
// code component compiles, and prints it (with LF line ends). With
// --assemble it assembles that text and prints what qmasm prints: the four
// stage buffers in hex and the variables. Reads the file given, or
// standard input without one or with "-".
//
// A text that does not parse is reported with the line and column where
// the translation stopped, an internal error of the translator with its
// message; both exit with status 1, as does a text that does not assemble.
//
//   qmdsp [--assemble] [--target 1|2] [file]

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "asm/AsmCode.h"
#include "tools/common/CodeDiagnostics.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/qmasm/CodeListing.h"

namespace {

constexpr const char* kUsage = "usage: qmdsp [--assemble] [--target 1|2] [file]\n";

// The text up to its first zero byte, without its carriage returns,
// through a buffer of its own: the text of a long program is hundreds of
// megabytes, so it is neither copied whole nor written a line at a time.
// The runs between carriage returns are found and copied by the library.
void PrintWithoutCarriageReturns(const char* text)
{
    static constexpr std::size_t kBufferBytes = 1 << 16;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::size_t used = 0;
    const char* const end = text + std::strlen(text);
    while (text < end) {
        const void* found = std::memchr(text, '\r', static_cast<std::size_t>(end - text));
        const char* const runEnd = found ? static_cast<const char*>(found) : end;
        while (text < runEnd) {
            const std::size_t n = std::min(static_cast<std::size_t>(runEnd - text), kBufferBytes - used);
            std::memcpy(buffer.get() + used, text, n);
            used += n;
            text += n;
            if (used == kBufferBytes) {
                std::fwrite(buffer.get(), 1, used, stdout);
                used = 0;
            }
        }
        if (found)
            ++text;
    }
    std::fwrite(buffer.get(), 1, used, stdout);
}

int Translate(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    int target = CAsmCode::kTargetX86;
    bool assemble = false;
    std::string path;
    while (!args.Done()) {
        if (const auto value = args.Value("--target"))
            target = ParseAssemblyTarget(*value);
        else if (args.Flag("--assemble"))
            assemble = true;
        else
            args.OperandInto({&path});
    }
    const bool standardInput = path.empty() || path == "-";
    std::string source =
        standardInput ? std::string(std::istreambuf_iterator<char>(std::cin), {}) : ReadInputFile(path);

    const CDspTranslation translation = TranslateDspCode(CString(std::move(source)));
    if (translation.error) {
        throw CToolError(InText(standardInput ? "<stdin>" : path, *translation.error));
    }
    if (assemble)
        return PrintAssembledCode(translation.assembly, target);
    PrintWithoutCarriageReturns(translation.assembly.GetString());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmdsp", kUsage, argc, argv, Translate);
}

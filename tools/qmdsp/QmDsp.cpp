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

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "asm/AsmCode.h"
#include "tools/common/CodeDiagnostics.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/qmasm/CodeListing.h"

namespace {

constexpr const char* kUsage = "usage: qmdsp [--assemble] [--target 1|2] [file]\n";

// The text up to its first zero byte, without its carriage returns, in
// runs rather than byte by byte: the text of a long program is hundreds
// of megabytes.
void PrintWithoutCarriageReturns(const char* text)
{
    while (*text) {
        const std::size_t run = std::strcspn(text, "\r");
        std::fwrite(text, 1, run, stdout);
        text += run;
        if (*text == '\r')
            ++text;
    }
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

// qmasm: assembles a text of stream code and prints the four stage buffers
// in hex, one line each ("stage0: 55 8b ea"), then every variable with its
// declaration text (with its references). Reads the file given, or standard input without one
// or with "-". On a syntax error it prints the assembler's message and
// exits with status 1.
//
//   qmasm [--target 1|2] [file]

#include <iostream>
#include <iterator>
#include <string>

#include "asm/AsmCode.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/qmasm/CodeListing.h"

namespace {

constexpr const char* kUsage = "usage: qmasm [--target 1|2] [file]\n";

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmasm", kUsage, argc, argv, [](const std::vector<std::string>& arguments) {
        CToolArguments args(arguments);
        int target = CAsmCode::kTargetX86;
        std::string path;
        while (!args.Done()) {
            if (const auto value = args.Value("--target"))
                target = ParseAssemblyTarget(*value);
            else
                args.OperandInto({&path});
        }
        const std::string text = path.empty() || path == "-" ? std::string(std::istreambuf_iterator<char>(std::cin), {})
                                                             : ReadInputFile(path);
        return PrintAssembledCode(CString(text), target);
    });
}

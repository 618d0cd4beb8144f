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
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "asm/AsmCode.h"
#include "dspcode/CDspTranslator.h"
#include "tools/qmasm/CodeListing.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qmdsp [--assemble] [--target 1|2] [file]\n");
    return 2;
}

// "line:column" of an offset, both counted from 1, and the rest of that line.
void ReportStop(const char* name, const std::string& text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t lineEnd = text.find_first_of("\r\n", offset);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    std::fprintf(stderr, "qmdsp: %s:%zu:%zu: does not parse from here: %s\n", name, line, offset - lineStart + 1,
                 text.substr(offset, lineEnd - offset).c_str());
}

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

} // namespace

int main(int argc, char** argv)
{
    int target = CAsmCode::kTargetX86;
    bool assemble = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "1" && value != "2")
                return Usage();
            target = value == "1" ? CAsmCode::kTargetX86 : CAsmCode::kTargetX64;
        } else if (std::strcmp(argv[i], "--assemble") == 0) {
            assemble = true;
        } else if (!path && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
            path = argv[i];
        } else {
            return Usage();
        }
    }

    std::string source;
    if (!path || std::strcmp(path, "-") == 0) {
        source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "qmdsp: cannot read %s\n", path);
            return 2;
        }
        source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    const CString sourceText(std::move(source));
    const CString text = CDspTranslator::Translate(sourceText);
    if (!CDspTranslator::GetErrorText().IsEmpty()) {
        std::fprintf(stderr, "qmdsp: translation failed: %s\n", CDspTranslator::GetErrorText().GetString());
        return 1;
    }
    if (CDspTranslator::GetStopOffset() >= 0) {
        ReportStop(path && std::strcmp(path, "-") != 0 ? path : "<stdin>", sourceText.Str(),
                   static_cast<std::size_t>(CDspTranslator::GetStopOffset()));
        return 1;
    }
    if (assemble)
        return PrintAssembledCode(text, target);
    PrintWithoutCarriageReturns(text.GetString());
    return 0;
}

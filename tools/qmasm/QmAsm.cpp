// qmasm: assembles a text of stream code and prints the four stage buffers
// in hex, one line each ("stage0: 55 8b ea"), then every variable with its
// declaration text (with its references). Reads the file given, or standard input without one
// or with "-". On a syntax error it prints the assembler's message and
// exits with status 1.
//
//   qmasm [--target 1|2] [file]

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "asm/AsmCode.h"
#include "tools/qmasm/CodeListing.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qmasm [--target 1|2] [file]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int target = CAsmCode::kTargetX86;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
            std::string value = argv[++i];
            if (value != "1" && value != "2")
                return Usage();
            target = value == "1" ? CAsmCode::kTargetX86 : CAsmCode::kTargetX64;
        } else if (!path && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
            path = argv[i];
        } else {
            return Usage();
        }
    }

    std::string text;
    if (!path || std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "qmasm: cannot read %s\n", path);
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    return PrintAssembledCode(CString(text), target);
}

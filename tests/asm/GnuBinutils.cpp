/*
 * Runs the GNU tools as shell commands on files in a temporary folder and parses what they print.
 * For assembly the source goes through as to an object file, from which objcopy takes the raw
 * section bytes and nm the label offsets. For disassembly the bytes go to a file and objdump's
 * listing is split into offsets and texts. Each call makes its own TempFolder first, because the
 * results must be read before its destructor removes the files.
 */
#include "tests/asm/GnuBinutils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs a shell command and returns what it printed (stdout and stderr).
std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // The exit status is not passed on, so a caller learns of a failure only from the printed
    // text.
    pclose(pipe);
    return output;
}

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // mkdtemp writes the unique letters over the X's in place, so the string must be writable
        // and then holds the folder's name.
        std::string pattern = (fs::temp_directory_path() / "qm_gnu_XXXXXX").string();
        path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Drops leading and trailing blanks and turns each inner run of spaces and tabs into one space:
// "mov \t eax,ebx  " becomes "mov eax,ebx".
std::string Collapse(const std::string& text)
{
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

bool GnuBinutilsAvailable()
{
    return std::system("command -v as >/dev/null && command -v objcopy >/dev/null && "
                       "command -v nm >/dev/null && command -v objdump >/dev/null")
           == 0;
}

GnuAssembly GnuAssemble(const std::string& source, bool x64)
{
    TempFolder folder;
    const fs::path s = folder.path / "in.s", o = folder.path / "in.o", bin = folder.path / "in.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // as opens it.
    std::ofstream(s) << ".intel_syntax noprefix\n" << source << "\n";

    GnuAssembly result;
    result.errors = Run("as " + std::string(x64 ? "--64" : "--32") + " -msyntax=intel -mnaked-reg -o " + o.string()
                        + " " + s.string());
    // Whatever as prints counts as an error, warnings included, and leaves text and labels empty.
    if (!result.errors.empty())
        return result;
    Run("objcopy -O binary -j .text " + o.string() + " " + bin.string());
    std::ifstream in(bin, std::ios::binary);
    result.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    // nm reports an object without symbols on stderr; 64-bit addresses
    // have sixteen digits.
    std::istringstream symbols(Run("(nm " + o.string() + " 2>/dev/null)"));
    std::string address, type, name;
    // An nm line has three fields, the address in hexadecimal: "00000010 t L1" gives labels["L1"]
    // = 16.
    while (symbols >> address >> type >> name)
        result.labels[name] = static_cast<size_t>(std::stoull(address, nullptr, 16));
    return result;
}

std::map<size_t, std::string> GnuDisassemble(const std::vector<BYTE>& bytes, bool x64)
{
    TempFolder folder;
    const fs::path bin = folder.path / "code.bin";
    std::ofstream(bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // An x86 instruction has at most 15 bytes, so a width of 16 keeps each one on a single line
    // with its text.
    std::istringstream lines(Run(std::string("objdump -D -b binary -M intel --insn-width=16 -m ")
                                 + (x64 ? "i386:x86-64 " : "i386 ") + bin.string()));
    // Instruction lines read "  offset:\tbytes\ttext".
    std::map<size_t, std::string> decoded;
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(":\t");
        size_t tab = colon == std::string::npos ? colon : line.find('\t', colon + 2);
        if (tab == std::string::npos)
            continue;
        char* end = nullptr;
        size_t offset = std::strtoul(line.c_str(), &end, 16);
        // The number must end exactly at the colon, which rejects headings; "  1a:" is offset 26.
        if (end != line.c_str() + colon)
            continue;
        decoded[offset] = Collapse(line.substr(tab + 1));
    }
    return decoded;
}

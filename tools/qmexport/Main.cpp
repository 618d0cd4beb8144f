// qmexport SCHEMATIC OUT.so: makes a loadable plug-in from a plug-in
// schematic stream (plug-in header, bitmap table, schematic module, component
// paths) by appending it as "mod.qms" to a copy of the runtime library.
// The runtime is quillmere.so next to this program or in the folder above.

#include "engine/AppendedFileWriter.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/ModuleFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: qmexport SCHEMATIC OUT.so\n";
constexpr const char* kSchematicEntryName = "mod.qms";

std::filesystem::path FindRuntime()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::absolute(Cp1252ToUtf8(GetThisModuleFileName()), error);
    if (error)
        return {};
    for (const auto& folder : {self.parent_path(), self.parent_path().parent_path()}) {
        const auto candidate = folder / "quillmere.so";
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return {};
}

const char* Explain(CAppendedFileWriter::Result result)
{
    switch (result) {
    case CAppendedFileWriter::kWritten: return "written";
    case CAppendedFileWriter::kNoEntries: return "nothing to append";
    case CAppendedFileWriter::kCopyFailed: return "the runtime could not be copied to the destination";
    case CAppendedFileWriter::kWriteFailed: return "the destination could not be written";
    case CAppendedFileWriter::kEntryFileMissing: return "the schematic could not be read";
    }
    return "unknown failure";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path schematic = argv[1];
    const std::filesystem::path destination = std::filesystem::absolute(argv[2]);
    const std::filesystem::path runtime = FindRuntime();
    if (runtime.empty()) {
        std::fputs("qmexport: quillmere.so not found next to qmexport or in the folder above\n", stderr);
        return 1;
    }

    CMemFile stream;
    try {
        CFile file(Utf8ToCp1252(schematic.string()), CFile::modeRead);
        std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
        if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            throw CFileException(CFileException::endOfFile, 0, CString());
        if (bytes.empty()) {
            std::fprintf(stderr, "qmexport: %s is empty\n", argv[1]);
            return 1;
        }
        stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        stream.SeekToBegin();
    } catch (const CFileException&) {
        std::fprintf(stderr, "qmexport: cannot read %s\n", argv[1]);
        return 1;
    }

    CAppendedFileWriter writer(Utf8ToCp1252(runtime.string()), Utf8ToCp1252(destination.parent_path().string()));
    writer.AddMemoryFile(&stream, kSchematicEntryName);
    const CAppendedFileWriter::Result result = writer.WriteAll(Utf8ToCp1252(destination.string()));
    if (result != CAppendedFileWriter::kWritten) {
        std::fprintf(stderr, "qmexport: %s: %s\n", argv[2], Explain(result));
        return 1;
    }
    return 0;
}

/*
 * Loads schematics from module files and plug-in streams, pulls the schematic bytes out of a
 * plug-in library, and writes a module back as the bytes of a module file. The readers run their
 * work inside Reporting, which turns the library's exceptions into a CToolError naming the file.
 * Loading a stream also switches the engine into its loading state, which has to be ended on
 * success and on failure alike.
 */
#include "tools/common/SchematicFiles.h"

#include "components/data/adaptive/InstAllTeachingGoal.h"
#include "engine/InlineBitmapsScope.h"
#include "engine/AppendedFileTable.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/ModuleFileReader.h"
#include "engine/PluginHeader.h"
#include "engine/PluginStream.h"
#include "engine/Synth.h"
#include "engine/TeachingGoals.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/TextException.h"
#include "tools/common/ToolCommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// A stream of the current file version holds the schematic module's record.
constexpr WORD kStreamFileVersion = 160;

// The library's own exceptions as one line about the file.
template <typename Read>
auto Reporting(const std::string& path, const char* kind, Read read)
{
    // The return type follows read, so the same wrapper serves a raw pointer, a unique_ptr and a
    // string.
    try {
        return read();
    } catch (const CTextException& error) {
        throw CToolError(path + ": " + error.GetText().GetString());
    } catch (const CArchiveException&) {
        throw CToolError(path + " is not a " + kind + ": it ends early or its records are damaged");
    } catch (const CFileException& error) {
        throw CToolError("cannot read " + path + ": " + error.what());
    }
}

} // namespace

bool IsModuleFile(const std::string& bytes)
{
    // Six bytes are the 4-byte length and the 2-byte version, so a file of 20 bytes must hold the
    // length 14.
    if (bytes.size() < 6)
        return false;
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data(), sizeof length);
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    return length >= 0 && static_cast<std::size_t>(length) == bytes.size() - 6;
}

// The version that module files of this system carry.
constexpr WORD kModuleFileVersion = 160;

std::string ModuleFileBytes(CInstCustom& module)
{
    // The record is written to memory first because its length stands ahead of it in the file.
    CMemFile record;
    {
        // The file goes without the engine's bitmap table.
        const CInlineBitmapsScope inlineBitmaps(module.GetEngine());
        CArchive ar(&record, CArchive::store);
        module.Save(ar); // its type id, then its record
        ar.Close();
    }
    // The length is taken after Close, as CArchive buffers what it writes, and before Detach,
    // which takes the buffer away from the CMemFile. The buffer is then ours to free.
    const auto length = static_cast<UINT>(record.GetLength());
    const std::unique_ptr<BYTE, decltype(&std::free)> bytes(record.Detach(), &std::free);
    // The teaching goals are listed ahead of the record, where a lesson
    // browser reads them without loading the schematic.
    InstList found;
    module.CollectByType(CInstAllTeachingGoal::kTypeId, found);
    std::vector<ITeachingGoal*> goals;
    for (CInst* component : found)
        if (auto* goal = dynamic_cast<ITeachingGoal*>(component))
            goals.push_back(goal);
    CMemFile block;
    // Without goals the block stays empty, its length is 0 and the file keeps the plain version
    // number.
    if (!goals.empty()) {
        CArchive ar(&block, CArchive::store);
        WriteGoalBlock(ar, goals);
        ar.Close();
    }
    const auto blockLength = static_cast<UINT>(block.GetLength());
    const std::unique_ptr<BYTE, decltype(&std::free)> blockBytes(block.Detach(), &std::free);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Counts the block and the record but not these six bytes: a block of 40 and a record of
        // 100 give 140 in a file of 146, which is what IsModuleFile checks.
        ar << static_cast<int>(blockLength + length);
        // The raised version tells a reader that a goal block comes before the record.
        ar << static_cast<WORD>(goals.empty() ? kModuleFileVersion : kModuleFileVersion + kGoalBlockVersionOffset);
        ar.Write(blockBytes.get(), blockLength);
        ar.Write(bytes.get(), length);
        ar.Close();
    }
    const auto size = static_cast<std::size_t>(file.GetLength());
    const std::unique_ptr<BYTE, decltype(&std::free)> all(file.Detach(), &std::free);
    return std::string(reinterpret_cast<const char*>(all.get()), size);
}

CInstCustom* LoadToolModuleFile(CSynth& engine, const std::string& path)
{
    // Checked before the loader runs, so a file of another kind is refused before the engine is
    // touched.
    if (!IsModuleFile(ReadInputFile(path)))
        throw CToolError(path + " is not a module file: its length field does not match its size");
    return Reporting(path, "module file", [&] { return LoadModuleFile(engine, path.c_str()); });
}

CInstCustom* NewToolModule(CSynth& engine)
{
    CInstCustom& root = *engine.GetRootModule();
    auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, &root, 10, 10);
    // The pointer comes from AddComponent, since module is empty once it has been moved from.
    return static_cast<CInstCustom*>(root.GetContents().AddComponent(std::move(module)));
}

std::unique_ptr<CInstCustom> LoadSchematicStream(CSynth& engine, CBitmapTable& bitmaps, const std::string& bytes,
                                                 const std::string& name)
{
    return Reporting(name, "module file or schematic stream", [&] {
        auto stream = std::make_unique<CMemFile>();
        stream->Write(bytes.data(), static_cast<UINT>(bytes.size()));
        std::unique_ptr<CMemFile> plain = UnpackPluginStream(std::move(stream));
        std::unique_ptr<CInstCustom> schematic;
        engine.SetLoading(true);
        // A damaged stream leaves the engine ready for the next file.
        struct LoadingScope {
            CSynth& engine;
            bool done = false;
            ~LoadingScope()
            {
                // Only for a read that threw; a good one must initialise its components before the
                // queue is cleared. Being declared after schematic, this scope ends first, so the
                // queue is emptied before a half-loaded module is destroyed.
                if (!done) {
                    engine.SetLoading(false);
                    engine.ClearInitQueue();
                }
            }
        } loading{engine};
        // The order of reading is the stream's layout: header, bitmaps, type id, module record.
        ReadPluginStream(*plain, [&](CArchive& ar) {
            CPluginHeader header;
            ReadPluginHeaderRecord(ar, header);
            bitmaps.Load(ar);
            short typeId = 0;
            // Read to get past it to the record; the value is not used.
            ar >> typeId;
            // The root module is given as the parent, but the schematic is not added to its
            // contents: the caller owns it.
            schematic = std::make_unique<CInstCustom>(0, &engine, engine.GetRootModule(), 0, 0);
            schematic->Load(ar, kStreamFileVersion);
        });
        loading.done = true;
        engine.InitialiseLoadedComponents();
        engine.ClearInitQueue();
        engine.SetLoading(false);
        return schematic;
    });
}

std::string AppendedSchematic(const std::string& path)
{
    std::error_code error;
    // With the error code this does not throw: a missing path or a directory gives the empty
    // string, as do a file that cannot be opened and one without a trailer.
    if (!std::filesystem::is_regular_file(path, error))
        return std::string();
    return Reporting(path, "plug-in", [&] {
        CFile file;
        if (!file.Open(Utf8ToCp1252(path), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
            return std::string();
        std::vector<CAppendedFileEntry> records;
        if (!ReadAppendedFileTrailer(file, records))
            return std::string();
        for (const CAppendedFileEntry& record : records) {
            // Entries of other kinds are passed over, and the first schematic found is the one
            // returned.
            if (GetAppendedFileKind(record.name) != AppendedFileKind::Schematic)
                continue;
            const std::vector<BYTE> bytes =
                CEmbeddedFileTable::ReadEntryBytes(file, record, AppendedFileKind::Schematic);
            return std::string(bytes.begin(), bytes.end());
        }
        return std::string();
    });
}

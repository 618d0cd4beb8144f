/*
 * Saves an effect's programs to files and loads them back, with the path's ending choosing the
 * format. On saving, the effect's flags decide between chunk and parameter values; on loading, the
 * file's magic decides. Save has the complete bytes in memory before WriteFile opens the target,
 * and Load reads the whole file before the effect is touched. The helpers work on the currently
 * selected program, so the bank functions select each program before reading or setting it. Most
 * errors are thrown without the path, which Save and Load put in front.
 */
#include "tools/qmhost/PresetFiles.h"

#include "platform/vst/VstPresetFile.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/PluginInfo.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

struct Ending {
    const char* text;
    PresetFileKind kind;
};
// No ending here is the tail of another, so the order of the entries does not affect KindOf.
constexpr Ending kEndings[] = {
    {".fxp", PresetFileKind::Program},
    {".fxb", PresetFileKind::Bank},
    {".chunk", PresetFileKind::Chunk},
};

VstIntPtr Dispatch(AEffect& effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
{
    return effect.dispatcher(&effect, opcode, index, value, ptr, 0.0f);
}

bool KeepsChunks(const AEffect& effect)
{
    return (effect.flags & effFlagsProgramChunks) != 0;
}

// The plug-in's chunk of its current program (program) or of every program.
VstFileBytes GetChunk(AEffect& effect, bool program)
{
    if (!KeepsChunks(effect))
        throw CHostError("the plug-in keeps no chunks");
    // The effect points data at memory of its own; the bytes are copied before anything else is
    // asked of it.
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effect, effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        throw CHostError("the plug-in has no presets to save: it gave an empty chunk");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return VstFileBytes(bytes, bytes + size);
}

// The chunk is taken by value because the dispatcher wants a writable pointer: the effect gets a
// copy, and the caller's bytes stay as they were. An answer of 0 counts as a refusal.
void SetChunk(AEffect& effect, bool program, VstFileBytes chunk)
{
    if (!KeepsChunks(effect))
        throw CHostError("the file holds a chunk, and the plug-in takes none");
    if (Dispatch(effect, effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()) == 0)
        throw CHostError("the plug-in refused the chunk");
}

// Text answers in a buffer far larger than their limit, cut there.
std::string ProgramName(AEffect& effect)
{
    char name[256] = {};
    Dispatch(effect, effGetProgramName, 0, 0, name);
    name[sizeof name - 1] = 0;
    return name;
}

// The count means parameters in a program's header and programs in a bank's, so the caller passes
// the one that fits its magic.
CVstFileHeader HeaderOf(AEffect& effect, VstInt32 magic, VstInt32 count)
{
    CVstFileHeader header;
    header.magic = magic;
    header.pluginId = effect.uniqueID;
    header.pluginVersion = effect.version;
    header.count = count;
    return header;
}

// The current program's name and values.
CVstProgramFile ValuesOfCurrentProgram(AEffect& effect)
{
    // Reads whichever program is selected; BankFile must select program i before each call.
    CVstProgramFile program;
    program.header = HeaderOf(effect, kVstProgramValuesMagic, effect.numParams);
    program.name = ProgramName(effect);
    for (VstInt32 i = 0; i < effect.numParams; ++i)
        program.values.push_back(effect.getParameter(&effect, i));
    return program;
}

void RequireParameterCount(const AEffect& effect, const CVstProgramFile& program)
{
    if (program.header.count != effect.numParams)
        throw CHostError("the file has " + std::to_string(program.header.count) + " parameters, the plug-in "
                         + std::to_string(effect.numParams));
}

// Writes into the selected program. The counts must be equal, so every index in the loop is one
// the effect has.
void SetValues(AEffect& effect, const CVstProgramFile& program)
{
    RequireParameterCount(effect, program);
    // A copy, since the dispatcher takes a non-const pointer.
    std::string name = program.name;
    Dispatch(effect, effSetProgramName, 0, 0, name.data());
    for (VstInt32 i = 0; i < program.header.count; ++i)
        effect.setParameter(&effect, i, program.values[static_cast<std::size_t>(i)]);
}

void RequireId(const AEffect& effect, const CVstFileHeader& header)
{
    if (header.pluginId != effect.uniqueID)
        throw CHostError("the file is for the plug-in " + CPluginInfo::FormatUniqueId(header.pluginId) + ", not "
                         + CPluginInfo::FormatUniqueId(effect.uniqueID));
}

VstFileBytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CHostError("cannot read " + path);
    return VstFileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const VstFileBytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that a failure to flush the last bytes is noticed too.
    out.close();
    if (!out)
        throw CHostError("the file could not be written");
}

VstFileBytes ProgramFile(AEffect& effect)
{
    if (!KeepsChunks(effect))
        return WriteVstProgramFile(ValuesOfCurrentProgram(effect));
    // The name is stored beside the chunk, and the header still carries the parameter count
    // although no values follow.
    CVstProgramFile program;
    program.header = HeaderOf(effect, kVstProgramChunkMagic, effect.numParams);
    program.name = ProgramName(effect);
    program.chunk = GetChunk(effect, true);
    return WriteVstProgramFile(program);
}

VstFileBytes BankFile(AEffect& effect)
{
    CVstBankFile bank;
    if (KeepsChunks(effect)) {
        bank.header = HeaderOf(effect, kVstBankChunkMagic, effect.numPrograms);
        bank.chunk = GetChunk(effect, false);
        return WriteVstBankFile(bank);
    }
    bank.header = HeaderOf(effect, kVstBankValuesMagic, effect.numPrograms);
    // Remembered because the loop leaves the last program selected.
    const VstIntPtr current = Dispatch(effect, effGetProgram);
    for (VstInt32 i = 0; i < effect.numPrograms; ++i) {
        Dispatch(effect, effSetProgram, 0, i);
        bank.programs.push_back(ValuesOfCurrentProgram(effect));
    }
    Dispatch(effect, effSetProgram, 0, current);
    return WriteVstBankFile(bank);
}

// The id is compared before anything is set. The file's magic picks the path, so an effect that
// keeps chunks still takes a file of values if the parameter counts agree, while a chunk for an
// effect without chunks is refused in SetChunk.
void LoadProgramFile(AEffect& effect, const VstFileBytes& bytes)
{
    const CVstProgramFile program = ReadVstProgramFile(bytes.data(), bytes.size());
    RequireId(effect, program.header);
    if (program.header.magic == kVstProgramChunkMagic)
        SetChunk(effect, true, program.chunk);
    else
        SetValues(effect, program);
}

void LoadBankFile(AEffect& effect, const VstFileBytes& bytes)
{
    const CVstBankFile bank = ReadVstBankFile(bytes.data(), bytes.size());
    RequireId(effect, bank.header);
    if (bank.header.magic == kVstBankChunkMagic) {
        SetChunk(effect, false, bank.chunk);
        return;
    }
    // A smaller bank is accepted: 16 programs loaded into an effect with 64 set programs 0 to 15
    // and leave the others alone.
    if (bank.header.count > effect.numPrograms)
        throw CHostError("the file has " + std::to_string(bank.header.count) + " programs, the plug-in "
                         + std::to_string(effect.numPrograms));
    // Checked whole before the first value is set: a refused file leaves
    // every program as it was.
    for (const CVstProgramFile& program : bank.programs)
        RequireParameterCount(effect, program);
    // With 16 programs the range is 0 to 15. The lower bound of 1 lets a bank without programs
    // pass when its current program is 0.
    if (bank.currentProgram < 0 || bank.currentProgram >= std::max<VstInt32>(bank.header.count, 1))
        throw CHostError("the file's current program " + std::to_string(bank.currentProgram) + " is none of its "
                         + std::to_string(bank.header.count) + " programs");
    for (std::size_t i = 0; i < bank.programs.size(); ++i) {
        Dispatch(effect, effSetProgram, 0, static_cast<VstIntPtr>(i));
        SetValues(effect, bank.programs[i]);
    }
    // Comes last, because the loop ends on the bank's final program.
    Dispatch(effect, effSetProgram, 0, bank.currentProgram);
}

} // namespace

PresetFileKind CPresetFiles::KindOf(const std::string& path)
{
    // The path must be longer than the ending, so ".fxp" alone is refused and "a.fxp" is taken.
    // The comparison is case-sensitive: "a.FXP" matches nothing.
    for (const Ending& ending : kEndings)
        if (path.size() > std::char_traits<char>::length(ending.text) && path.ends_with(ending.text))
            return ending.kind;
    throw CUsageError("\"" + path + "\" is no preset file: its name must end in .fxp, .fxb or .chunk");
}

void CPresetFiles::Save(AEffect& effect, const std::string& path)
{
    // Stays outside the try block, so its errors keep their own wording.
    CheckOutputFile(path);
    try {
        switch (KindOf(path)) {
        case PresetFileKind::Program: WriteFile(path, ProgramFile(effect)); break;
        case PresetFileKind::Bank: WriteFile(path, BankFile(effect)); break;
        case PresetFileKind::Chunk: WriteFile(path, GetChunk(effect, false)); break;
        }
    } catch (const CHostError& error) {
        throw CHostError("cannot write " + path + ": " + error.what());
    }
}

void CPresetFiles::Load(AEffect& effect, const std::string& path)
{
    // Read outside the try block because ReadFile's error already names the path.
    const VstFileBytes bytes = ReadFile(path);
    try {
        switch (KindOf(path)) {
        case PresetFileKind::Program: LoadProgramFile(effect, bytes); break;
        case PresetFileKind::Bank: LoadBankFile(effect, bytes); break;
        // Raw chunk bytes have no header and so no id to compare; accepting or refusing them is
        // left to the effect.
        case PresetFileKind::Chunk: SetChunk(effect, false, bytes); break;
        }
    } catch (const CVstFileError& error) {
        throw CHostError(path + ": " + error.what());
    } catch (const CHostError& error) {
        throw CHostError(path + ": " + error.what());
    }
}

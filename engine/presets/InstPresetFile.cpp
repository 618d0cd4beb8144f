/*
 * Loads and saves the preset components' programs as files made of a fixed-size header and a
 * chunk. Loading gathers its inputs into a request, checks the header against it and only then
 * lets ReadChunk at the components. Saving builds the chunk in memory first, because the header
 * that precedes it carries its length. ReadFile and WriteFile turn standard exceptions into a
 * false result, which the trigger handlers report on the failed output.
 */
#include "engine/presets/InstPresetFile.h"

#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/presets/InstPresetBase.h"
#include "engine/presets/PresetChunk.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/File.h"
#include "platform/vst/VstPresetFile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kPluginIdLength = 4;

CString ReadString(CInst& component, int index, int id)
{
    CConnectorIn* input = component.GetInput(index);
    return input ? input->GetString(id) : CString();
}

bool ReadBoolean(CInst& component, int index, int id)
{
    CConnectorIn* input = component.GetInput(index);
    return input && input->GetBoolean(id);
}

// The id input padded with spaces to four characters, cut to its first four.
CString PluginIdOf(CInst& component, int index, int id)
{
    // An id of "ab" gains two spaces and "abcdef" becomes "abcd", so the result has exactly four
    // characters.
    CString text = ReadString(component, index, id);
    while (text.GetLength() < kPluginIdLength)
        text += ' ';
    return text.Left(kPluginIdLength);
}

// Indexes the text without a length check, so it must be given at least four characters, as
// PluginIdOf's result has.
VstInt32 FourCharacterId(const CString& text)
{
    return VstFourCC(text[0], text[1], text[2], text[3]);
}

} // namespace

// ---- Load -------------------------------------------------------------------------------

struct CInstPresetLoad::CRequest {
    CString path;
    bool single = false;
    CString pluginId;
    CChunkVersionRange versions;
};

CString CInstPresetLoad::GetName()
{
    return "Preset Load";
}

CString CInstPresetLoad::GetDescription()
{
    return "Loads the preset components' programs from a program or bank file";
}

int CInstPresetLoad::R2L_GetInt(int /*id*/, short index)
{
    enum { outVersion = 4 };
    // Set by a successful read alone: after a refused file the output still gives the version of
    // the last file loaded, or 0 before the first.
    return index == outVersion ? m_loadedVersion : 0;
}

void CInstPresetLoad::L2R_TriggerId(int id, short index)
{
    enum { inPath, inOptions, inSingle, inPluginId, inLowest, inHighest, inLoad };
    enum { outNames = 1, outLoaded, outFailed, outVersion };
    if (index != inLoad)
        return;
    CRequest request;
    request.path = ReadString(*this, inPath, id);
    request.single = ReadBoolean(*this, inSingle, id);
    request.pluginId = PluginIdOf(*this, inPluginId, id);
    request.versions = ReadChunkVersionRange(*this, inLowest, inHighest, id);
    bool loaded = false;
    // The first callable does the read and returns a program index, the second reports the
    // outcome. They share loaded by reference, so the report depends on the read having run before
    // it.
    RunPresetRead(
        inOptions, id,
        [&] {
            // Emptied before the read, so that a refused file leaves no names of an earlier one on
            // the output.
            m_text.Empty();
            CStringVector names;
            int target = -1;
            loaded = ReadFile(request, names, target);
            if (loaded)
                JoinStrings(names, m_text, "\r\n", false);
            // Only a bank that was read brings its own program index. For a single program or a
            // refused file the index is the current program of the first collected component, or 0
            // when there are no components.
            if (request.single || target < 0) {
                const PresetComponents components = CollectPresetComponents();
                target = components.empty() ? 0 : components.front()->GetCurrentProgram();
            }
            return target;
        },
        [&] {
            // The names go out under an id of their own; the version and the loaded trigger share
            // a second one. The version comes before the loaded trigger, so that whatever acts on
            // the latter finds the version already announced.
            TriggerOutput(outNames, NewTriggerId());
            const int done = NewTriggerId();
            if (loaded) {
                TriggerOutput(outVersion, done);
                TriggerOutput(outLoaded, done);
            } else {
                TriggerOutput(outFailed, done);
            }
        });
}

// Runs its checks from the outside in: header size, header fields, the chunk's own version, then
// the chunk itself. Neither target nor m_loadedVersion is written until all of them have passed.
bool CInstPresetLoad::ReadFile(const CRequest& request, CStringVector& names, int& target)
{
    CFile file;
    if (!file.Open(request.path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        CArchive ar(&file, CArchive::load);
        // The request, not the file, decides which header is expected. A bank file opened as a
        // single program is therefore refused, by its magic or for being too short.
        const std::size_t size = request.single ? kVstProgramChunkHeaderSize : kVstBankChunkHeaderSize;
        std::vector<std::uint8_t> header(size);
        if (ar.Read(header.data(), static_cast<UINT>(size)) != size)
            return false;
        const CVstFileHeader fields = DecodeVstChunkHeader(header.data());
        // All of these tests come before ReadChunk, so a file of another kind, plug-in or version
        // is turned away before a component is handed any data.
        if (fields.magic != (request.single ? kVstProgramChunkMagic : kVstBankChunkMagic) || fields.formatVersion != 1
            || fields.pluginId != FourCharacterId(request.pluginId) || !request.versions.Contains(fields.pluginVersion))
            return false;
        int version = fields.pluginVersion;
        int chunkVersion = 0;
        // A version inside the chunk takes the place of the header's: with 3 in the header and 5
        // in the chunk, both must be in range and 5 is reported.
        if (ReadChunkVersionHeader(ar, chunkVersion)) {
            if (!request.versions.Contains(chunkVersion))
                return false;
            version = chunkVersion;
        }
        // A negative result means the chunk was refused; otherwise it is the program index passed
        // back as target.
        const int current = ReadChunk(ar, names, request.single);
        if (current < 0)
            return false;
        target = current;
        m_loadedVersion = version;
        return true;
    } catch (const std::exception&) {
        return false; // a short or damaged file
    }
}

// ---- Save -------------------------------------------------------------------------------

CString CInstPresetSave::GetName()
{
    return "Preset Save";
}

CString CInstPresetSave::GetDescription()
{
    return "Saves the preset components' programs as a program or bank file";
}

void CInstPresetSave::L2R_TriggerId(int id, short index)
{
    enum { inPath, inNames, inSingle, inPluginId, inVersion, inSave };
    enum { outSaved = 1, outFailed };
    if (index != inSave)
        return;
    const CString path = ReadString(*this, inPath, id);
    CStringVector names = ReadNamesInput(inNames, id);
    const bool single = ReadBoolean(*this, inSingle, id);
    const CString pluginId = PluginIdOf(*this, inPluginId, id);
    CConnectorIn* versionInput = GetInput(inVersion);
    // A missing input or a negative number is saved as version 0.
    const int version = std::max(versionInput ? versionInput->GetInt(id) : 0, 0);
    // Opening with modeCreate makes a file but not the folders above it, so these have to exist
    // first. If they cannot be made, the open in WriteFile fails and the failed output fires.
    CreateFolderPath(GetPathFolder(path));
    const bool saved = WriteFile(path, names, single, pluginId, version);
    TriggerOutput(saved ? outSaved : outFailed, NewTriggerId());
}

bool CInstPresetSave::WriteFile(const CString& path, CStringVector& names, bool single, const CString& pluginId,
                                int version)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        CMemFile memory;
        CArchive chunkArchive(&memory, CArchive::store);
        WriteChunkVersionHeader(chunkArchive, version);
        const int programs = WriteChunk(chunkArchive, names, single, false);
        // Closing flushes the archive's buffer into memory. The length and the bytes taken below
        // would be incomplete without it.
        chunkArchive.Close();
        const auto length = static_cast<std::uint32_t>(memory.GetLength());
        // Detach hands the buffer over to this function, and the unique_ptr releases it with
        // std::free on every way out, exceptions included. The length is taken beforehand because
        // the memory file no longer holds the data afterwards.
        const std::unique_ptr<BYTE, decltype(&std::free)> chunk(memory.Detach(), &std::free);

        CVstFileHeader fields;
        fields.magic = single ? kVstProgramChunkMagic : kVstBankChunkMagic;
        fields.pluginId = FourCharacterId(pluginId);
        fields.pluginVersion = version;
        // A bank records the number of programs that WriteChunk reports, which is why the chunk is
        // written before the header is filled in.
        fields.count = single ? 1 : programs;
        CArchive ar(&file, CArchive::store);
        if (single) {
            const auto header = EncodeVstProgramChunkHeader(fields, names.front().GetString(), length);
            ar.Write(header.data(), static_cast<UINT>(header.size()));
        } else {
            const auto header = EncodeVstBankChunkHeader(fields, length);
            ar.Write(header.data(), static_cast<UINT>(header.size()));
        }
        ar.Write(chunk.get(), length);
        // The archive is closed before the file, since its last buffered bytes still have to reach
        // it. Both closes stand inside the try block, so that a write error at this late point
        // also counts as a failed save.
        ar.Close();
        file.Close();
        return true;
    } catch (const std::exception&) {
        // Abort closes the file without throwing, which Close might do again after a failed write.
        file.Abort();
        return false;
    }
}

REGISTER_COMPONENT_CLASS(CInstPresetLoad, CreateComponentOf<CInstPresetLoad>);
REGISTER_COMPONENT_CLASS(CInstPresetSave, CreateComponentOf<CInstPresetSave>);

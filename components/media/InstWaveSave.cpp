/*
 * On a trigger at input 1, writes the memory block from input 0 to a WAV file. Write pulls the
 * inputs, settles the folder and file name, and hands the samples to a CWaveFileWriter. Its result
 * picks the output that L2R_TriggerId fires, which happens after the writer is closed.
 */
#include "components/media/InstWaveSave.h"

#include "components/media/MediaFilePaths.h"
#include "components/data/memory/MemPins.h"
#include "components/media/WaveFileWriter.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "model/ComponentFactory.h"

#include <filesystem>

namespace {

struct FormatName {
    const char* name;
    int code;
};
constexpr FormatName kFormatNames[] = {
    {"float32", CWaveFileWriter::kFloat32},
    {"int24", CWaveFileWriter::kSigned24},
    {"int32", CWaveFileWriter::kSigned32},
    {"int8", CWaveFileWriter::kUnsigned8},
};

} // namespace

int CInstWaveSave::FormatCodeOf(const CString& name)
{
    for (const FormatName& row : kFormatNames)
        if (name == row.name)
            return row.code;
    return CWaveFileWriter::kSigned16;
}

void CInstWaveSave::L2R_TriggerId(int, short index)
{
    if (index != 1)
        return;
    const bool written = Write();
    Fire(*this, written ? 0 : 1, NewTriggerId());
}

bool CInstWaveSave::Write()
{
    const CMemBlock* block = PullMem(*this, 0, NewTriggerId());
    if (!block)
        return false;
    const CString path = ResolveMediaPath(*this, PullString(*this, 2, NewTriggerId()));
    const CString folder = GetPathFolder(path);
    // Success is judged by the is_directory test below, which accepts a folder that was there
    // before as well as a new one. A bare file name has no folder to test.
    CreateFolderPath(folder);
    std::error_code error;
    if (!folder.IsEmpty() && !std::filesystem::is_directory(folder.GetString(), error)) {
        ReportMediaError("Wave Save", "cannot create the folder \"" + folder + "\"");
        return false;
    }
    CString name = GetPathFileName(path);
    // "take.mp3" is written as "take.wav". A name that is left empty fails without a message.
    CutFileExtension(name);
    if (name.IsEmpty())
        return false;
    const CString file = (folder.IsEmpty() ? CString() : folder + "/") + name + ".wav";
    const int rate = PullInt(*this, 3, NewTriggerId());
    const int code = FormatCodeOf(PullString(*this, 4, NewTriggerId()));
    CWaveFileWriter writer;
    // WriteFloats runs only after a successful Open. It takes a count of floats, not bytes: a
    // block of 4096 bytes gives 1024.
    const bool ok = writer.Open(file, code, rate, block->GetChannels())
                    && writer.WriteFloats(block->GetFloats(), static_cast<unsigned>(block->GetSize()) / 4u);
    writer.Close();
    if (!ok)
        ReportMediaError("Wave Save", "cannot write \"" + file + "\"");
    return ok;
}

REGISTER_COMPONENT_CLASS(CInstWaveSave, CreateComponentOf<CInstWaveSave>);

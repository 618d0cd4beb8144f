/*
 * Opens an audio file through whichever reader accepts it and copies a whole open reader into one
 * buffer. Failures travel as text: a reader keeps its reason in GetError, and the two free
 * functions hand it to the caller.
 */
#include "components/media/AudioFileReader.h"

#include "components/media/MP3FileReader.h"
#include "components/media/WaveFileReader.h"

#include <climits>

namespace AudioFile {

bool CAbstractAudioFileReader::OpenFile(CFile& file, const CString& path)
{
    CFileException why;
    // The exception object takes the cause, so a refused FIFO or device gets its own reason.
    if (file.Open(path.GetString(),
                  CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::regularFileOnly, &why))
        return true;
    return Fail(why.m_cause == CFileException::notRegularFile ? "not a regular file" : "cannot open the file");
}

} // namespace AudioFile

std::unique_ptr<AudioFile::CAbstractAudioFileReader> CreateAudioFileReader(const CString& path, CString* error)
{
    auto wave = std::make_unique<AudioFile::CWaveFileReader>();
    if (wave->Open(path))
        return wave;
    // The MP3 reader gets the path as it came, untrimmed.
    auto mp3 = std::make_unique<AudioFile::CMP3FileReader>();
    if (mp3->Open(path))
        return mp3;
    if (error)
        *error = "as WAV: " + wave->GetError() + "; as MP3: " + mp3->GetError();
    return nullptr;
}

bool ReadWholeAudioFile(AudioFile::CAbstractAudioFileReader& reader, AudioFileContents& contents, CString& error)
{
    contents.sampleRate = reader.GetSampleRate();
    contents.channels = reader.GetChannels();
    contents.samples = reader.ReadAll(contents.buffer, UINT_MAX);
    error = reader.GetError();
    reader.Close();
    // The buffer decides, not the count: a ReadAll that cannot deliver leaves it empty.
    return contents.buffer != nullptr;
}

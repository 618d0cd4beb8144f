#pragma once

// Audio files read as interleaved 32-bit float samples, nominally -1 to 1.
// Counts passed to and returned by a reader are samples (one value of one
// channel), never frames or bytes. The wave components create a reader with
// CreateAudioFileReader, take its rate and channels, read everything with
// ReadAll and delete it, all within one trigger on one thread; no reader
// locks anything.
//
// A reader that fails to open, or a ReadAll that yields nothing, says why in
// GetError, so that the component can report it.

#include "model/MemBlock.h"
#include "platform/CString.h"
#include "platform/File.h"

#include <memory>

namespace AudioFile {

class CAbstractAudioFileReader {
public:
    virtual ~CAbstractAudioFileReader() = default;
    virtual bool Open(const CString& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Up to count samples into out; the number delivered.
    virtual unsigned Read(float* out, unsigned count) = 0;
    // The rest of the file, at most maxCount samples, into a new buffer
    // (16-byte aligned, padded to 16 bytes, zero beyond the samples); the
    // number of samples. A reader that cannot deliver them all leaves out
    // empty and returns 0.
    virtual unsigned ReadAll(MemBuffer& out, unsigned maxCount) = 0;
    virtual int GetChannels() const { return 2; }
    virtual int GetSampleRate() const { return 44100; }
    // Why the last open or read failed; empty after a success.
    const CString& GetError() const { return m_error; }

protected:
    bool Fail(const CString& error)
    {
        m_error = error;
        return false;
    }
    void ClearError() { m_error.Empty(); }
    // Opens the file for reading when it is a regular file: a FIFO or a
    // device (/dev/zero) may never end, so it is refused with a reason.
    bool OpenFile(CFile& file, const CString& path);

private:
    CString m_error;
};

} // namespace AudioFile

// What a whole file holds, as the wave components take it.
struct AudioFileContents {
    int sampleRate = 0;
    int channels = 0;
    unsigned samples = 0; // frames times channels
    MemBuffer buffer;     // none when nothing could be read
};

// The rate, the channels and then every sample of the open reader, which
// is closed afterwards; false, with the reason in error, without samples.
bool ReadWholeAudioFile(AudioFile::CAbstractAudioFileReader& reader, AudioFileContents& contents, CString& error);

// A reader open on the file: the WAV reader is tried first, the MP3 reader
// second. Null when neither opens it; error (when given) then holds both
// readers' reasons.
std::unique_ptr<AudioFile::CAbstractAudioFileReader> CreateAudioFileReader(const CString& path,
                                                                           CString* error = nullptr);

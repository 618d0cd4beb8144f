#pragma once

// Audio files through libsndfile: any format it reads as input, and WAV
// files of 32-bit float samples as output. Samples move block by block
// between the file's interleaved frames and one buffer per channel.

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

class CWavFile {
public:
    // Throw CHostError with libsndfile's reason.
    static CWavFile OpenForReading(const std::string& path);
    static CWavFile CreateForWriting(const std::string& path, int channels, double sampleRate);

    CWavFile(CWavFile&& other) noexcept;
    CWavFile& operator=(CWavFile&&) = delete;
    ~CWavFile();

    int Channels() const { return m_channels; }
    double SampleRate() const { return m_sampleRate; }
    std::int64_t Frames() const { return m_frames; }

    // Fills frames samples of each buffer in channels (one per file
    // channel); past the end of the file with silence.
    void Read(float* const* channels, int frames);
    // Writes frames samples of each buffer in channels (one per file channel).
    void Write(const float* const* channels, int frames);
    // Finishes the file; throws when it cannot be completed.
    void Close();

private:
    CWavFile(SNDFILE* file, std::string path, int channels, double sampleRate, std::int64_t frames);

    SNDFILE* m_file;
    std::string m_path;
    int m_channels;
    double m_sampleRate;
    std::int64_t m_frames;
    std::vector<float> m_interleaved;
};

#pragma once

// The samples of a mono WAV file, read with libsndfile: sox passes samples
// through 32-bit integers, which changes the last bit of some floats. And
// a mono float WAV file of given samples, for qmhost to play, and the check
// that one file's samples are another's scaled.

#include "tools/qmhost/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<float> MonoSamples(const std::string& file)
{
    CWavFile wav = CWavFile::OpenForReading(file);
    EXPECT_EQ(wav.Channels(), 1);
    std::vector<float> samples(static_cast<std::size_t>(wav.Frames()));
    float* channels[] = {samples.data()};
    wav.Read(channels, static_cast<int>(samples.size()));
    return samples;
}

inline void WriteMonoSamples(const std::string& file, const std::vector<float>& samples, int rate)
{
    CWavFile wav = CWavFile::CreateForWriting(file, 1, rate);
    const float* channels[] = {samples.data()};
    wav.Write(channels, static_cast<int>(samples.size()));
    wav.Close();
}

// How many output samples are not the input sample times factor, exactly;
// the first three are reported.
inline int SamplesNotScaled(const std::vector<float>& input, const std::vector<float>& output, float factor)
{
    int wrong = 0;
    for (std::size_t i = 0; i < input.size() && i < output.size(); ++i)
        if (output[i] != input[i] * factor && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << output[i] << " for " << input[i];
    return wrong;
}

// A file that the wave components open: read whole as WAV or MP3, and
// searched for the loop of an SFZ sample. The bytes stay in memory (a
// memory file reached by its descriptor's path).

#include "components/media/AudioFileReader.h"
#include "components/media/SfzParser.h"
#include "fuzz/FuzzTargets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <string>

void FuzzWaveFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("qm-fuzz-wave", 0);
    if (fd < 0)
        return;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path.c_str())) {
        (void)reader->GetChannels();
        (void)reader->GetSampleRate();
        MemBuffer samples;
        reader->ReadAll(samples, UINT_MAX);
    }
    int start = 0, end = 0;
    sfz::CSfzParser::ReadSampleLoop(path.c_str(), start, end);
    close(fd);
}

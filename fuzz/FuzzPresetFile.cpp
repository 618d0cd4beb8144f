// A program file or a bank file (fxp or fxb), read by the file readers of
// the host tools and by the Preset Load component of the preset schematic
// (plug-in id "QmFz"), once as a program and once as a bank. The component
// reads from a file, so the bytes are written to one first, in the
// run's cache folder.

#include "engine/presets/InstPresetFile.h"
#include "fuzz/FuzzPresetSchematic.h"
#include "fuzz/FuzzTargets.h"
#include "platform/vst/VstPresetFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path FilePath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::filesystem::path folder = cache ? std::filesystem::path(cache) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    return folder / ("fuzz-preset-" + std::to_string(getpid()) + ".fxb");
}

} // namespace

void FuzzPresetFile(const std::uint8_t* data, std::size_t size)
{
    try {
        ReadVstProgramFile(data, size);
    } catch (const CVstFileError&) {
    }
    try {
        ReadVstBankFile(data, size);
    } catch (const CVstFileError&) {
    }

    const std::filesystem::path path = FilePath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CFuzzPresetSchematic schematic;
    auto* loader = schematic.Make<CInstPresetLoad>();
    for (CInst* component : {static_cast<CInst*>(schematic.gain), static_cast<CInst*>(schematic.shape),
                             static_cast<CInst*>(schematic.title)})
        schematic.Link(loader, 0, component, 0);
    schematic.Feed(loader, 0, CFuzzSource::String)->stringValue = CString(path.string());
    CFuzzSource* single = schematic.Feed(loader, 2, CFuzzSource::Boolean);
    schematic.Feed(loader, 3, CFuzzSource::String)->stringValue = "QmFz";
    CFuzzSource* load = schematic.Feed(loader, 6, CFuzzSource::Trigger);
    for (const bool program : {true, false}) {
        single->booleanValue = program;
        load->Fire(CFuzzSource::Trigger);
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

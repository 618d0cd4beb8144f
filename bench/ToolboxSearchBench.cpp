// The toolbox search over a library of 5,000 module files (headers only,
// as the library reads them at start), headless, the list panel 240 x 600
// pixels: each keystroke of "lfo mix" typed into the search box lists,
// ranks and lays out the entries that match. One keystroke should answer
// in well under 20 ms. Baseline: scoring every entry for the whole text
// without listing or laying out any.

#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxSearch.h"
#include "engine/Preferences.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GuiThread.h"
#include "platform/MemFileBytes.h"
#include "platform/NativeWindows.h"
#include "platform/WindowMessages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kModules = 5000;
const char* const kWords[] = {"lfo",      "mixer", "filter", "step", "delay",     "osc",    "gate",
                              "envelope", "poly",  "stereo", "midi", "reverb",    "chorus", "sample",
                              "bass",     "drum",  "pad",    "lead", "sequencer", "scope"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// The header of a module file as the library reads it.
std::string HeaderFile(const std::string& name)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << short{160} << CString(name.c_str()) << 2 << BYTE{7} << BYTE{7};
        ar << 2 << 2 << 6 << BYTE{1} << CString("help text of the module") << CString("") << short{0} << BYTE{1};
        ar << 5.0f << 6.0f << 1 << CString("Audio");
        ar.Close();
    }
    return MemFileBytes(file);
}

struct Library {
    Library()
    {
        StopGuiThread();
        qm::DisableNativeWindows();
        CPreferences::Get().m_toolboxScale = 0;
        folder = (std::filesystem::temp_directory_path() / ("qm-toolbox-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kModules; ++i) {
            const std::string name = std::string(kWords[i % kWordCount]) + " " + kWords[(i / kWordCount) % kWordCount]
                                     + " " + std::to_string(i);
            std::ofstream(folder + "/m" + std::to_string(i) + ".hom", std::ios::binary) << HeaderFile(name);
        }
        toolbox.AddModuleFolder(folder.c_str());
        toolbox.GetListPanel().Create(nullptr, 0, 0, 240, 600);
        toolbox.RefreshList(true);
    }
    ~Library()
    {
        toolbox.GetListPanel().DestroyWindow();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    CToolbox toolbox;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// Argument 1: the panel is shown and paints each list; 0: hidden, listing only.
void BM_ToolboxSearchKeystroke(benchmark::State& state)
{
    Library& library = TheLibrary();
    library.toolbox.GetListPanel().ShowWindow(state.range(0) ? SW_SHOW : SW_HIDE);
    const std::string typed = "lfo mix";
    std::size_t length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        library.toolbox.GetSearchBox().SetText(typed.substr(0, length).c_str());
        benchmark::DoNotOptimize(library.toolbox.GetListPanel().GetItems().size());
    }
    state.counters["entries"] = static_cast<double>(library.toolbox.GetLibrary().size());
}
BENCHMARK(BM_ToolboxSearchKeystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ToolboxSearchScoreOnly(benchmark::State& state)
{
    Library& library = TheLibrary();
    const std::vector<CString> words = SplitSearchWords("lfo mix");
    for (auto _ : state) {
        int listed = 0;
        for (const auto& item : library.toolbox.GetLibrary()) {
            int score = 0;
            listed += ScoreToolboxItem(*item, words, score) ? 1 : 0;
        }
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_ToolboxSearchScoreOnly)->Unit(benchmark::kMillisecond);

} // namespace

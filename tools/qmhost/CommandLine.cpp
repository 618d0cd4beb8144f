#include "tools/qmhost/CommandLine.h"

#include "tools/qmhost/HostError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>

namespace {

int ParseInt(const std::string& option, const std::string& text, int lowest, int highest)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
        throw CUsageError(option + " wants a whole number from " + std::to_string(lowest) + " to "
                          + std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

// A finite number above 0 and at most highest.
double ParsePositive(const std::string& option, const std::string& text, double highest)
{
    char* end = nullptr;
    double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0 || value > highest)
        throw CUsageError(option + " wants a number above 0 and at most " + std::to_string(static_cast<long>(highest))
                          + ", not \"" + text + "\"");
    return value;
}

struct Option {
    const char* name;
    void (*apply)(CHostOptions&, const std::string& name, const std::string& value);
};

// The options of "render"; each takes one value and may be given once.
constexpr Option kRenderOptions[] = {
    {"--in", [](CHostOptions& o, const std::string&, const std::string& v) { o.inPath = v; }},
    {"--midi", [](CHostOptions& o, const std::string&, const std::string& v) { o.midiPath = v; }},
    {"--out", [](CHostOptions& o, const std::string&, const std::string& v) { o.outPath = v; }},
    {"--block",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.blockSize = ParseInt(n, v, 1, 65536); }},
    {"--rate",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.sampleRate = ParsePositive(n, v, 768000.0); }},
    {"--tempo",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.tempo = ParsePositive(n, v, 999.0); }},
    {"--transport",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         if (v != "playing" && v != "stopped")
             throw CUsageError(n + " wants \"playing\" or \"stopped\", not \"" + v + "\"");
         o.playing = v == "playing";
     }},
    {"--seconds",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.seconds = ParsePositive(n, v, 86400.0); }},
};

std::pair<int, int> ParsePoint(const std::string& option, const std::string& text)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        throw CUsageError(option + " wants X,Y, not \"" + text + "\"");
    return {ParseInt(option, text.substr(0, comma), 0, 32767), ParseInt(option, text.substr(comma + 1), 0, 32767)};
}

// The options of "edit".
constexpr Option kEditOptions[] = {
    {"--seconds",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.seconds = ParsePositive(n, v, 86400.0); }},
    {"--screenshot", [](CHostOptions& o, const std::string&, const std::string& v) { o.screenshotPath = v; }},
    {"--click", [](CHostOptions& o, const std::string& n, const std::string& v) { o.click = ParsePoint(n, v); }},
    {"--cycles",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.cycles = ParseInt(n, v, 1, 100000); }},
};

template <std::size_t N>
const Option* FindOption(const Option (&options)[N], const std::string& name)
{
    for (const Option& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

const char* CCommandLine::Usage()
{
    return "usage: qmhost info PLUGIN\n"
           "       qmhost render PLUGIN --out OUT.wav [--in IN.wav] [--midi FILE.mid]\n"
           "                     [--block N] [--rate R] [--tempo T]\n"
           "                     [--transport playing|stopped] [--seconds S]\n"
           "       qmhost edit PLUGIN [--seconds S] [--screenshot OUT.png] [--click X,Y]\n"
           "                   [--cycles N]\n"
           "\n"
           "info    prints the plug-in's name, vendor, unique id, category, pins,\n"
           "        programs and parameters\n"
           "render  runs the plug-in over S seconds (default: the length of --in) in\n"
           "        blocks of N samples (default 512) at R Hz (default: the rate of\n"
           "        --in, else 44100) and writes its outputs to OUT.wav (32-bit float).\n"
           "        Input channels beyond those of IN.wav are silent. MIDI events reach\n"
           "        the plug-in at their times in the file. The host reports tempo T\n"
           "        (default 120) in 4/4 and a playing (default) or stopped transport.\n"
           "edit    opens a window on the X11 display ($DISPLAY), opens the plug-in's\n"
           "        editor in it and runs it for S seconds (default 1) or until the\n"
           "        window is closed, N times (default 1); --click presses and releases\n"
           "        the left button at X,Y of the editor halfway through, --screenshot\n"
           "        saves the window as a PNG at the end of the last run. Each run\n"
           "        prints the child windows and X resources left after the close.\n";
}

CHostOptions CCommandLine::Parse(const std::vector<std::string>& args)
{
    CHostOptions options;
    if (args.empty())
        throw CUsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        options.command = CHostOptions::Command::Help;
        return options;
    }
    if (command == "info")
        options.command = CHostOptions::Command::Info;
    else if (command == "render")
        options.command = CHostOptions::Command::Render;
    else if (command == "edit")
        options.command = CHostOptions::Command::Edit;
    else
        throw CUsageError("unknown command \"" + command + "\"");

    if (args.size() < 2 || args[1].empty() || args[1].starts_with("--"))
        throw CUsageError(command + " needs the plug-in's file");
    options.plugin = args[1];

    if (options.command == CHostOptions::Command::Info) {
        if (args.size() > 2)
            throw CUsageError("info takes no further arguments, got \"" + args[2] + "\"");
        return options;
    }

    std::set<std::string> given;
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string& name = args[i];
        const Option* option = options.command == CHostOptions::Command::Edit ? FindOption(kEditOptions, name)
                                                                              : FindOption(kRenderOptions, name);
        if (option == nullptr)
            throw CUsageError("unknown option \"" + name + "\"");
        if (!given.insert(name).second)
            throw CUsageError(name + " is given twice");
        if (i + 1 >= args.size())
            throw CUsageError(name + " needs a value");
        option->apply(options, name, args[i + 1]);
    }
    if (options.command == CHostOptions::Command::Edit)
        return options;
    if (options.outPath.empty())
        throw CUsageError("render needs --out");
    if (!options.seconds && options.inPath.empty())
        throw CUsageError("render needs --seconds when there is no --in");
    return options;
}

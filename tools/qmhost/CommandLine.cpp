/*
 * Turns the arguments of qmhost into one CHostOptions, or throws a CUsageError that says what is
 * wrong with them. Parse settles the command and the plug-in's path first, because the command
 * decides which option tables FindOption searches, then walks the rest as pairs of name and value.
 * A table row carries the function that parses its value through the helpers below and stores it
 * in the options, so adding an option means adding a row. Checks that depend on several options,
 * such as render needing a length, wait until the pairs have been read.
 */
#include "tools/qmhost/CommandLine.h"

#include "tools/qmhost/HostError.h"
#include "tools/qmhost/PresetFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>
#include <tuple>

namespace {

// Both bounds are inclusive. The whole text has to be the number: from_chars stops at the first
// character it can't use, so "12x" leaves end short of the text's end and is refused, as are "", "
// 12" and "+12".
int ParseInt(const std::string& option, const std::string& text, int lowest, int highest)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too big for int sets error instead of wrapping round, so the range test never sees
    // a false value.
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
        throw CUsageError(option + " wants a whole number from " + std::to_string(lowest) + " to "
                          + std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

// A finite number above 0 and at most highest.
double ParsePositive(const std::string& option, const std::string& text, double highest)
{
    // end is set only when strtod runs; the empty text is tested first below, so the null pointer
    // is never compared.
    char* end = nullptr;
    double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan". The isfinite test is what refuses "nan", since a NaN
    // compares false with both bounds; an overflow such as "1e999" comes back infinite and is
    // refused the same way.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0 || value > highest)
        throw CUsageError(option + " wants a number above 0 and at most " + std::to_string(static_cast<long>(highest))
                          + ", not \"" + text + "\"");
    // highest is printed as a whole number in the message above, so a limit with a fraction would
    // be shown cut off.
    return value;
}

// Samples are 64-bit, so unlike ParseInt there is no upper bound beyond the type's own: at 44100
// Hz an int would run out after about 13.5 hours.
std::int64_t ParseSample(const std::string& option, const std::string& text)
{
    long long sample = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), sample);
    if (error != std::errc{} || end != text.data() + text.size() || sample < 0)
        throw CUsageError(option + " wants a sample number from 0, not \"" + text + "\"");
    return sample;
}

// "N/D": a numerator from 1 to 64 and a denominator of 1, 2, 4 ... 64.
std::pair<int, int> ParseSignature(const std::string& option, const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        throw CUsageError(option + " wants N/D, not \"" + text + "\"");
    // Only the first slash splits, so "3/4/4" hands "4/4" to the denominator's ParseInt, which
    // refuses it.
    const int numerator = ParseInt(option, text.substr(0, slash), 1, 64);
    const int denominator = ParseInt(option, text.substr(slash + 1), 1, 64);
    // A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, while
    // 6 & 5 is 4 and is refused. Zero would pass this test too; the lower bound of 1 above keeps
    // it out.
    if ((denominator & (denominator - 1)) != 0)
        throw CUsageError(option + " wants a power of two as the denominator, not \"" + text.substr(slash + 1) + "\"");
    return {numerator, denominator};
}

// "SAMPLE=POSITION", both sample numbers.
CTransportChange ParseLocation(const std::string& option, const std::string& text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        throw CUsageError(option + " wants SAMPLE=POSITION, not \"" + text + "\"");
    CTransportChange change;
    change.kind = CTransportChange::Kind::Locate;
    change.sample = ParseSample(option, text.substr(0, equals));
    // The position is parsed as a whole sample number and only then widened to double, which holds
    // whole numbers exactly up to 2^53. "44100=0" thus means that at sample 44100 the song jumps
    // back to its start.
    change.position = static_cast<double>(ParseSample(option, text.substr(equals + 1)));
    return change;
}

// For the changes that carry no position, Play and Stop; position keeps the value CTransportChange
// gives it.
CTransportChange TransportAt(CTransportChange::Kind kind, const std::string& option, const std::string& text)
{
    CTransportChange change;
    change.kind = kind;
    change.sample = ParseSample(option, text);
    return change;
}

// One row of an option table. apply is a plain function pointer, which lambdas without captures
// convert to, so the tables can be constexpr. It gets the option's name as well, so that the
// shared parsers can put it in their messages. repeatable rows append to a list; the others
// overwrite a single field, which is why Parse refuses them a second time.
struct Option {
    const char* name;
    void (*apply)(CHostOptions&, const std::string& name, const std::string& value);
    bool repeatable = false;
};

// "INDEX=VALUE" or "INDEX=VALUE@SAMPLE".
CParameterSet ParseParameterSet(const std::string& option, const std::string& text)
{
    const auto equals = text.find('=');
    const auto at = text.find('@');
    // An @ ahead of the equals sign would make the length computed for the value below wrong, so
    // "3@10=0.5" is refused here.
    if (equals == std::string::npos || (at != std::string::npos && at < equals))
        throw CUsageError(option + " wants INDEX=VALUE or INDEX=VALUE@SAMPLE, not \"" + text + "\"");
    CParameterSet set;
    // The upper limit, 1048576, only bounds the text; how many parameters the plug-in has isn't
    // known while parsing.
    set.index = ParseInt(option, text.substr(0, equals), 0, 1 << 20);
    // For "3=0.5@4410" equals is 1 and at is 5, so the value is the 3 characters from 2, "0.5".
    // Without an @ it runs to the end of the text.
    const std::string value = text.substr(equals + 1, at == std::string::npos ? std::string::npos : at - equals - 1);
    char* end = nullptr;
    // The value only has to be finite: it isn't held to 0 to 1, so -0.5 or 2 gets through to the
    // set as given.
    set.value = value.empty() ? 0.0f : std::strtof(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(set.value))
        throw CUsageError(option + " wants a number as the value, not \"" + value + "\"");
    if (at != std::string::npos) {
        const std::string sample = text.substr(at + 1);
        long long position = -1;
        auto [last, error] = std::from_chars(sample.data(), sample.data() + sample.size(), position);
        if (error != std::errc{} || last != sample.data() + sample.size() || position < 0)
            throw CUsageError(option + " wants a sample number from 0 after @, not \"" + sample + "\"");
        set.sample = position;
    }
    return set;
}

// The preset options of "info" and "render".
constexpr Option kPresetOptions[] = {
    {"--load",
     [](CHostOptions& o, const std::string&, const std::string& v) {
         // The kind itself is dropped. The call comes before the path is stored, so that a path
         // KindOf throws on stops the run while parsing.
         CPresetFiles::KindOf(v);
         o.loadPath = v;
     }},
    {"--program",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.program = ParseInt(n, v, 0, 1 << 20); }},
    {"--set",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.sets.push_back(ParseParameterSet(n, v)); },
     true},
    {"--save",
     [](CHostOptions& o, const std::string&, const std::string& v) {
         // Called here as for --load, so that a refusal comes before the work whose result would
         // be saved, not after it.
         CPresetFiles::KindOf(v);
         o.savePath = v;
     }},
};

// The options of "render"; each takes one value and may be given once.
constexpr Option kRenderOptions[] = {
    {"--in", [](CHostOptions& o, const std::string&, const std::string& v) { o.inPath = v; }},
    {"--midi", [](CHostOptions& o, const std::string&, const std::string& v) { o.midiPath = v; }},
    {"--midi-out", [](CHostOptions& o, const std::string&, const std::string& v) { o.midiOutPath = v; }},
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
         // The check above leaves just two possible words, so one comparison decides.
         o.playing = v == "playing";
     }},
    {"--signature",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         // Both fields are assigned from one returned pair, so a signature that is refused leaves
         // neither changed.
         std::tie(o.timeSigNumerator, o.timeSigDenominator) = ParseSignature(n, v);
     }},
    {"--start",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.startPosition = ParseSample(n, v); }},
    {"--locate",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         o.transportChanges.push_back(ParseLocation(n, v));
     },
     true},
    {"--play-at",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         o.transportChanges.push_back(TransportAt(CTransportChange::Kind::Play, n, v));
     },
     true},
    {"--stop-at",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         o.transportChanges.push_back(TransportAt(CTransportChange::Kind::Stop, n, v));
     },
     true},
    {"--seconds",
     [](CHostOptions& o, const std::string& n, const std::string& v) { o.seconds = ParsePositive(n, v, 86400.0); }},
    {"--pace",
     [](CHostOptions& o, const std::string& n, const std::string& v) {
         if (v != "offline" && v != "realtime")
             throw CUsageError(n + " wants \"offline\" or \"realtime\", not \"" + v + "\"");
         o.realtime = v == "realtime";
     }},
};

// "X,Y", each from 0 to 32767. The numbers take no spaces, so "10, 20" is refused.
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
    {"--in", [](CHostOptions& o, const std::string&, const std::string& v) { o.inPath = v; }},
    {"--out", [](CHostOptions& o, const std::string&, const std::string& v) { o.outPath = v; }},
    {"--record", [](CHostOptions& o, const std::string&, const std::string& v) { o.recordPath = v; }},
    {"--until", [](CHostOptions& o, const std::string&, const std::string& v) { o.untilPath = v; }},
};

// Searches one table by exact name; the array reference lets N follow the table's size. The
// pointer returned is into a table that lasts for the whole program; null means no such name.
template <std::size_t N>
const Option* FindOption(const Option (&options)[N], const std::string& name)
{
    for (const Option& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Says which options a command knows: info the preset ones, edit and render those plus their own.
// --seconds, --in and --out stand in two tables, and since edit never gets to render's table, each
// command uses its own row.
const Option* FindOption(CHostOptions::Command command, const std::string& name)
{
    if (command == CHostOptions::Command::Edit)
        if (const Option* edit = FindOption(kEditOptions, name))
            return edit;
    if (const Option* preset = FindOption(kPresetOptions, name))
        return preset;
    return command == CHostOptions::Command::Render ? FindOption(kRenderOptions, name) : nullptr;
}

} // namespace

// Nothing ties this text to the tables or to the limits in their rows, so a change there has to be
// made here by hand.
const char* CCommandLine::Usage()
{
    return "usage: qmhost info PLUGIN [PRESETS]\n"
           "       qmhost render PLUGIN --out OUT.wav [--in IN.wav] [--midi FILE.mid]\n"
           "                     [--midi-out SENT.txt]\n"
           "                     [--block N] [--rate R] [--tempo T]\n"
           "                     [--transport playing|stopped] [--signature N/D]\n"
           "                     [--start SAMPLE] [--locate SAMPLE=POSITION]...\n"
           "                     [--play-at SAMPLE]... [--stop-at SAMPLE]... [--seconds S]\n"
           "                     [--pace offline|realtime]\n"
           "                     [PRESETS]\n"
           "       qmhost edit PLUGIN [--seconds S] [--screenshot OUT.png] [--click X,Y]\n"
           "                   [--cycles N] [--in IN.wav --out OUT.wav] [--record LIVE.wav]\n"
           "                   [--until FILE] [PRESETS]\n"
           "PRESETS: [--load FILE] [--program N] [--set INDEX=VALUE[@SAMPLE]]...\n"
           "         [--save FILE]\n"
           "\n"
           "info    prints the plug-in's name, vendor, unique id, category, pins,\n"
           "        programs and parameters (name = display label (value))\n"
           "render  runs the plug-in over S seconds (default: the length of --in) in\n"
           "        blocks of N samples (default 512) at R Hz (default: the rate of\n"
           "        --in, else 44100) and writes its outputs to OUT.wav (32-bit float).\n"
           "        Input channels beyond those of IN.wav are silent. MIDI events reach\n"
           "        the plug-in at their times in the file; --midi-out writes what the\n"
           "        plug-in sends, a line per event: its sample, then its three bytes.\n"
           "        The host reports tempo T (default 120) in N/D (default 4/4) and\n"
           "        a playing (default) or stopped transport, the song starting at\n"
           "        sample SAMPLE (default 0).\n"
           "        Before the block that holds SAMPLE, --locate moves the song to\n"
           "        sample POSITION, --play-at starts and --stop-at stops the transport.\n"
           "        --pace offline (default) renders as fast as it can; realtime starts\n"
           "        each block no earlier than its time from the start, as a live\n"
           "        host's audio thread does, for sources that play in real time.\n"
           "edit    opens a window on the X11 display ($DISPLAY), opens the plug-in's\n"
           "        editor in it and runs it for S seconds (default 1) or until the\n"
           "        window is closed, N times (default 1); with --until a run also ends,\n"
           "        as when its time is up, once FILE exists. --click presses and\n"
           "        releases the left button at X,Y of the editor halfway through the\n"
           "        time, --screenshot saves the window as a PNG at the end of the last\n"
           "        run. Each run prints the child windows and X resources left after\n"
           "        the close.\n"
           "        With --in and --out the plug-in then runs over IN.wav, as render\n"
           "        does, with what the editor changed, into OUT.wav. With --record the\n"
           "        plug-in also runs while its editor is open, as a live host's audio\n"
           "        thread does (blocks paced to the wall clock, no input), and what it\n"
           "        plays over the S seconds of every run goes into LIVE.wav.\n"
           "PRESETS before info prints, render runs or edit opens: --load gives the plug-in a\n"
           "        program (FILE.fxp), a bank (FILE.fxb) or its bank chunk as it is\n"
           "        (FILE.chunk), then --program selects a program and each --set\n"
           "        sets a parameter; render sets one with @SAMPLE before the block\n"
           "        that holds the sample. --save writes the same kinds of file at\n"
           "        the end (for edit, with what the editor changed).\n";
}

// args starts with the command, without the program's own name. Errors surface in argument order,
// and the first one ends the parse.
CHostOptions CCommandLine::Parse(const std::vector<std::string>& args)
{
    CHostOptions options;
    if (args.empty())
        throw CUsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        // Help returns before the plug-in is asked for, so "help" works alone and whatever follows
        // it is ignored.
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

    // A name starting with "--" counts as a missing plug-in, so "render --out a.wav" gets this
    // message rather than having "--out" taken for the file.
    if (args.size() < 2 || args[1].empty() || args[1].starts_with("--"))
        throw CUsageError(command + " needs the plug-in's file");
    options.plugin = args[1];

    std::set<std::string> given;
    // Every option takes exactly one value, hence the step of 2 from the first argument after the
    // plug-in. A value is taken as it stands, even if it looks like an option.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string& name = args[i];
        const Option* option = FindOption(options.command, name);
        // option is dereferenced below, so the loop relies on RefuseArgument not returning.
        if (option == nullptr)
            RefuseArgument(name);
        // insert must stay the left operand: it records the name as well as telling whether it was
        // there, and on the right it would be skipped for some rows.
        if (!given.insert(name).second && !option->repeatable)
            throw CUsageError(name + " is given twice");
        if (i + 1 >= args.size())
            throw CUsageError(name + " needs a value");
        option->apply(options, name, args[i + 1]);
    }
    // --set is parsed alike for the three commands, so the @SAMPLE that only render can honour is
    // refused here, once the command's sets are all known.
    if (options.command != CHostOptions::Command::Render) {
        const bool info = options.command == CHostOptions::Command::Info;
        for (const CParameterSet& set : options.sets)
            if (set.sample)
                throw CUsageError(info ? "info sets parameters before it prints: --set takes no @SAMPLE there"
                                       : "edit sets parameters before it opens: --set takes no @SAMPLE there");
        return options;
    }
    if (options.outPath.empty())
        throw CUsageError("render needs --out");
    // The length has to come from somewhere: --seconds, or the input file.
    if (!options.seconds && options.inPath.empty())
        throw CUsageError("render needs --seconds when there is no --in");
    // Puts the changes in time order whatever order they were typed in. The sort is stable, so
    // changes at the same sample keep the command line's order: "--locate 4410=0 --play-at 4410
    // --stop-at 100" becomes stop, locate, play. The parameter sets are not sorted here and stay
    // as typed.
    std::stable_sort(options.transportChanges.begin(), options.transportChanges.end(),
                     [](const CTransportChange& a, const CTransportChange& b) { return a.sample < b.sample; });
    return options;
}

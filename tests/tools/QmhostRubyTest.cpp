// A plug-in whose sound passes through Ruby code, as a host hears it: the
// host input goes to Ruby as a frame after every block, a Ruby component
// doubles the samples and sends them back as an Array, and the bridge from
// Ruby plays them one largest block later. qmhost renders it; then the
// plug-in is loaded, run and closed many times and must leak nothing; and
// two different Ruby plug-ins share the one interpreter of a process, open
// together and one after the other.

#include "PluginCycle.h"
#include "ProcessResources.h"
#include "MonoSamples.h"
#include "TestPlugins.h"
#include "ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/InstStreamRubyToMono.h"
#include "ruby/InstStreamToRuby.h"
#include "tools/qmhost/HostCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int kBlock = 64;
constexpr int kRate = 48000;
constexpr int kBlocks = 24;

class QmhostRuby : public ::testing::Test {
protected:
    // The Ruby code multiplies by factor; each factor is a plug-in of its own.
    // Other code, when given, takes its place.
    void WritePlugin(const std::string& plugin, int factor = 2, const std::string& otherCode = "")
    {
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        module.SetLabel("Ruby");
        auto add = [&](short typeId, int x) {
            CInst* component = module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, 10));
            EXPECT_NE(component, nullptr) << typeId;
            return component;
        };
        auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 120));
        in->SetLabel("In");
        out->SetLabel("Out");
        in->SetOutputType(0, ctMono);
        out->SetInputType(0, ctMono);
        CInst* toRuby = add(CInstStreamToRuby::kBlockFramesTypeId, 20);
        auto* ruby = static_cast<CInstRubyEdit*>(add(CInstRubyEdit::kTypeId, 40));
        CInst* fromRuby = add(CInstStreamRubyToMono::kValueInputTypeId, 100);
        ruby->SetInputType(0, ctValue);
        ruby->SetOutputType(0, ctValue);
        CMultiLineStateData code = ruby->GetEditorState();
        code.text = otherCode.empty() ? "def event(c, v)\n output 0, v.to_array.map { |x| x * " + std::to_string(factor)
                                            + " } if v.is_a?(Frame)\nend"
                                      : otherCode;
        ruby->SetData(&code);
        ruby->OnCodeChanged();
        module.CreateLink(in, toRuby, 0, 0);
        module.CreateLink(toRuby, ruby, 0, 0);
        module.CreateLink(ruby, fromRuby, 0, 0);
        module.CreateLink(fromRuby, out, 0, 0);

        const std::string id = factor == 2 ? "qmrb" : "qmr" + std::to_string(factor);
        const std::string name =
            factor == 2 ? "Quillmere Ruby Doubler" : "Quillmere Ruby Times " + std::to_string(factor);
        WriteTestPlugin(QM_PLUGIN_LIBRARY, TestPluginHeader(id.c_str(), name.c_str()), module, plugin);
    }

    // A ramp of 1/512 steps that never repeats within the render, so that
    // the delay can be read off the output.
    static float Input(int i) { return static_cast<float>(i + 1) / 512.0f; }
    void WriteInput(const std::string& path, int frames)
    {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[static_cast<std::size_t>(i)] = Input(i);
        WriteMonoSamples(path, samples, kRate);
    }

    // Runs a disabled test of this program in a fresh process with the
    // variable set, and expects it to pass.
    void RunChild(const std::string& test, const std::string& variable, const std::string& value)
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const ShellResult r = RunShell(variable + "=" + value + " " + self
                                           + " --gtest_also_run_disabled_tests --gtest_filter=QmhostRuby." + test,
                                       folder);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    }
    // The plug-in, written by a fresh process: this one never starts an
    // interpreter, so that it never starts a process while one runs (under
    // the emulator the tests may run in, the child-exit signal that the
    // interpreter needs then harms its thread).
    void WritePluginInAChild(const std::string& plugin, int factor = 2)
    {
        RunChild("DISABLED_WriteThePlugin", "QM_RUBY_FACTOR=" + std::to_string(factor) + " QM_RUBY_PLUGIN", plugin);
        ASSERT_TRUE(std::filesystem::exists(plugin));
    }

    // Two plug-ins of their own, times 2 and times 3, written by fresh
    // processes; the value of QM_RUBY_PLUGINS for a child.
    std::string WriteDoublerAndTripler()
    {
        const std::string doubler = folder / "times2.so", tripler = folder / "times3.so";
        WritePluginInAChild(doubler, 2);
        WritePluginInAChild(tripler, 3);
        return doubler + ":" + tripler;
    }

    TempFolder folder;
};

TEST_F(QmhostRuby, DISABLED_WriteThePlugin)
{
    const char* plugin = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    const char* factor = std::getenv("QM_RUBY_FACTOR");
    const char* codeFile = std::getenv("QM_RUBY_CODE_FILE");
    WritePlugin(plugin, factor ? std::atoi(factor) : 2, codeFile ? ReadWholeFile(codeFile) : std::string());
}

// Ruby code that fails on every frame the plug-in's input brings (code that
// fails as it is exported, qmhost refuses to load): the host plays the whole input
// through and ends normally, and what Ruby would have sent back is silence. Code that loops forever holds the first post for the
// watchdog's ten seconds; its component is then switched off, and later
// blocks find the Ruby thread busy and go on without it.
TEST_F(QmhostRuby, BadRubyCodeLeavesTheHostPlayingToTheEnd)
{
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"raises on every frame", "def event(c, v)\n raise 'no frames' if v.is_a?(Frame)\nend"},
        {"loops forever on the first frame", "def event(c, v)\n loop { } if v.is_a?(Frame)\nend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = folder / "code.rb", plugin = folder / "bad.so";
        std::ofstream(code) << c.code;
        std::filesystem::remove(plugin);
        RunChild("DISABLED_WriteThePlugin", "QM_RUBY_CODE_FILE=" + code + " QM_RUBY_PLUGIN", plugin);
        const std::string in = folder / "in.wav", out = folder / "out.wav";
        WriteInput(in, kBlocks * kBlock);
        const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out
                                           + " --block " + std::to_string(kBlock) + " --rate " + std::to_string(kRate),
                                       folder);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<float> output = MonoSamples(out);
        EXPECT_EQ(output, std::vector<float>(static_cast<std::size_t>(kBlocks * kBlock), 0.0f));
    }
}

TEST_F(QmhostRuby, TheHostInputComesBackDoubledThroughRubyWithAConstantDelay)
{
    const std::string plugin = folder / "ruby.so", in = folder / "in.wav", out = folder / "out.wav";
    WritePluginInAChild(plugin);
    WriteInput(in, kBlocks * kBlock);
    const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out
                                       + " --block " + std::to_string(kBlock) + " --rate " + std::to_string(kRate),
                                   folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> output = MonoSamples(out);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(kBlocks * kBlock));

    // The first sound is the first input sample doubled; from there on every
    // sample is the input that many samples before, doubled.
    int first = 0;
    while (first < static_cast<int>(output.size()) && output[static_cast<std::size_t>(first)] == 0.0f)
        ++first;
    ASSERT_LT(first, static_cast<int>(output.size())) << "Ruby sent nothing back";
    EXPECT_EQ(output[static_cast<std::size_t>(first)], 2.0f * Input(0));
    EXPECT_EQ(first % kBlock, 0) << "whole blocks of delay";
    EXPECT_LE(first, 256 + 2 * kBlock) << "one largest block (256) and the blocks the events take";
    int wrong = 0;
    for (int i = first; i < static_cast<int>(output.size()); ++i) {
        const float expected = 2.0f * Input(i - first);
        if (output[static_cast<std::size_t>(i)] != expected && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << output[static_cast<std::size_t>(i)] << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// Every exported plug-in is a copy of the library with an interpreter host of
// its own, over the one interpreter library of the process: a copy loaded
// where another one already runs the interpreter (in the child, the test
// program's own, started to write the plug-in) runs on that interpreter, with
// classes of its own beside the other copy's, instead of setting it up a
// second time; loaded again, it leaves and joins again.
TEST_F(QmhostRuby, ACopyLoadedBesideARunningInterpreterJoinsIt)
{
    RunChild("DISABLED_LoadBesideARunningInterpreter", "QM_RUBY_PLUGIN", folder / "ruby.so");
}

TEST_F(QmhostRuby, DISABLED_LoadBesideARunningInterpreter)
{
    const char* plugin = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    WritePlugin(plugin); // starts this program's interpreter
    CHostCallback host(44100.0, 64, CHostTransport{});
    RunPluginCycle(plugin, CHostCallback::Callback());
    RunPluginCycle(plugin, CHostCallback::Callback());
}

// The cycles run in a fresh process too, where the plug-in's copy starts the
// interpreter.
TEST_F(QmhostRuby, LoadRunCloseAHundredTimesLeaksNothing)
{
    const std::string plugin = folder / "ruby.so";
    WritePluginInAChild(plugin);
    RunChild("DISABLED_CyclesInAFreshProcess", "QM_RUBY_PLUGIN", plugin);
}

TEST_F(QmhostRuby, DISABLED_CyclesInAFreshProcess)
{
    const char* plugin = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    CHostCallback host(44100.0, 64, CHostTransport{});
    constexpr int kCycles = 100;
    const CLeakReport report = CheckForLeaks([&] { RunPluginCycle(plugin, CHostCallback::Callback()); }, 10, kCycles);
    // The interpreter keeps one call cache for every call site of compiled
    // code that calls a method of a class that lives on (here Frame#to_array
    // of each instance's code) for the life of the process: some 25 bytes a
    // cycle, which the ordinary heap allowance of the leak check does not
    // take. Everything else is judged as for every plug-in, and a leaked
    // component, object or frame would cost kilobytes a cycle.
    constexpr long long kInterpreterCacheBytesPerCycle = 64;
    std::vector<std::string> leaks = report.Leaks();
    std::erase(leaks, std::string("heap"));
    EXPECT_EQ(leaks, std::vector<std::string>{}) << report.Describe();
    EXPECT_LE(report.Heap(), kInterpreterCacheBytesPerCycle * kCycles) << report.Describe();
    std::printf("Ruby plug-in %s\n", report.Describe().c_str());
}

} // namespace

namespace {

// One open instance of a plug-in that a test drives with the ramp, keeping
// what it plays; closed and unloaded with the object.
class CRampedInstance {
public:
    CRampedInstance(const std::string& plugin, audioMasterCallback host) : m_loader(plugin, host)
    {
        m_loader.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        m_loader.Dispatch(effSetBlockSize, 0, kBlock);
        m_loader.Dispatch(effMainsChanged, 0, 1);
    }
    ~CRampedInstance() { m_loader.Dispatch(effMainsChanged, 0, 0); }

    void RunBlocks(int count)
    {
        for (int block = 0; block < count; ++block)
            RunBlock();
    }

    const std::vector<float>& Played() const { return m_played; }

private:
    void RunBlock()
    {
        AEffect* effect = m_loader.Effect();
        std::vector<std::vector<float>> ins(static_cast<std::size_t>(effect->numInputs), std::vector<float>(kBlock));
        std::vector<std::vector<float>> outs(static_cast<std::size_t>(effect->numOutputs), std::vector<float>(kBlock));
        for (auto& in : ins)
            for (int i = 0; i < kBlock; ++i)
                in[static_cast<std::size_t>(i)] = static_cast<float>(m_played.size() + i + 1) / 512.0f;
        std::vector<float*> inPointers, outPointers;
        for (auto& in : ins)
            inPointers.push_back(in.data());
        for (auto& out : outs)
            outPointers.push_back(out.data());
        effect->processReplacing(effect, inPointers.data(), outPointers.data(), kBlock);
        m_played.insert(m_played.end(), outs.at(0).begin(), outs.at(0).end());
    }

    CPluginLoader m_loader;
    std::vector<float> m_played;
};

// From the first sound on, every sample is the input that many samples
// before, times factor: Ruby code ran for this plug-in.
void ExpectRampTimes(const std::vector<float>& played, float factor)
{
    std::size_t first = 0;
    while (first < played.size() && played[first] == 0.0f)
        ++first;
    ASSERT_LT(first, played.size()) << "Ruby sent nothing back";
    int wrong = 0;
    for (std::size_t i = first; i < played.size(); ++i) {
        const float expected = factor * (static_cast<float>(i - first + 1) / 512.0f);
        if (played[i] != expected && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << played[i] << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// The two plug-ins of QM_RUBY_PLUGINS ("times 2:times 3").
std::pair<std::string, std::string> PluginsFromTheParent()
{
    const char* both = std::getenv("QM_RUBY_PLUGINS");
    const std::string text = both ? both : ":";
    const std::size_t colon = text.find(':');
    return {text.substr(0, colon), text.substr(colon + 1)};
}

} // namespace

// Each exported plug-in is a copy of the library of its own, and the process
// has one interpreter library, which can be set up once: whichever copy sets
// it up, the other one's Ruby code runs on it too, with the classes of its
// own copy. The plug-ins are written and run in fresh processes, where no
// interpreter runs before the first plug-in's.
TEST_F(QmhostRuby, TwoDifferentRubyPluginsOpenTogetherBothRunTheirRubyCode)
{
    RunChild("DISABLED_TwoPluginsOpenTogether", "QM_RUBY_PLUGINS", WriteDoublerAndTripler());
}

TEST_F(QmhostRuby, DISABLED_TwoPluginsOpenTogether)
{
    const auto [doubler, tripler] = PluginsFromTheParent();
    CHostCallback host(static_cast<double>(kRate), kBlock, CHostTransport{});
    CRampedInstance first(doubler, CHostCallback::Callback());
    CRampedInstance second(tripler, CHostCallback::Callback());
    for (int block = 0; block < kBlocks; ++block) {
        first.RunBlocks(1);
        second.RunBlocks(1);
    }
    ExpectRampTimes(first.Played(), 2.0f);
    ExpectRampTimes(second.Played(), 3.0f);
}

// The copy that set the interpreter up is closed and unloaded; the next
// plug-in's copy finds the interpreter and runs on it, and the first copy's
// plug-in, loaded again, does too.
TEST_F(QmhostRuby, RubyPluginsOneAfterTheOtherEachRunTheirRubyCode)
{
    RunChild("DISABLED_PluginsOneAfterTheOther", "QM_RUBY_PLUGINS", WriteDoublerAndTripler());
}

TEST_F(QmhostRuby, DISABLED_PluginsOneAfterTheOther)
{
    const auto [doubler, tripler] = PluginsFromTheParent();
    CHostCallback host(static_cast<double>(kRate), kBlock, CHostTransport{});
    const struct {
        const std::string& plugin;
        float factor;
    } turns[] = {{doubler, 2.0f}, {tripler, 3.0f}, {doubler, 2.0f}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.plugin);
        CRampedInstance instance(turn.plugin, CHostCallback::Callback());
        instance.RunBlocks(kBlocks);
        ExpectRampTimes(instance.Played(), turn.factor);
    }
}

namespace {

// The host's own handlers: the child-exit one reaps every child that ended.
std::atomic<pid_t> g_reaped{0};
void HostChildHandler(int)
{
    const int saved = errno;
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
        g_reaped = pid;
    errno = saved;
}
void HostOtherHandler(int) {}

// The fault signal is last: while the plug-in is open the crash guard of
// generated code chains its handler in front of the host's, and once the
// plug-in has closed the host's is back, although a library that started the
// interpreter stays loaded.
constexpr int kHostSignals[] = {SIGCHLD, SIGINT, SIGTERM, SIGSEGV};

// Linux's SA_RESTORER, which the C library sets on every disposition it
// installs and does not declare.
constexpr int kLibraryFlags = 0x04000000;

struct Disposition {
    void* handler;
    int flags;
    bool operator==(const Disposition&) const = default;
};
std::vector<Disposition> AllButTheFaultSignal(std::vector<Disposition> all)
{
    all.pop_back();
    return all;
}

std::vector<Disposition> HostDispositions()
{
    std::vector<Disposition> all;
    for (int sig : kHostSignals) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        all.push_back({reinterpret_cast<void*>(now.sa_handler), now.sa_flags & ~kLibraryFlags});
    }
    return all;
}

pid_t SpawnTrue()
{
    pid_t child = -1;
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    return posix_spawn(&child, program, nullptr, nullptr, arguments, environ) == 0 ? child : -1;
}

} // namespace

// A host with handlers of its own for the child-exit, fault, interrupt and
// terminate signals runs a Ruby plug-in: afterwards all four handlers are
// its own, and its handler still reaps its children; a host with the
// default dispositions has them all back once the plug-in has closed, twice
// over, and waits for its children itself.
TEST_F(QmhostRuby, TheHostsSignalHandlersAndItsChildrenStayItsOwn)
{
    const std::string plugin = folder / "ruby.so";
    WritePluginInAChild(plugin);
    RunChild("DISABLED_HostWithHandlersRunsARubyPlugin", "QM_RUBY_PLUGIN", plugin);
    RunChild("DISABLED_HostWithDefaultsRunsARubyPlugin", "QM_RUBY_PLUGIN", plugin);
}

TEST_F(QmhostRuby, DISABLED_HostWithHandlersRunsARubyPlugin)
{
    const char* plugin = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    struct sigaction child {};
    child.sa_handler = HostChildHandler;
    child.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &child, nullptr);
    struct sigaction other {};
    other.sa_handler = HostOtherHandler;
    for (int sig : {SIGSEGV, SIGINT, SIGTERM})
        sigaction(sig, &other, nullptr);
    const std::vector<Disposition> before = HostDispositions();
    {
        CHostCallback host(kRate, kBlock, CHostTransport{});
        CRampedInstance instance(plugin, CHostCallback::Callback());
        instance.RunBlocks(kBlocks);
        ExpectRampTimes(instance.Played(), 2.0f);
        EXPECT_EQ(AllButTheFaultSignal(HostDispositions()), AllButTheFaultSignal(before))
            << "while the plug-in is open";
    }
    EXPECT_EQ(HostDispositions(), before) << "after the plug-in closed";
    const pid_t spawned = SpawnTrue();
    ASSERT_GT(spawned, 0);
    // The child ends at once; the handler reaps it when its signal comes.
    for (int i = 0; i < 2000 && g_reaped.load() != spawned; ++i)
        usleep(10000);
    EXPECT_EQ(g_reaped.load(), spawned) << "the host's handler reaped its child";
}

TEST_F(QmhostRuby, DISABLED_HostWithDefaultsRunsARubyPlugin)
{
    const char* plugin = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    const std::vector<Disposition> before = HostDispositions();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            CHostCallback host(kRate, kBlock, CHostTransport{});
            CRampedInstance instance(plugin, CHostCallback::Callback());
            instance.RunBlocks(kBlocks);
            ExpectRampTimes(instance.Played(), 2.0f);
            // While a Ruby component is about, the interpreter has its
            // child-exit handler (its own waits for the children Ruby code
            // starts need it), restarting what it interrupts.
            const Disposition child = HostDispositions()[0];
            EXPECT_NE(child.handler, reinterpret_cast<void*>(SIG_DFL));
            EXPECT_NE(child.flags & SA_RESTART, 0);
        }
        EXPECT_EQ(HostDispositions(), before) << "after the plug-in closed";
    }
    // A blocking wait for the host's own child gets the child's status.
    const pid_t spawned = SpawnTrue();
    ASSERT_GT(spawned, 0);
    int status = -1;
    EXPECT_EQ(waitpid(spawned, &status, 0), spawned) << std::strerror(errno);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The shell-execute component with real children: waiting or not, the
// argument vector that user text becomes (no shell unless one is named),
// and every child reaped.

#include "../../support/FileBytes.h"
#include "../../support/WaitUntil.h"
#include "SystemFixture.h"
#include "components/system/InstShellExecute.h"
#include "platform/Process.h"

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace qmtest;
namespace fs = std::filesystem;

// Children of this process that have ended and not been collected.
int CountZombieChildren()
{
    int zombies = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self && state == 'Z')
            ++zombies;
    }
    closedir(proc);
    return zombies;
}

using qmtest::WaitUntil;

class ShellExecuteTest : public SystemFixture {
protected:
    ShellExecuteTest()
    {
        run = Add<CInstShellExecute>(CInstShellExecute::kTypeId);
        command = SourceInto(run, 0, ctString);
        parameters = SourceInto(run, 1, ctString);
        noWait = SourceInto(run, 3, ctBoolean);
        done = SinkOf(run, 0);
    }
    void Run(const std::string& program, const std::string& params, bool dontWait)
    {
        command->s = program.c_str();
        parameters->s = CString(params.data(), static_cast<int>(params.size()));
        noWait->b = dontWait;
        Trigger(run, 2);
    }

    CInstShellExecute* run;
    CSource *command, *parameters, *noWait;
    CSink* done;
};

} // namespace

TEST_F(ShellExecuteTest, AWaitingRunReturnsAfterTheChildAndANonWaitingOneAtOnce)
{
    const std::string flag = folders.Path("flag");
    // The child writes its flag only after a pause: a waiting run finds it.
    Run("/bin/sh", "-c \"sleep 0.3; echo done > '" + flag + "'\"", false);
    EXPECT_EQ(done->triggers.size(), 1u);
    EXPECT_EQ(ReadWholeFile(flag), "done\n");

    fs::remove(flag);
    Run("/bin/sh", "-c \"sleep 1; echo done > '" + flag + "'\"", true);
    EXPECT_EQ(done->triggers.size(), 1u + 1u);
    EXPECT_FALSE(fs::exists(flag)) << "the trigger came back before the child wrote";
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(flag) == "done\n"; }));
    EXPECT_TRUE(WaitUntil([] { return CountChildrenToReap() == 0; }));
    EXPECT_EQ(CountZombieChildren(), 0);
}

TEST_F(ShellExecuteTest, TriggersElsewhereAndCommandsThatCannotStartOnlyFireWhenTheyShould)
{
    Trigger(run, 0);
    Trigger(run, 1);
    EXPECT_EQ(done->triggers.size(), 0u) << "only the run input acts";
    EXPECT_FALSE(run->IsInputActive(2));

    Run("/no/such/program", "x", false);
    Run("Open", folders.Path("doc.txt"), false);     // "open" in another case is a program name
    Run("/bin/echo", std::string(1100, 'x'), false); // longer than a command line may be
    EXPECT_EQ(done->triggers.size(), 3u);
}

TEST_F(ShellExecuteTest, UserTextReachesTheProgramAsArgumentsAndNeverAsShellCode)
{
    const std::string out = folders.Path("out"), victim = folders.Path("victim");
    // A name with quotes, ';', '$(...)' and a line feed, quoted as one argument.
    const std::string name = "a'b; touch " + victim + " $(touch " + victim + ") `touch " + victim + "`\nx";
    fs::create_directories(folders.Path("bin"));
    const std::string recorder = folders.Path("bin/record");
    WriteWholeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out + "'\n");
    fs::permissions(recorder, fs::perms::owner_all);

    Run(recorder, "\"" + name + "\" second \"th ird\"", false);
    EXPECT_EQ(ReadWholeFile(out), "[" + name + "][second][th ird]");
    EXPECT_FALSE(fs::exists(victim));

    // A shell runs only when the command names one; its line is what the user typed.
    Run("/bin/sh", "-c \"printf '%s' 'it; $(x)' > '" + out + "'\"", false);
    EXPECT_EQ(ReadWholeFile(out), "it; $(x)");
    EXPECT_FALSE(fs::exists(victim));
}

TEST_F(ShellExecuteTest, TheWorkingFolderIsTheCommandsFolder)
{
    fs::create_directories(folders.Path("tools"));
    const std::string tool = folders.Path("tools/where");
    WriteWholeFile(tool, "#!/bin/sh\npwd > '" + folders.Path("pwd") + "'\n");
    fs::permissions(tool, fs::perms::owner_all);
    Run(tool, "", false);
    EXPECT_EQ(ReadWholeFile(folders.Path("pwd")), folders.Path("tools") + "\n");
}

// Two hundred children, every other one not waited for, keep the reaper's
// list growing while it shrinks. Each start forks the whole test process,
// which under qemu user emulation costs some 20 ms of system time, so the
// count stays where a loaded machine runs it in well under a minute.
TEST_F(ShellExecuteTest, ManyChildrenLeaveNoZombies)
{
    constexpr int kChildren = 200;
    for (int i = 0; i < kChildren; ++i)
        Run("/bin/true", "", i % 2 == 0);
    EXPECT_EQ(done->triggers.size(), static_cast<std::size_t>(kChildren));
    EXPECT_TRUE(WaitUntil([] { return CountChildrenToReap() == 0; }));
    EXPECT_EQ(CountZombieChildren(), 0);
}

TEST_F(ShellExecuteTest, DocumentsAndAddressesGoToTheDesktopsOpenerAsOneArgument)
{
    // A stand-in opener first in PATH records what it was given.
    const std::string bin = folders.Path("bin"), out = folders.Path("opened");
    fs::create_directories(bin);
    WriteWholeFile(bin + "/" + kOpenDocumentProgram, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + out + "'\n");
    fs::permissions(bin + "/" + kOpenDocumentProgram, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    folders.Set("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));

    Run("open", "my document; $(x).txt", false);
    EXPECT_EQ(done->triggers.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(out) == "my document; $(x).txt|"; })) << ReadWholeFile(out);

    auto* web = Add<CInstWebURL>(CInstWebURL::kTypeId);
    CSource* address = SourceInto(web, 0, ctString);
    Trigger(web, 1); // an empty address opens nothing
    address->s = "https://example.org/?a=1&b=2";
    Trigger(web, 0); // only the open input acts
    Trigger(web, 1);
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(out) == "my document; $(x).txt|https://example.org/?a=1&b=2|"; }))
        << ReadWholeFile(out);
    EXPECT_TRUE(WaitUntil([] { return CountChildrenToReap() == 0; }));
}

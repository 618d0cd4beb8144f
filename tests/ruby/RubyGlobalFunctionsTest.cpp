// The global functions of schematics' Ruby code: message boxes queued for
// the GUI thread with their flags and answered through messageBoxFinished,
// alert, the goal data of a folder tree of module files, the schematic's
// location, sounds played through ALSA's null device, and the Ruby-written
// helpers (invertedColours, exec standing for system).

#include "RubyFixture.h"

#include "../support/FileBytes.h"
#include "../support/ScopedXdgFolders.h"
#include "../support/StubSchematicView.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PlaySound.h"
#include "ruby/RubyGlobalFunctions.h"
#include "ruby/RubyMessageBoxes.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {
namespace {

// Runs a Ruby text in the component's code (as its handlers run, so that
// what it defers reaches the engine) and keeps its value in @r.
constexpr const char* kRunCode = "def run(e)\n @r = eval(e)\nend\n"
                                 "def messageBoxFinished(id, answer)\n (@answers ||= []) << [id, answer]\nend";

class RubyGlobalFunctionsTest : public RubyTest {
protected:
    std::string Run(CInstRubyEdit* component, const std::string& expression)
    {
        CTypedValue argument = CTypedValue::String(expression.c_str());
        component->CallMethodSync("run", 1, &argument);
        return EvalIn(component, "@r");
    }
    // Pumps the GUI loop, where message box answers arrive, until the
    // component's code has received count answers (or a few seconds passed).
    std::string AnswersAfter(CInstRubyEdit* component, std::size_t count)
    {
        for (int i = 0; i < 5000; ++i) {
            GetGuiLoop().Pump();
            if (EvalIn(component, "(@answers || []).size") == std::to_string(count))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return EvalIn(component, "@answers");
    }
};

TEST(RubyMessageBoxFlags, OneButtonSetOneIconAndOneDefaultButtonFromTheOptionsText)
{
    const struct {
        const char* options;
        unsigned int flags;
    } cases[] = {
        {"", MB_OK},
        {"YesNoCancel question defbutton2", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2}, // 0x123
        {"yesno", MB_YESNO},
        {"OKCANCEL warning", MB_OKCANCEL | MB_ICONEXCLAMATION},
        {"retrycancel exclaimation", MB_RETRYCANCEL | MB_ICONEXCLAMATION},
        {"abortretryignore stop defbutton3", MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON3},
        {"information defbutton4", MB_ICONINFORMATION | MB_DEFBUTTON4},
        {"error", MB_ICONSTOP},
        {"hand defbutton1", MB_ICONSTOP},
        {"okcancelyesno", MB_OKCANCEL}, // the first of the table that is found
        {"question information", MB_ICONINFORMATION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qmruby::MessageBoxFlagsOf(c.options), c.flags) << c.options;
    EXPECT_EQ(qmruby::MessageBoxFlagsOf("YesNoCancel question defbutton2"), 0x123u);
}

TEST_F(RubyGlobalFunctionsTest, MessageBoxIsQueuedShownOnTheGuiThreadAndAnswered)
{
    CInstRubyEdit* ruby = AddRuby(kRunCode);
    EXPECT_EQ(Run(ruby, "messageBox('Hello')"), "nil") << "no window: nothing is shown";

    CStubSchematicView view;
    synth.SetSchematicView(&view);
    std::vector<qm::MessageBoxRequest> shown;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        shown.push_back(request);
        return IDYES;
    });
    EXPECT_EQ(Run(ruby, "messageBox(3, 'Pick one', 'Question', 'YesNoCancel question defbutton2')"), "true");
    EXPECT_TRUE(shown.empty()) << "the Ruby thread only queues the box";
    FireDueEvents(clock, synth);
    EXPECT_EQ(AnswersAfter(ruby, 1), "[[3, \"yes\"]]");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Pick one");
    EXPECT_EQ(shown[0].caption, "Question");
    EXPECT_EQ(shown[0].type, 0x123u);

    EXPECT_EQ(Run(ruby, "messageBox('Only a text')"), "true");
    FireDueEvents(clock, synth);
    EXPECT_EQ(AnswersAfter(ruby, 2), "[[3, \"yes\"], [0, \"yes\"]]");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Alert");
    EXPECT_EQ(shown[1].type, MB_OK);

    EXPECT_EQ(Run(ruby, "begin; messageBox(1, 5); rescue TypeError; :refused; end"), ":refused");
    EXPECT_EQ(Run(ruby, "begin; Object.new.send(:messageBox, 'x'); rescue TypeError; :refused; end"), ":refused")
        << "a receiver that is no RubyEdit";
    synth.SetSchematicView(nullptr);
}

// Boxes that nobody answers, as a user away from the screen leaves them: the
// handler holds each open until the test lets them go.
class CHeldMessageBoxes {
public:
    CHeldMessageBoxes()
        : m_state(std::make_shared<State>()), m_scope([state = m_state](const qm::MessageBoxRequest&) {
              std::unique_lock lock(state->mutex);
              ++state->shown;
              state->released.wait(lock, [&] { return state->letGo; });
              return IDOK;
          })
    {}
    ~CHeldMessageBoxes() { LetGo(); }
    int Shown() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->shown;
    }
    void LetGo()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->letGo = true;
        m_state->released.notify_all();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable released;
        int shown = 0;
        bool letGo = false;
    };
    std::shared_ptr<State> m_state; // shared with the boxes' threads, which may outlive the test
    qm::ScopedMessageBoxHandler m_scope;
};

// A timer that asks for a box every millisecond fills the screen no further
// than the limit of open boxes: the component is then switched off with a
// text that says why, its timer stops, and the interpreter serves others.
TEST_F(RubyGlobalFunctionsTest, BoxesAskedForFromATimerEveryMillisecondSwitchTheComponentOff)
{
    CStubSchematicView view;
    synth.SetSchematicView(&view);
    CHeldMessageBoxes held;
    CInstRubyEdit* ruby = AddRuby("def tick\n @n = (@n || 0) + 1\n messageBox(@n, \"box #{@n}\")\n"
                                  " scheduleMethod 'tick', time + 0.001\nend");
    ruby->CallMethodSync("tick", 0, nullptr);
    for (int i = 0; i < 100 && !ruby->IsOff(); ++i)
        FireDueEvents(clock, synth);
    ASSERT_TRUE(ruby->IsOff());
    EXPECT_EQ(ruby->GetErrorText(),
              "Switched off: the Ruby code opened more than 16 message boxes that nobody has answered yet");
    const std::string asked = EvalIn(ruby, "@n");
    for (int i = 0; i < 20; ++i)
        FireDueEvents(clock, synth);
    EXPECT_EQ(EvalIn(ruby, "@n"), asked) << "the timer stopped with the component";
    for (int i = 0; i < 2000 && held.Shown() < 16; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(held.Shown(), 16);

    CInstRubyEdit* other = AddRuby("6 * 7");
    EXPECT_FALSE(other->IsOff());
    EXPECT_EQ(other->GetResultText(), "42");
    held.LetGo();
    synth.SetSchematicView(nullptr);
}

TEST_F(RubyGlobalFunctionsTest, EveryAnswerHasItsText)
{
    const struct {
        int answer;
        const char* text;
    } cases[] = {{IDOK, "ok"},
                 {IDCANCEL, "cancel"},
                 {IDABORT, "abort"},
                 {IDRETRY, "retry"},
                 {IDIGNORE, "ignore"},
                 {IDYES, "yes"},
                 {IDNO, "no"},
                 {0, ""},
                 {8, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qmruby::MessageBoxAnswerText(c.answer), c.text) << c.answer;
}

TEST_F(RubyGlobalFunctionsTest, AlertShowsAtOnceAndWantsAString)
{
    CInstRubyEdit* ruby = AddRuby(kRunCode);
    std::vector<std::string> shown;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    EXPECT_EQ(Run(ruby, "alert('Careful')"), "nil");
    EXPECT_EQ(shown, std::vector<std::string>{"Careful"});
    EXPECT_EQ(Run(ruby, "begin; alert(5); rescue TypeError; :refused; end"), ":refused");
    EXPECT_EQ(shown.size(), 1u);
}

std::string Int32(int v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

// A goal block as the file format lays it out after the version word: a
// 32-bit count, and per goal a length-prefixed name, a 32-bit completed
// flag and, when completed, a 32-bit time.
std::string GoalBlock(const std::vector<std::pair<std::string, int>>& goals)
{
    std::string bytes = Int32(static_cast<int>(goals.size()));
    for (const auto& [name, time] : goals) {
        bytes += static_cast<char>(name.size());
        bytes += name;
        bytes += Int32(time >= 0 ? 1 : 0);
        if (time >= 0)
            bytes += Int32(time);
    }
    return bytes;
}

// An archive that starts with its version (160) and the goal block.
std::string GoalFile(const std::vector<std::pair<std::string, int>>& goals)
{
    std::string bytes{static_cast<char>(160), 0};
    bytes += GoalBlock(goals);
    return bytes;
}

// A schematic as the editor saves one: the 32-bit length of what follows
// the version word, the version 160 + 5000 (a goal block follows), the
// block, then the module record (here only its type id).
std::string SavedSchematic(const std::vector<std::pair<std::string, int>>& goals)
{
    const std::string rest = GoalBlock(goals) + std::string("\x01\x00", 2);
    return Int32(static_cast<int>(rest.size())) + std::string("\x28\x14", 2) + rest;
}

TEST_F(RubyGlobalFunctionsTest, GoalDataMirrorsTheFolderTreeDownToTheModuleFiles)
{
    ScopedXdgFolders folders;
    namespace fs = std::filesystem;
    fs::create_directories(folders.Path("Course/Lesson1"));
    fs::create_directories(folders.Path("Course/Lesson2"));
    WriteWholeFile(folders.Path("Course/Lesson1/a.qmm"), GoalFile({{"g1", 95}, {"g2", -1}}));
    WriteWholeFile(folders.Path("Course/Lesson1/notes.txt"), "not a module");
    fs::create_directories(folders.Path("Saved/Week1"));
    WriteWholeFile(folders.Path("Saved/Week1/mixing.qms"), SavedSchematic({{"eq", 30}, {"comp", -1}}));
    // Saved without goals: its version word is the plain 160.
    WriteWholeFile(folders.Path("Saved/Week1/plain.qms"), Int32(2) + std::string("\xA0\x00\x01\x00", 4));
    fs::create_directories(folders.Path("Other/Empty"));
    fs::create_directories(folders.Path("Other/Full/Deep"));
    WriteWholeFile(folders.Path("Other/Full/Deep/b.qmm"), GoalFile({{"x", 7}}));
    WriteWholeFile(folders.Path("Other/Full/skipped.qmm"), GoalFile({{"y", 1}}));
    fs::create_directories(folders.Path("Other/Last"));
    WriteWholeFile(folders.Path("Other/Last/c.qmm"), GoalFile({}));

    CInstRubyEdit* ruby = AddRuby(kRunCode);
    EXPECT_EQ(Run(ruby, "extractGoalData(5)"), "{}");
    EXPECT_EQ(Run(ruby, "extractGoalData('" + folders.Path("Course") + "')"),
              "{\"Course\"=>{\"Lesson1\"=>{\"a\"=>{\"g1\"=>95, \"g2\"=>-1}}, \"Lesson2\"=>{}}}");
    // (The files of one folder come in the order the file system lists them.)
    EXPECT_EQ(Run(ruby, "extractGoalData('" + folders.Path("Saved") + "')['Saved']['Week1'].sort.to_h"),
              "{\"mixing\"=>{\"eq\"=>30, \"comp\"=>-1}, \"plain\"=>{}}");
    // An empty folder beside folders with files, a folder whose own files
    // are not read because it has a sub-folder, and a return from depth 2.
    EXPECT_EQ(Run(ruby, "extractGoalData('" + folders.Path("Other") + "')"),
              "{\"Other\"=>{\"Empty\"=>{}, \"Full\"=>{\"Deep\"=>{\"b\"=>{\"x\"=>7}}}, \"Last\"=>{\"c\"=>{}}}}");
}

TEST_F(RubyGlobalFunctionsTest, SchematicLocationSplitsTheSchematicPath)
{
    CInstRubyEdit* ruby = AddRuby(kRunCode);
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/home/me/songs/tune.qms", "{:folder=>\"/home/me/songs\", :filename=>\"tune.qms\"}"},
        {"tune.qms", "{:folder=>\"\", :filename=>\"tune.qms\"}"},
        {"/home/me/", "{:folder=>\"/home/me\", :filename=>\"\"}"},
        {"", "{:folder=>\"\", :filename=>\"\"}"},
    };
    for (const auto& c : cases) {
        synth.SetSchematicLocation(c.path);
        EXPECT_EQ(Run(ruby, "schematicLocation"), c.expected) << c.path;
    }
    synth.SetSchematicLocation("");
}

TEST_F(RubyGlobalFunctionsTest, RubyWrittenHelpersAndExecStandingForSystem)
{
    CInstRubyEdit* ruby = AddRuby(kRunCode);
    EXPECT_EQ(Run(ruby, "invertedColours"), "false");
    // exec runs a child and returns, as system does, instead of replacing
    // the host process. (No child is started here: forking a process with
    // this many threads is not dependable under emulation.)
    EXPECT_EQ(Run(ruby, "Kernel.instance_method(:exec).original_name"), ":system");
}

class RubyPlaySoundTest : public RubyGlobalFunctionsTest {
protected:
    RubyPlaySoundTest() { qm::SetPlaySoundDevice("null"); }
    ~RubyPlaySoundTest() override
    {
        PlaySoundA(nullptr, nullptr, SND_SYNC);
        qm::SetPlaySoundDevice(nullptr);
    }
    // A short wave file: 0.2 s of 16-bit mono silence at 8 kHz, laid out as
    // the RIFF format says (header 44 bytes, then the samples).
    void WriteWave(const std::string& path)
    {
        auto le = [](unsigned v, int n) {
            std::string bytes;
            for (int i = 0; i < n; ++i)
                bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
            return bytes;
        };
        const unsigned samples = 1600, dataBytes = samples * 2;
        const std::string wave = "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2)
                                 + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4)
                                 + std::string(dataBytes, '\0');
        WriteWholeFile(path, wave);
    }
    ScopedXdgFolders folders;
};

TEST_F(RubyPlaySoundTest, SoundsPlayLoopAndStopWithoutHoldingTheRubyThread)
{
    const std::string wave = folders.Path("beep.wav");
    WriteWave(wave);
    CInstRubyEdit* ruby = AddRuby(kRunCode);
    EXPECT_EQ(Run(ruby, "playSound('" + wave + "', 'loop')"), "true");
    EXPECT_TRUE(qm::IsSoundPlaying()) << "a looping sound plays on until stopped" << ruby->GetErrorText().GetString();
    EXPECT_EQ(Run(ruby, "1 + 1"), "2") << "the Ruby thread is free meanwhile";
    EXPECT_EQ(Run(ruby, "playSound"), "true");
    EXPECT_FALSE(qm::IsSoundPlaying());

    // A bare name is looked for beside the schematic.
    synth.SetSchematicLocation((folders.Path("song.qms")).c_str());
    EXPECT_EQ(Run(ruby, "playSound('beep.wav', 'LOOP')"), "true");
    EXPECT_TRUE(qm::IsSoundPlaying());
    EXPECT_EQ(Run(ruby, "playSound('')"), "true");
    EXPECT_FALSE(qm::IsSoundPlaying());

    EXPECT_EQ(Run(ruby, "playSound('missing.wav', 'loop')"), "true");
    EXPECT_FALSE(qm::IsSoundPlaying()) << "nothing plays, no default sound either";
    EXPECT_EQ(Run(ruby, "playSound('" + wave + "', 'sync')"), "true");
    EXPECT_FALSE(qm::IsSoundPlaying()) << "sync returns once the sound has played";
    synth.SetSchematicLocation("");
}

TEST(RubyPlaySound, FilesThatAreNoWavesPlayNothing)
{
    ScopedXdgFolders folders;
    qm::SetPlaySoundDevice("null");
    const std::string text = folders.Path("text.wav");
    WriteWholeFile(text, "RIFF....WAVEjunk");
    EXPECT_FALSE(PlaySoundA(text.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
    EXPECT_FALSE(qm::IsSoundPlaying());
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, SND_SYNC));
    qm::SetPlaySoundDevice(nullptr);
}

} // namespace
} // namespace qmtest

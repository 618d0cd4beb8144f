// The plug-in entry: the appended schematic read from the library's own
// file, the run mode, a host that reports no version, files without a table
// or with a damaged schematic.

#include "PluginFixture.h"

#include "engine/Vst2Synth.h"
#include "engine/SchematicArchive.h"
#include "platform/Process.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ZipOfZeros.h"

#include <atomic>
#include <thread>

namespace {

// Creates plug-in effects through CreatePluginInstance with a fake host, from library files the
// tests write with a schematic stream appended. The data goes from the file into a waiting memory
// stream, which a successful creation consumes and a host without a version leaves for the next
// call. Loops over bad files therefore take the waiting stream away before they make the next
// file. Effects are closed through Dispatch with effClose, and error texts gather in m_messages.
class PluginEntry : public PluginFileTest {};

TEST_F(PluginEntry, MakesAnEffectFromTheAppendedSchematicAndReadsTheFileAgainForTheNext)
{
    MakePluginFile(ExampleHeader());
    AEffect* first = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->magic, kEffectMagic);
    EXPECT_EQ(GetRunMode(), 2);
    EXPECT_FALSE(AreEmbeddedFilesLoaded()); // consumed by the plug-in object
    EXPECT_EQ(GetEmbeddedSchematicStream(), nullptr);

    AEffect* second = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Both effects stay open until here, so their different addresses cannot come from one block
    // of memory being used twice.
    Dispatch(first, effClose);
    Dispatch(second, effClose);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginEntry, HostWithoutVersionGetsNullAndTheNextCallUsesTheWaitingStream)
{
    MakePluginFile(ExampleHeader());
    const int instancesBefore = GetPluginInstanceCount();
    FakeHost::Get().version = 0;
    EXPECT_EQ(CreatePluginInstance(&FakeHost::Callback), nullptr);
    EXPECT_EQ(GetRunMode(), 2);
    EXPECT_TRUE(AreEmbeddedFilesLoaded());
    // The refused call still raises the count although it returned null, so the count is not the
    // number of effects handed out.
    EXPECT_EQ(GetPluginInstanceCount(), instancesBefore + 1);

    // The file is gone: only the waiting stream can give the plug-in.
    std::filesystem::remove(GetModulePath().GetString());
    FakeHost::Get().version = 2400;
    AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(effect, nullptr);
    // Zeroed, so the text is terminated even if the effect writes nothing.
    char name[kVstMaxEffectNameLen] = {};
    Dispatch(effect, effGetEffectName, 0, 0, name);
    EXPECT_STREQ(name, "Example");
    Dispatch(effect, effClose);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginEntry, BadFilesSayFileCorruptedAndGiveNull)
{
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each make puts its file in place and points the module path at it. It runs inside the loop,
    // since the path is shared and the last one set counts.
    const Case cases[] = {
        {"a file without the appended table",
         [this] {
             const std::string path = (m_folder / "plain.so").string();
             std::ofstream(path, std::ios::binary) << "no table here";
             SetModulePath(path.c_str());
         }},
        {"no such file", [this] { SetModulePath((m_folder / "missing.so").c_str()); }},
        {"a schematic cut short after the counts",
         [this] {
             MakePluginFile(std::vector<BYTE>{2, 0, 0, 0}); // programs 2, parameters 0, then nothing
         }},
        {"a schematic shorter than the counts", [this] { MakePluginFile(std::vector<BYTE>{1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // A stream still waiting from an earlier case would be used in place of this case's file.
        TakeEmbeddedSchematicStream();
        c.make();
        EXPECT_EQ(CreatePluginInstance(&FakeHost::Callback), nullptr);
        // Comparing the whole list also shows that the error is reported once, not by each reader
        // it passes through.
        EXPECT_EQ(m_messages, std::vector<std::string>{"File corrupted!"});
    }
}

TEST_F(PluginEntry, EveryCutOfTheStreamGivesFileCorruptedAndNoCrash)
{
    const std::vector<BYTE> whole = StreamOf(ExampleHeader());
    // The stream has to be the plain archive, so that the cuts fall between and inside the
    // header's own fields and not in zip structures.
    ASSERT_NE(std::string(whole.begin(), whole.begin() + 2), "PK");
    // Starts with an empty stream and stops one byte short of the whole, which would load.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        m_messages.clear();
        TakeEmbeddedSchematicStream();
        MakePluginFile(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(length)));
        EXPECT_EQ(CreatePluginInstance(&FakeHost::Callback), nullptr);
        EXPECT_EQ(m_messages, std::vector<std::string>{"File corrupted!"});
    }
}

TEST_F(PluginEntry, ReadsThePlainArchiveAsWellAsTheZip)
{
    // A long repetitive name makes the zip smaller than the plain archive.
    CPluginHeader zipped = ExampleHeader();
    zipped.name = CString(std::string(200, 'z').c_str());
    const std::vector<BYTE> zipStream = StreamOf(zipped);
    ASSERT_EQ(std::string(zipStream.begin(), zipStream.begin() + 2), "PK");
    const std::vector<BYTE> plainStream = StreamOf(ExampleHeader());
    ASSERT_NE(std::string(plainStream.begin(), plainStream.begin() + 2), "PK");

    // The 200-character name comes back as 31 characters, which with the closing zero fill the 32
    // bytes of a VST 2 effect name.
    for (const auto& [stream, name] :
         {std::pair{zipStream, std::string(31, 'z')}, std::pair{plainStream, std::string("Example")}}) {
        MakePluginFile(stream);
        AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr);
        char text[kVstMaxEffectNameLen] = {};
        Dispatch(effect, effGetEffectName, 0, 0, text);
        EXPECT_EQ(text, name);
        Dispatch(effect, effClose);
    }
}

TEST_F(PluginEntry, AZippedSchematicIsUnpackedOnceWhenTheFilesAreLoaded)
{
    CPluginHeader header = ExampleHeader();
    header.name = CString(std::string(200, 'z').c_str());
    const std::vector<BYTE> zipStream = StreamOf(header);
    ASSERT_EQ(std::string(zipStream.begin(), zipStream.begin() + 2), "PK");
    const std::string zipPath = (m_folder / "stream.zip").string();
    WriteWholeFile(zipPath, std::string(zipStream.begin(), zipStream.end()));
    std::string plain;
    // The unzip program gives the expected bytes independently of the engine's own unpacking; -p
    // writes the entry's contents to standard output.
    ASSERT_EQ(RunProcessCapturingOutput({"unzip", "-p", zipPath}, "", plain), 0);

    // Both readings of start-up, the counts and the whole header, read the
    // stream that loading the files left: the plain archive.
    MakePluginFile(zipStream);
    // Loading runs on the GUI thread and has finished when RunSync returns, so the stream can be
    // examined from here.
    GetGuiThread().RunSync([] { LoadEmbeddedFiles(); });
    CMemFile* stream = GetEmbeddedSchematicStream();
    ASSERT_NE(stream, nullptr);
    std::string waiting(static_cast<std::size_t>(stream->GetLength()), '\0');
    // The read needs the start of the stream and leaves the position at its end. The creation
    // below must therefore rewind before it parses.
    stream->SeekToBegin();
    stream->Read(waiting.data(), static_cast<UINT>(waiting.size()));
    EXPECT_EQ(waiting, plain);

    AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(effect, nullptr);
    Dispatch(effect, effClose);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginEntry, AZippedSchematicThatUnpacksBeyondTheLimitSaysFileCorrupted)
{
    // One byte over the limit once unpacked, though the zip itself is small because zeros compress
    // well.
    const std::string bomb = ZipOfZeros(static_cast<unsigned long>(SchematicArchive::kMaxUnpackedSize) + 1);
    MakePluginFile(std::vector<BYTE>(bomb.begin(), bomb.end()));
    EXPECT_EQ(CreatePluginInstance(&FakeHost::Callback), nullptr);
    EXPECT_EQ(m_messages, std::vector<std::string>{"File corrupted!"});
    // Unlike the stream refused for a missing host version, the rejected one is not kept for the
    // next call.
    EXPECT_FALSE(AreEmbeddedFilesLoaded());
}

TEST_F(PluginEntry, HostsCreatingInstancesOnSeveralThreadsAtOnceGetThemAll)
{
    MakePluginFile(ExampleHeader());
    // Four threads raise it at once, so it has to be atomic. The threads only count successes, and
    // the check of 4 x 10 = 40 follows after they are joined.
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                if (AEffect* effect = CreatePluginInstance(&FakeHost::Callback)) {
                    ++made;
                    Dispatch(effect, effClose);
                }
            }
        });
    // The lambdas refer to locals of this test, and destroying a thread that is still joinable
    // ends the process.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(made.load(), 40);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginEntry, ConstructionAndGuiSideCallsRunOnTheGuiThreadEventsOnTheCallersThread)
{
    MakePluginFile(ExampleHeader());
    AEffect* effect = CreatePluginInstance(&FakeHost::Callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(FakeHost::Get().canDoOnGuiThread); // asked while constructing

    VstEvents none{};
    Dispatch(effect, effProcessEvents, 0, 0, &none);
    EXPECT_FALSE(FakeHost::Get().timeOnGuiThread);
    // Null buffers are passed on purpose: with this schematic the call has to cope without inputs
    // and outputs.
    effect->processReplacing(effect, nullptr, nullptr, 16);
    EXPECT_FALSE(FakeHost::Get().timeOnGuiThread);
    Dispatch(effect, effClose);
}

TEST_F(PluginEntry, NullHostGetsNull)
{
    // With a good file in place, null can only be due to the missing callback.
    MakePluginFile(ExampleHeader());
    EXPECT_EQ(CreatePluginInstance(nullptr), nullptr);
}

} // namespace

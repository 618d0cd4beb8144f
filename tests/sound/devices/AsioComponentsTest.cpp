// The multichannel driver components over a fake driver: the channel
// update and its spares, the saved connector counts, the input's code and
// a block rendered from a schematic through the driver's buffer switch.

#include "AsioDriverTestSupport.h"

#include "../StreamTestFixture.h"
#include "../../support/ArchiveBytes.h"
#include "sound/EngineMutex.h"
#include "../../support/ScopedRunMode.h"

#include "platform/File.h"
#include "platform/MessageBox.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/InstStreamAsio.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace qmtest;

namespace {

// Per sample sin(k n) with n counting 1, 2, ... 99, 0, 1, ...: 441 Hz at
// 44.1 kHz, a period of exactly 100 samples.
const char* const kSineKey = "test-sine-100";
// The counter rises before it is used, so the first sample is sin(k * 1), and it wraps from 99 to
// 0. Three fst store lanes 0 to 2 and leave the value on the x87 stack; the final fstp stores lane
// 3 and pops it. Without that pop the eight-register stack would fill up after a few samples.
const char* const kSineText =
    "float k=0.0628318530718;int cnt=0;mov eax,cnt[0];inc eax;cmp eax,100;jl keep;mov eax,0;keep:"
    "mov cnt[0],eax;fild cnt[0];fmul k[0];fsin;fst out0[0];fst out0[1];fst out0[2];fstp out0[3];";

float ExpectedSine(int n)
{
    // The constant is rounded to float before it is widened, because the schematic holds k as a
    // float; the product and the sine are then taken in higher precision, as on the x87.
    return static_cast<float>(std::sin(static_cast<double>(0.0628318530718f) * (n % 100)));
}

class AsioComponentsTest : public StreamTest {
protected:
    CInstStreamAsioOut* AddOutput() { return Add<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &synth, 200, 10); }
    CInstStreamAsioIn* AddInput() { return Add<CInstStreamAsioIn>(CInstStreamAsioIn::kTypeId, &synth, 1, 10); }
    // Stops what runs and chooses the option afresh with the fake's counts.
    void Choose(CInstStreamAsioBase* component, int option)
    {
        // The driver's channel counts are read when it is opened, so fake.setup has to be changed
        // before Choose is called.
        if (component->HasDriverChosen())
            component->DeselectOption(component->GetSelectedIndex());
        component->SelectOption(option, 1);
    }
    std::vector<CString> InputNames(CInst* c)
    {
        std::vector<CString> names;
        for (int i = 0; i < c->GetInputCount(); ++i)
            names.push_back(c->GetInput(i)->GetName());
        return names;
    }

    ScopedRunMode runMode{0};
    // Declared after runMode and so destroyed before it; both go before the members of StreamTest.
    ScopedFakeAsioDriver fake;
};

} // namespace

TEST_F(AsioComponentsTest, UnlinkedInputsBeyondTheDriverBecomeSparesAndComeBackInOrder)
{
    CInstStreamAsioOut* out = AddOutput();
    EXPECT_EQ(out->GetInputCount(), 0) << "no driver open";
    EXPECT_EQ(out->GetOptions(), (std::vector<CString>{"Fake Driver", "Second Fake"}));
    fake.setup.outputs = 4;
    Choose(out, 0);
    ASSERT_EQ(out->GetInputCount(), 4);
    EXPECT_EQ(AudioDriverState.load(), adsAsio);
    EXPECT_EQ(InputNames(out), (std::vector<CString>{"Out 1", "Out 2", "Out 3", "Out 4"}));
    EXPECT_EQ(out->GetVisibleRows(), 11);
    // The pointers are kept so that the test can tell the same connectors coming back from new
    // ones with equal names.
    CConnectorIn* third = out->GetInput(2);
    CConnectorIn* fourth = out->GetInput(3);

    fake.setup.outputs = 2;
    Choose(out, 1);
    // Inputs 2 and 3 have no link and are set aside as spares, not deleted.
    EXPECT_EQ(out->GetInputCount(), 2);
    EXPECT_EQ(out->GetSpareCount(), 2);
    fake.setup.outputs = 4;
    Choose(out, 0);
    ASSERT_EQ(out->GetInputCount(), 4);
    EXPECT_EQ(out->GetInput(2), third);
    EXPECT_EQ(out->GetInput(3), fourth);
    // Order matters here: index 3 has to go to the former fourth input, together with its row.
    EXPECT_EQ(out->GetInput(3)->GetIndex(), 3);
    EXPECT_EQ(out->GetInput(3)->GetYOffset(), 9);

    // A linked input keeps itself and every input before it.
    CTextStream* source = AddText("pass", "movaps xmm0,in0;movaps out0,xmm0;", {ctStream}, {ctStream});
    Connect(source, 0, out, 3);
    fake.setup.outputs = 2;
    Choose(out, 1);
    ASSERT_EQ(out->GetInputCount(), 4);
    EXPECT_EQ(out->GetSpareCount(), 0);
    // Input 3 stays because of its link, and input 2 stays, though unlinked, because indexes have
    // no gaps. Both lie beyond the driver's two channels, which the name and the template type
    // show.
    EXPECT_EQ(InputNames(out), (std::vector<CString>{"Out 1", "Out 2", "*not applicable", "*not applicable"}));
    EXPECT_EQ(out->GetInput(1)->GetType(), ctMono);
    EXPECT_EQ(out->GetInput(2)->GetType(), ctTemplate);
    EXPECT_EQ(out->GetInput(3)->GetType(), ctTemplate);
    out->DeselectOption(1);
    EXPECT_EQ(AudioDriverState.load(), adsNone);
    EXPECT_EQ(AsioGetDriverIndex(), -1);
}

TEST_F(AsioComponentsTest, ADriverThatFailsSaysSoWhileItIsChosenWithTheEngineLockReleased)
{
    // The box waits for the user: under the engine lock the engine timer
    // and every audio block would wait with it for as long as it stays.
    CInstStreamAsioOut* out = AddOutput();
    // Whether another thread can take the engine lock, which the engine
    // timer takes for a moment every 10 ms: given seconds for it, so that
    // only a lock held throughout counts.
    const auto othersCanLock = [] {
        bool taken = false;
        std::thread other([&taken] {
            // The attempt is made on a second thread, because the handler itself runs on the
            // thread that made the choice, which could be the holder of the lock.
            taken = TryLockEngine(5000);
            if (taken)
                UnlockEngine();
        });
        // The join must come before taken is read, since nothing else orders the two threads.
        other.join();
        return taken;
    };
    struct Shown {
        std::string text;
        bool othersCouldLock;
    };
    const struct {
        const char* step;
        const char* text;
    } failures[] = {{"init", "ASIO Error: Couldn't initialise driver"},
                    {"start", "ASIO Error : Couldn't start audio stream"}};
    for (const auto& failure : failures) {
        std::vector<Shown> shown;
        // Stands in for the box for one pass of the loop and answers at once, so Choose can
        // return. It writes to shown, which is declared first and therefore outlives it.
        qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
            shown.push_back({request.text, othersCanLock()});
            return IDOK;
        });
        // Names the step at which the fake driver refuses; the second pass gets through init and
        // fails at start.
        fake.setup.failAt = failure.step;
        Choose(out, 0);
        EXPECT_EQ(AudioDriverState.load(), adsNone) << failure.step;
        // An assertion that ends the test, since shown[0] is read next.
        ASSERT_EQ(shown.size(), 1u) << failure.step << ": one box, before the choice returns";
        EXPECT_EQ(shown[0].text, failure.text);
        EXPECT_TRUE(shown[0].othersCouldLock) << failure.step << ": the box showed under the engine lock";
    }
}

TEST_F(AsioComponentsTest, BothComponentsShowTheDriverEitherOneChose)
{
    CInstStreamAsioIn* in = AddInput();
    CInstStreamAsioOut* out = AddOutput();
    fake.setup.inputs = 3;
    // Chosen through the input component only; the output component must take over the index and
    // set up its own channels, two by the fake's default.
    in->SelectOption(1, 1);
    EXPECT_EQ(out->GetSelectedIndex(), 1);
    EXPECT_EQ(in->GetOutputCount(), 3);
    EXPECT_EQ(out->GetInputCount(), 2);
    // Stopped from the other side, to show that neither component owns the choice.
    out->DeselectOption(1);
    EXPECT_EQ(in->GetSelectedIndex(), -1) << "stopping resets both selectors";
    EXPECT_EQ(out->GetSelectedIndex(), -1);
    EXPECT_EQ(AudioDriverState.load(), adsNone);
}

TEST_F(AsioComponentsTest, SavedConnectorCountsComeBackWithoutADriver)
{
    fake.setup.outputs = 8;
    fake.setup.inputs = 5;
    CInstStreamAsioOut* out = AddOutput();
    Choose(out, 0);
    CInstStreamAsioIn* in = AddInput();
    // This input was added after the driver had been opened, so the update is asked for by hand
    // before saving.
    in->UpdateChannels();
    const std::vector<BYTE> outRecord = SavedBytes([&](CArchive& ar) { out->SaveData(ar); });
    const std::vector<BYTE> inRecord = SavedBytes([&](CArchive& ar) { in->SaveData(ar); });
    ASSERT_EQ(outRecord.size(), 16u);
    // The connector count is the last four bytes of the record, low byte first, so a small count
    // is visible in byte 12 alone.
    EXPECT_EQ(outRecord[12], 8);
    EXPECT_EQ(inRecord[12], 5);
    out->DeselectOption(0);

    // With no driver installed, the counts seen after loading can come only from the record.
    InstalledAsioDrivers().clear();
    auto load = [](CInst* c, std::vector<BYTE> bytes) {
        CMemFile file;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        c->LoadData(ar, 160);
    };
    CInstStreamAsioOut* loadedOut = AddOutput();
    load(loadedOut, outRecord);
    EXPECT_EQ(loadedOut->GetInputCount(), 8);
    EXPECT_EQ(loadedOut->GetSelectedIndex(), -1) << "the saved driver is not installed";
    CInstStreamAsioIn* loadedIn = AddInput();
    load(loadedIn, inRecord);
    EXPECT_EQ(loadedIn->GetOutputCount(), 5);
    // A damaged count is served on the 32 channels at most.
    std::vector<BYTE> damaged = outRecord;
    // The four bytes FF FF FF 7F read as 2147483647, the largest 32-bit integer. Loading must cut
    // it to 32 instead of creating that many connectors.
    damaged[12] = damaged[13] = damaged[14] = 0xFF;
    damaged[15] = 0x7F;
    CInstStreamAsioOut* huge = AddOutput();
    load(huge, damaged);
    EXPECT_EQ(huge->GetInputCount(), 32);
}

TEST_F(AsioComponentsTest, InputCodeCopiesEveryChannelIntoItsLanesAndWrapsAtTheBlock)
{
    fake.setup.inputs = 3;
    CInstStreamAsioIn* in = AddInput();
    ASSERT_NE(in->GetCode(), nullptr);
    // Opened directly, without a selector, so the input learns its channels only through the
    // UpdateChannels call that follows.
    AsioOpenDriver(0, nullptr);
    in->UpdateChannels();
    std::vector<float> a = {0.25f, -0.5f}, b = {1.5f, 2.5f}, c = {-1.0f, 4.0f};
    float* buffers[3] = {a.data(), b.data(), c.data()};
    // Two samples for each of three channels. The loop runs the code three times, so the last run
    // goes one past the block.
    in->ReceiveInput(buffers, 2, 3);
    for (int sample = 0; sample < 3; ++sample) {
        RunOnce(in, 500 + sample);
        // The third run reads sample 0 again: 2 % 2 = 0.
        const int k = sample % 2;
        for (int channel = 0; channel < 3; ++channel) {
            // A mono channel fills all four lanes with the same value, and each is compared.
            const float* lanes = Lanes(in->R2L_GetOffset(0, static_cast<short>(channel)));
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ(lanes[lane], buffers[channel][k]) << "sample " << sample << " channel " << channel;
        }
    }
    EXPECT_EQ(in->R2L_GetOffset(0, 32), 0) << "beyond the channels: the zero area";
}

TEST_F(AsioComponentsTest, ASineSchematicRendersIntoTheDriversBuffers)
{
    fake.setup.outputs = 2;
    fake.setup.bufferSize = 256;
    fake.setup.rate = 44100.0;
    CInstStreamAsioOut* out = AddOutput();
    // Has to come before the link, because the output has no inputs until a driver is open.
    Choose(out, 0);
    CTextStream* sine = AddText(kSineKey, kSineText, {}, {ctStream});
    Connect(sine, 0, out, 0);
    ++engine.generation;
    synth.Rebuild();
    ASSERT_TRUE(out->IsCompiled());
    EXPECT_EQ(synth.GetSampleRate(), 44100.0f);
    for (int block = 0; block < 2; ++block) {
        // The driver alternates between two buffer halves, and the index passed says which one to
        // fill: 0 in the first pass, 1 in the second.
        fake.setup.callbacks->bufferSwitch(block, 1);
        // Each channel has two consecutive buffers, with the fake's two inputs in front. Output 0
        // is therefore channel 2 and found at 4 + block, and output 1 at 6 + block.
        const auto* left = reinterpret_cast<const float*>(fake.setup.memory[std::size_t(2 * 2 + block)].data());
        const auto* right = reinterpret_cast<const float*>(fake.setup.memory[std::size_t(2 * 3 + block)].data());
        for (int k = 0; k < 256; ++k) {
            // The sine's counter starts at 1 and runs on across blocks, so the second block must
            // begin at n = 257, which is step 57 of the period.
            const int n = block * 256 + k + 1;
            ASSERT_NEAR(left[k], ExpectedSine(n), 1e-6f) << "sample " << n;
            ASSERT_EQ(right[k], 0.0f) << "an unlinked channel is silent";
        }
    }
    EXPECT_NE(out->R2L_GetString(synth.GetRunTimeIdCounter(), 0).Find("***** Sample Rate *****"), -1);
    out->DeselectOption(0);
    // Stopping the driver also drops the compiled routine, and the listing says so.
    EXPECT_EQ(out->R2L_GetString(0, 0), CString("No audio code compiled"));
}

// The modulation matrix: routing texts, growing inputs and outputs, saved
// data, the machine code it writes (decoded by objdump) and a compiled
// process that sums two inputs into one output and clears the others.

#include "../adaptive/AdaptiveFixture.h"
#include "RoutingStreamFixture.h"
#include "components/data/routing/InstModMatrix.h"
#include "platform/Gdiplus.h"
#include "tests/asm/GnuBinutils.h"

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace qmtest;

// A stream output whose data slot is where the test says.
class CFixedSlot : public CInst {
public:
    using CInst::CInst;
    // The id and the index are ignored, so the offset that ends up in the emitted instructions is
    // the number the test chose and the expected bytes can be written out by hand.
    int R2L_GetOffset(int, short) override { return slot; }
    int slot = 0;
};

// A saved record: type, data inputs, data outputs, routing text.
std::vector<BYTE> Record(int type, int inputs, int outputs, const std::string& text)
{
    std::vector<BYTE> bytes;
    // Each int is written as four bytes with the low byte first, so 3 becomes 3, 0, 0, 0. The cast
    // to unsigned keeps the shift well defined for a negative value.
    for (int value : {type, inputs, outputs})
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<BYTE>(static_cast<unsigned>(value) >> (8 * k)));
    // The length takes a single byte in front of the characters, so this helper is for short
    // texts: "0,0" becomes 3, '0', ',', '0'.
    bytes.push_back(static_cast<BYTE>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

class ModMatrixTest : public AdaptiveFixture {
protected:
    // Builds a Stream matrix straight from a saved record, with no links at all, so the routing
    // text and the connector counts can be tested on their own.
    CInstModMatrix* Loaded(int inputs, int outputs, const std::string& text = "")
    {
        return LoadInto<CInstModMatrix>(541, Record(ctStream, inputs, outputs, text), 160);
    }
    // The sink's input gets its type before the link is made, because the link is what carries the
    // type over to the matrix.
    CSink* StreamSink(CInst* from, int output)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(ctStream);
        Link(from, output, sink, 0);
        return sink;
    }
    CFixedSlot* Slot(int type, int slot)
    {
        auto* source = static_cast<CFixedSlot*>(
            root->GetContents().AddComponent(std::make_unique<CFixedSlot>(kSourceType, &engine, root.get(), 0, 0)));
        // The type has to be set before the caller links this output, as the matrix takes its own
        // type from the link.
        source->GetOutput(0)->SetType(type);
        source->slot = slot;
        return source;
    }
    // A matrix of the type with its text linked, slots at 0x20 and 0x40 on
    // its two data inputs, three linked data outputs, offsets from 0x60.
    CInstModMatrix* Wired(int type, const char* text)
    {
        auto* matrix = Add<CInstModMatrix>(541);
        CSource* routing = Source(ctString);
        routing->s = text;
        Link(routing, 0, matrix, 0);
        Link(Slot(type, 0x20), 0, matrix, 1);
        Link(Slot(type, 0x40), 0, matrix, 2);
        // Linking output j makes the matrix grow the next spare, so the outputs must be linked in
        // ascending order for j + 1 to exist in the next round.
        for (int j = 0; j < 3; ++j)
            StreamSink(matrix, j);
        int offset = 0x60;
        // The offset is passed by reference and moves on as slots are handed out. With 16 bytes
        // for each output, the three data outputs land at 0x60, 0x70 and 0x80, the addresses the
        // emitted code is checked against.
        matrix->R2L_AllocateOffsets(Id(), offset, 0);
        return matrix;
    }
    std::vector<BYTE> Compiled(CInstModMatrix& matrix, int stage)
    {
        std::vector<BYTE> code(256);
        int position = 0;
        // The scope is given the buffer and its size and has to live through the compile call.
        // Afterwards position holds the number of bytes written, and the buffer is cut to that
        // length.
        CRoutineLinkScope scope(code.data(), static_cast<int>(code.size()));
        matrix.R2L_Compile(Id(), stage, code.data(), position, 0);
        code.resize(static_cast<std::size_t>(position));
        return code;
    }
};

TEST_F(ModMatrixTest, RoutingTextsGivePairsWithinTheDataConnectors)
{
    CInstModMatrix* matrix = Loaded(2, 3);
    using Routes = std::vector<std::vector<int>>;
    // The numbers are read in pairs of input and output. "0, 0, 1, 0\r\n1, 2" gives 0 to 0, 1 to 0
    // and 1 to 2, with the line break accepted as white space or separator. In "0,1,2" the last
    // number has no partner and is dropped. In "0,,1" the empty field counts as 0, which gives 0
    // to 0 and leaves the 1 over. A pair given twice is kept twice.
    const struct {
        const char* text;
        Routes sources; // per data output
    } cases[] = {
        {"0, 0, 1, 0\r\n1, 2", {{0, 1}, {}, {1}}},
        {"0,1,2", {{}, {0}, {}}},
        {"0,,1", {{0}, {}, {}}},
        {"2,0, 0,3, -1,0", {{}, {}, {}}}, // the spare input, the spare output, a negative number
        {"1,1,1,1", {{}, {1, 1}, {}}},
        {"", {{}, {}, {}}},
    };
    for (const auto& c : cases) {
        // One matrix serves all rows, so a parse must replace the earlier routes and not add to
        // them; the empty text in the last row has to leave none.
        matrix->ParseRouting(c.text);
        Routes sources;
        for (int j = 0; j < 3; ++j)
            sources.push_back(matrix->GetSources(j));
        EXPECT_EQ(sources, c.sources) << c.text;
    }
    matrix->ParseRouting("0, 0, 1, 0\r\n1, 2");
    // The same routes seen from the input side: input 1 feeds outputs 0 and 2.
    EXPECT_EQ(matrix->GetDestinations(1), (std::vector<int>{0, 2}));
}

// The routes are re-parsed on the trigger's thread while the GUI thread
// draws them: the drawing reads a copy taken under the matrix's lock, so
// both run at once without a torn read (helgrind checks the same run), and
// the last text's routes are what stays.
TEST_F(ModMatrixTest, RoutesReparsedWhileTheGuiThreadDrawsStayWhole)
{
    auto* matrix = Add<CInstModMatrix>(541);
    CSource* routing = Source(ctString);
    Link(routing, 0, matrix, 0);
    Link(Slot(ctFloat, 0), 0, matrix, 1);
    Link(Slot(ctFloat, 0), 0, matrix, 2);
    for (int j = 0; j < 3; ++j)
        Link(matrix, j, Add<CSink>(kSinkType), 0);
    // The two texts give five routes and one route, so the route list changes its length with
    // every parse while the other thread is drawing.
    const char* const texts[] = {"0,0, 1,0, 1,1, 1,2, 0,2", "1,2"};
    constexpr int kRounds = 2000;
    std::atomic<bool> parsing{true};
    std::thread parser([&] {
        for (int k = 0; k < kRounds; ++k) {
            // While the parser thread runs, the test changes the source's text on that thread
            // only. The trigger that follows makes the matrix pull and parse it there.
            routing->s = texts[k % 2];
            matrix->L2R_TriggerId(Id(), 0);
        }
        parsing = false;
    });
    int draws = 0;
    Gdiplus::Bitmap bitmap(64, 64, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&bitmap);
    // The second condition forces at least one drawing even when the parser finishes before this
    // loop is first reached.
    while (parsing || draws == 0) {
        matrix->DrawAt(graphics, PointF(0.0f, 0.0f), 2.0f, 0);
        ++draws;
    }
    // The join must come before the checks, so that the last parse is complete. Round 1999 is odd,
    // so the text that stays is "1,2".
    parser.join();
    EXPECT_EQ(matrix->GetRoutingText(), CString(texts[(kRounds - 1) % 2]));
    EXPECT_EQ(matrix->GetDestinations(1), (std::vector<int>{2}));
    EXPECT_EQ(matrix->GetSources(2), (std::vector<int>{1}));
}

TEST_F(ModMatrixTest, SavedRecordRoundTripsWithCountsAndRoutes)
{
    CInstModMatrix* matrix = Loaded(2, 3, "0,0");
    // The types are listed inputs first, then outputs. The saved counts 2 and 3 leave out the text
    // input and the spare at the end of each side, hence four inputs and four outputs.
    EXPECT_EQ(TypesOf(*matrix),
              (std::vector<int>{ctString, ctStream, ctStream, ctTemplate, ctStream, ctStream, ctStream, ctTemplate}));
    EXPECT_EQ(matrix->GetSources(0), (std::vector<int>{0}));
    EXPECT_EQ(SaveDataOf(*matrix), (std::vector<BYTE>{0x27, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 3, '0', ',', '0'}));
}

TEST_F(ModMatrixTest, ConnectorsGrowOnBothSidesAndTakeTheirTypes)
{
    auto* matrix = Add<CInstModMatrix>(541);
    StreamSink(matrix, 0);
    EXPECT_EQ(TypesOf(*matrix), (std::vector<int>{ctString, ctTemplate, ctTemplate, ctTemplate}));
    EXPECT_EQ(matrix->GetInputType(), ctStream) << "an output link types the inputs";
    EXPECT_EQ(matrix->GetOutputType(), ctTemplate) << "the outputs wait for an input";
    CSource* source = Source(ctFloat);
    // The link turns the spare input into a data input and adds a new spare behind it. Only now
    // does the already linked output get its type, while both spares stay Template.
    CLink* in = Link(source, 0, matrix, 1);
    EXPECT_EQ(TypesOf(*matrix), (std::vector<int>{ctString, ctStream, ctTemplate, ctStream, ctTemplate}))
        << "a Float source makes the whole matrix Stream";
    Unlink(in);
    // Back to the text input and one spare.
    EXPECT_EQ(matrix->GetInputCount(), 2);

    // Double streams are summed as single precision: the inputs convert.
    auto* doubles = Add<CInstModMatrix>(541);
    Link(Slot(ctStreamDouble, 0), 0, doubles, 1);
    EXPECT_EQ(doubles->GetOutputType(), ctStream);
    EXPECT_EQ(doubles->GetInput(1)->GetType(), ctStream);
}

TEST_F(ModMatrixTest, EmittedMixingCodeDecodesAsLoadsAdditionsAndStores)
{
    // Both inputs go to output 0, which leaves outputs 1 and 2 without a route.
    CInstModMatrix* matrix = Wired(ctStream, "0,0,1,0");
    // Three instructions of seven bytes, each ending in a four-byte displacement with the low byte
    // first: load from 0x20, add from 0x40, store to 0x60.
    const std::vector<BYTE> mixing = {0x0F, 0x28, 0x85, 0x20, 0,    0,    0,    0x0F, 0x58, 0x85, 0x40,
                                      0,    0,    0,    0x0F, 0x29, 0x85, 0x60, 0,    0,    0};
    EXPECT_EQ(Compiled(*matrix, 2), mixing) << "outside stage 1 only routed outputs";
    std::vector<BYTE> cleared = mixing;
    // Stage 1 appends the clearing of the unrouted outputs. One load from 0x1000 serves both
    // stores, to 0x70 and 0x80.
    for (BYTE b : {0x0F, 0x28, 0x85, 0x00, 0x10, 0x00, 0x00, 0x0F, 0x29, 0x85, 0x70,
                   0x00, 0x00, 0x00, 0x0F, 0x29, 0x85, 0x80, 0x00, 0x00, 0x00})
        cleared.push_back(b);
    const std::vector<BYTE> stage1 = Compiled(*matrix, 1);
    EXPECT_EQ(stage1, cleared);

    // The byte comparisons above have already run at this point, so a machine without the tools
    // skips only the disassembly.
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils not installed";
    // The keys are the byte offsets of the instructions within the routine, seven apart.
    const std::map<size_t, std::string> expected = {
        {0, "movaps xmm0,XMMWORD PTR [ebp+0x20]"},  {7, "addps xmm0,XMMWORD PTR [ebp+0x40]"},
        {14, "movaps XMMWORD PTR [ebp+0x60],xmm0"}, {21, "movaps xmm0,XMMWORD PTR [ebp+0x1000]"},
        {28, "movaps XMMWORD PTR [ebp+0x70],xmm0"}, {35, "movaps XMMWORD PTR [ebp+0x80],xmm0"},
    };
    EXPECT_EQ(GnuDisassemble(stage1, false), expected);
    // Boolean masks are combined with a bitwise or.
    CInstModMatrix* masks = Wired(ctStreamBoolean, "0,0,1,0");
    EXPECT_EQ(GnuDisassemble(Compiled(*masks, 2), false).at(7), "orps xmm0,XMMWORD PTR [ebp+0x40]");
}

class ModMatrixStreamTest : public RoutingStreamTest {};

TEST_F(ModMatrixStreamTest, TwoInputsSumIntoAnOutputAndUnroutedOutputsAreCleared)
{
    auto* matrix = Make<CInstModMatrix>(541);
    auto* routing = Add<CIndexSource>();
    // This source starts as an Int output. It is changed to String before wiring so that the
    // matrix can take the routing text from it.
    routing->GetOutput(0)->SetType(ctString);
    routing->text = "0,0,1,0";
    Wire(routing, 0, matrix, 0);
    Wire(AddText("k25", "float k=2.5;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream}), 0, matrix, 1);
    Wire(AddText("k4", "float k=4.0;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream}), 0, matrix, 2);
    // The consumer adds outputs 0 and 1 of the matrix, so one result shows both the routed sum and
    // whatever is left in the unrouted slot.
    CRecordingStream* pair =
        AddRecording("pair", "movaps xmm0,in0;addps xmm0,in1;movaps out0,xmm0;", {ctStream, ctStream}, {ctStream});
    Wire(matrix, 0, pair, 0);
    Wire(matrix, 1, pair, 1);
    ASSERT_EQ(matrix->GetSources(0), (std::vector<int>{0, 1}));

    Prepare(pair, 600);
    float* unrouted = reinterpret_cast<float*>(process->GetData().GetBuffer() + matrix->R2L_GetOffset(600, 1));
    // Filling the slot with 7 proves that the generated code clears it: without the clearing the
    // result would be 2.5 + 4 + 7 = 13.5 and not 6.5.
    std::fill(unrouted, unrouted + 4, 7.0f);
    Link(pair, 600, 1);
    Run();
    EXPECT_EQ(std::vector<float>(unrouted, unrouted + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(Lanes(pair->GetOutOffsets()[0])[0], 6.5f);

    // The same text re-parses without a re-link; a new one re-links each output.
    routing->GetOutput(0)->Trigger(synth.NewRunTimeId());
    EXPECT_EQ(pair->relinks, 0);
    routing->text = "1,1";
    routing->GetOutput(0)->Trigger(synth.NewRunTimeId());
    // Two outputs of the matrix lead to the same consumer, so it hears of the change twice.
    EXPECT_EQ(pair->relinks, 2) << "each linked output";
    Link(pair, 601, 1);
    Run();
    // With "1,1" output 0 is cleared and output 1 carries input 1 alone, so the consumer reads 0 +
    // 4.
    EXPECT_EQ(Lanes(pair->GetOutOffsets()[0])[1], 4.0f);
}

} // namespace

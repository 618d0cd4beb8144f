// The bus group and the bus end: the item-name list, the connector lists
// that follow it, values and triggers carried by name (also across a module
// port and a wireless link), the bus end's stream slots and the copies its
// code makes on a block, the item-wise initialisation passes, and the one
// rebuild of the sound processes after a change of names.

#include "../adaptive/AdaptiveFixture.h"
#include "../../../model/WirelessFixture.h"
#include "../../../support/EngineLockProbe.h"
#include "../../../support/StreamCodeFakes.h"

#include "components/data/wireless/BusItems.h"
#include "components/data/wireless/InstBusEnd.h"
#include "components/data/wireless/InstBusGroup.h"
#include "engine/Synth.h"
#include "engine/TimedEventScheduler.h"
#include "sound/EngineListeners.h"
#include "model/InstAllOut.h"
#include "platform/Gdiplus.h"
#include "model/RunTimeId.h"
#include "platform/ExecutableMemory.h"
#include "asm/DataBlockLayout.h"
#include "sound/GeneratedCode.h"
#include "model/MonoSoundProcess.h"
#include "model/PolyInitInfo.h"
#include "asm/RoutineLinker.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qmtest;

TEST(BusItemNames, SplitAtCommasAndLinesTrimmedWithEmptyNamesKept)
{
    // A comma directly before a line break ends one item only, so "a,\r\nb" gives two names,
    // whereas ",," leaves an empty one between. Text that is empty or only white space gives no
    // items at all, but a lone comma gives two empty ones. Names that differ in case stay apart.
    const struct {
        const char* text;
        StringArray names;
    } cases[] = {
        {" a , b,,c\r\nd ", {"a", "b", "", "c", "d"}},
        {"a,\r\nb", {"a", "b"}},
        {",", {"", ""}},
        {"A,a", {"A", "a"}},
        {"", {}},
        {" \r\n ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBusItemNames(c.text), c.names) << c.text;

    // Builds 300 names, more than one byte can count, so the parser has to cut the list at
    // kMaxBusItems.
    CString many;
    for (int i = 0; i < 300; ++i)
        many += i == 0 ? "n" : ",n";
    EXPECT_EQ(ParseBusItemNames(many).size(), kMaxBusItems) << "a record keeps the count in one byte";
}

TEST(BusItemNames, LabelsAreShortenedWithDotsOrDropped)
{
    // Each character measures one unit, which makes the limits easy to follow: seven letters do
    // not fit in 6, but three letters and three dots do. In 3.5 even one letter with the dots is
    // too long at 4, and the label is dropped rather than shown as bare dots.
    const auto length = [](const CString& text) { return static_cast<float>(text.GetLength()); };
    EXPECT_EQ(FitBusLabel("abcdef", 6.0f, length), CString("abcdef"));
    EXPECT_EQ(FitBusLabel("abcdefg", 6.0f, length), CString("abc..."));
    EXPECT_EQ(FitBusLabel("abcdefg", 4.0f, length), CString("a..."));
    EXPECT_EQ(FitBusLabel("abcdefg", 3.5f, length), CString());
}

// A stream producer for bus items: a 32-byte slot per allocation wave, and
// the poly flag of every initialisation that reaches it.
class CStreamItem : public CInst {
public:
    // The output gets its type here, before any link is made, so that a pin linked to it can take
    // the type over.
    CStreamItem(CInstCustom* parent, int type) : CInst(955, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(type);
    }
    // A second request with the same id returns at once and leaves the offset alone, so an item
    // reached by several paths in a wave gets one slot. With offset 20000 the slot becomes 20000
    // and the caller goes on at 20032.
    void R2L_AllocateOffsets(int id, int& offset, short) override
    {
        if (!UpdateIfChanged(id, lastAllocation))
            return;
        slot = offset;
        offset += 32;
    }
    int R2L_GetOffset(int, short) override { return slot; }
    // Not guarded by the id, unlike the allocation: every arrival adds an entry, so the length of
    // the list shows how many passes reached this item.
    void R2L_InitSound(int, CPolyInitInfo* info, short) override { polyFlags.push_back(info->poly); }

    int lastAllocation = -1;
    int slot = 0;
    std::vector<bool> polyFlags;
};

// A names text whose every read notes whether the engine lock is held.
class CLockProbeNames : public CInst {
public:
    // Takes the type id of the ordinary source, but builds its single string output itself.
    explicit CLockProbeNames(CInstCustom* parent) : CInst(kSourceType, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctString);
    }
    // Linking reads the text as well, so a test has to clear the list before the trigger it wants
    // to judge.
    CString R2L_GetString(int, short) override
    {
        lockedDuringRead.push_back(EngineLockIsHeld());
        return s;
    }

    CString s;
    std::vector<bool> lockedDuringRead;
};

// The real link snippets, so that double and boolean copies run too.
class CLinkSnippets : public FakeCodeTemplates {
public:
    // Compiles a snippet when it is first asked for and keeps it under its number. A number
    // without text leaves an empty entry and gives null. The returned pointer belongs to this
    // object, so the templates must outlive their use by the linking code.
    const CAsmCode* GetLinkCode(int number) override
    {
        auto& code = m_links[number];
        if (!code)
            if (const char* text = GetBuiltinSnippetText(number))
                code = CAsmCompiler::Compile(text, CAsmCode::kTargetX86);
        return code.get();
    }

private:
    std::map<int, std::unique_ptr<CAsmCode>> m_links;
};

// A routine of the prologue, what compile appends for the stages 2, 1 and 3
// (the order in which an output stream builds its routine), and the epilogue.
std::vector<BYTE> LinkRoutine(FakeCodeTemplates& templates, const std::function<void(int, BYTE*, int&)>& compile)
{
    // 0xCC is the one-byte x86 breakpoint, so a gap left between two appended pieces would trap
    // instead of running on unnoticed.
    std::vector<BYTE> routine(1024, 0xCC);
    int position = 0;
    // Covers the whole buffer and has to stay alive through all the appends below, since it is
    // also what reports an overflow.
    CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
    EXPECT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(0)->GetStageCode(1), 3));
    // The position is handed on by reference from stage to stage, so each one continues where the
    // last one ended.
    for (int stage : {2, 1, 3})
        compile(stage, routine.data(), position);
    EXPECT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(1)->GetStageCode(1), 2));
    // Checked before the buffer is trimmed: a routine cut off at 1024 bytes must not be taken for
    // a complete one.
    EXPECT_FALSE(scope.Overflowed());
    routine.resize(static_cast<std::size_t>(position));
    return routine;
}

// Runs the routine once, for sample 0, on the block.
bool RunRoutine(const std::vector<BYTE>& routine, BYTE* block)
{
    // Returns false if no executable memory is available or the guarded run reports failure. The
    // bytes run at another address than the one they were appended at, so a relative jump out of
    // the routine would miss its target.
    BYTE* code = nullptr;
    DWORD capacity = 0;
    if (!AllocateExecutableBuffer(code, capacity, static_cast<DWORD>(routine.size())))
        return false;
    std::memcpy(code, routine.data(), routine.size());
    // The result is kept until the buffer has been freed, so a failed run gives the memory back
    // too.
    const bool ran = RunGeneratedCodeGuarded(code, capacity, 0, block);
    FreeExecutableBuffer(code, capacity);
    return ran;
}

// The helpers take the module to work in, because some tests place the two ends of a bus in
// different modules. Components belong to the contents of their module; the tests hold plain
// pointers to them.
class BusTest : public AdaptiveFixture {
protected:
    // The cast gives null when the type id creates something other than T, so a wrong pair of id
    // and class shows at the first use.
    template <class T = CInst>
    T* AddTo(CInstCustom* module, short typeId)
    {
        return dynamic_cast<T*>(module->GetContents().AddComponent(module->CreateComponent(typeId, &engine, 10, 10)));
    }
    // CreateLink takes both components first and then the pin numbers, unlike this helper. Both
    // pins are told of the change by hand, the input before the output, so that types and names
    // follow the new link.
    CLink* LinkIn(CInstCustom* module, CInst* from, int output, CInst* to, int input)
    {
        CLink* link = module->CreateLink(from, to, output, input);
        EXPECT_NE(link, nullptr);
        to->GetInput(input)->OnLinksChanged();
        from->GetOutput(output)->OnLinksChanged();
        return link;
    }
    // A names text linked into input 0 of component in module.
    CSource* Names(CInst* component, const char* text, CInstCustom* module = nullptr)
    {
        module = module ? module : root.get();
        auto* names = AddTo<CSource>(module, kSourceType);
        // Type and text are ready before the link is made, because the component reads its names
        // as soon as it is linked.
        names->GetOutput(0)->SetType(ctString);
        names->s = text;
        LinkIn(module, names, 0, component, 0);
        return names;
    }
    // The type is set before linking, since an output of a bus end takes its type from what it is
    // linked to. Triggers caused by the link are dropped, so the caller starts with an empty list.
    CSink* SinkOf(CInst* from, int output, int type)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(type);
        Link(from, output, sink, 0);
        sink->triggers.clear();
        return sink;
    }
    // Added as a ready object and not through CreateComponent, which works from a type id. The
    // contents take ownership, and the cast is sound because the object was made as a CStreamItem
    // just here.
    CStreamItem* StreamItem(int type)
    {
        return static_cast<CStreamItem*>(
            root->GetContents().AddComponent(std::make_unique<CStreamItem>(root.get(), type)));
    }
    static std::vector<std::string> Labels(CInst& c, bool inputs)
    {
        std::vector<std::string> labels;
        const int count = inputs ? c.GetInputCount() : c.GetOutputCount();
        // Input 0 carries the names text and is no item, so inputs are listed from 1; outputs are
        // items from 0 on. Parked pins are outside the counts and do not appear.
        for (int i = inputs ? 1 : 0; i < count; ++i)
            labels.emplace_back(inputs ? c.GetInput(i)->GetName().GetString() : c.GetOutput(i)->GetName().GetString());
        return labels;
    }
};

TEST_F(BusTest, GroupInputsFollowTheNamesAndLinkedSurplusStays)
{
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    CSource* names = Names(group, "a, b,,c");
    EXPECT_EQ(Labels(*group, true), (std::vector<std::string>{"a", "b", "", "c"}));
    // Rows are two units apart, so pin 2 sits at 3 + 2 x 2 = 7.
    EXPECT_EQ(group->GetInput(2)->GetYOffset(), 7) << "item rows follow the pin index";
    CLink* linked = Link(Source(ctFloat), 0, group, 3);
    EXPECT_EQ(group->GetInput(3)->GetType(), ctFloat);

    // Only item 1 has a name now. Input 3 is still linked and must keep its index, which also
    // holds input 2 in place, while the unlinked input 4 can go to the reserve.
    names->s = "a";
    group->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(Labels(*group, true), (std::vector<std::string>{"a", "*not applicable", "*not applicable"}))
        << "input 2 stays before the linked input 3; input 4 is parked";
    // The surplus input loses its Float type although its link remains.
    EXPECT_EQ(group->GetInput(3)->GetType(), ctTemplate);
    EXPECT_EQ(group->GetReserveCount(), 1u);

    // With the link gone nothing holds the surplus: inputs 2 and 3 join input 4 in the reserve,
    // leaving the names input and "a".
    Unlink(linked);
    EXPECT_EQ(group->GetInputCount(), 2);
    ASSERT_EQ(group->GetReserveCount(), 3u);
    CConnectorIn* parked = group->GetInputConnector(2);
    ASSERT_NE(parked, nullptr) << "parked inputs stay reachable after the live ones";
    EXPECT_EQ(parked->GetIndex(), 2);
    names->s = "a,b";
    group->L2R_TriggerId(Id(), 0);
    // The same object returns, not merely an equal one, so a pointer to a parked input remains
    // good when its name comes back.
    EXPECT_EQ(group->GetInput(2), parked) << "parked inputs come back first";
    EXPECT_EQ(Labels(*group, true), (std::vector<std::string>{"a", "b"}));
}

// The audio side walks a bus component's pins under the engine lock, and
// a names trigger may come on any thread: the names are read and the pins
// changed under that lock, on the group's inputs and the end's outputs.
TEST_F(BusTest, ANamesTriggerChangesTheBusPinsUnderTheEngineLock)
{
    // One test body serves both components; the flag tells on which side the items are, because
    // Labels has to look at inputs for the group and outputs for the end.
    const struct {
        short typeId;
        bool itemsAreInputs;
    } cases[] = {{CInstBusGroup::kTypeId, true}, {CInstBusEnd::kTypeId, false}};
    for (const auto& c : cases) {
        CInst* bus = Add(c.typeId);
        auto* names = static_cast<CLockProbeNames*>(
            root->GetContents().AddComponent(std::make_unique<CLockProbeNames>(root.get())));
        names->s = "a, b";
        LinkIn(root.get(), names, 0, bus, 0);
        // The third name is added without a trigger, and the reads made while linking are
        // forgotten. Whatever is recorded afterwards comes from the trigger alone.
        names->s = "a, b, c";
        names->lockedDuringRead.clear();
        bus->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(Labels(*bus, c.itemsAreInputs), (std::vector<std::string>{"a", "b", "c"})) << c.typeId;
        // Without this check a component that never read its names would pass, since the
        // comparison below holds for two empty lists.
        ASSERT_FALSE(names->lockedDuringRead.empty()) << c.typeId;
        EXPECT_EQ(names->lockedDuringRead, std::vector<bool>(names->lockedDuringRead.size(), true)) << c.typeId;
    }
}

// Item labels are tabs on the item rows, on the left of a group and on the
// right of a bus end; an empty name draws none.
TEST_F(BusTest, ItemLabelsAreDrawnOnTheirRows)
{
    constexpr float kZoom = 10.0f;
    constexpr Gdiplus::ARGB kTab = 0xFF808080;
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(group, "a,,c");
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Names(end, "a,,c");
    // Row i's tab runs from y 22 + 20 i to 38 + 20 i; a point just inside
    // its top edge, clear of the connector and of the text.
    const struct {
        // The names input shifts a group's items by one row, so "a,,c" has tabs on rows 1 and 3
        // there but on rows 0 and 2 of the bus end.
        CInst* component;
        int x;
        std::vector<int> tabRows, plainRows;
    } cases[] = {
        {group, 10, {1, 3}, {2}},
        {end, 50, {0, 2}, {1}},
    };
    for (const auto& c : cases) {
        Gdiplus::Bitmap bitmap(100, 120, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        // An opaque black ground differs from the tab colour, so a row where nothing was drawn
        // cannot be mistaken for a tab.
        graphics.Clear(Gdiplus::Color(0xFF000000));
        c.component->DrawAt(graphics, PointF(0.0f, 0.0f), kZoom, 0);
        // Samples one pixel below the tab's top edge: row 1 starts at 42 and is read at 43.
        const auto pixel = [&](int row) {
            Gdiplus::Color colour;
            bitmap.GetPixel(c.x, 23 + 20 * row, &colour);
            return colour.GetValue();
        };
        for (int row : c.tabRows)
            EXPECT_EQ(pixel(row), kTab) << c.component->GetTypeId() << " row " << row;
        for (int row : c.plainRows)
            EXPECT_NE(pixel(row), kTab) << c.component->GetTypeId() << " row " << row;
    }
    // The group stands at (10, 10), is 6 wide and has four inputs, the names and three items. At
    // zoom 2 this gives x = 2 x 9, width = 2 x 8 and height = 2 x (2 x 5 + 1) = 22.
    const RectF rect = group->GetRect(2.0f);
    EXPECT_EQ(std::vector<float>({rect.X, rect.Y, rect.Width, rect.Height}),
              std::vector<float>({18.0f, 20.0f, 16.0f, 2.0f * (2 * 5 + 1)}))
        << "(x - 1, y, width + 2, 2 x (inputs + 1) + 1) at zoom 2";
}

TEST_F(BusTest, RecordsKeepTheCountAndARaisedWidth)
{
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(group, "a,b,c");
    // A record holds the number of items in one byte, followed by the width as a float. The names
    // input is not counted: three names give 3, although the group has four inputs.
    EXPECT_EQ(SaveDataOf(*group), (std::vector<BYTE>{0x03, 0x00, 0x00, 0xC0, 0x40}));
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Names(end, "x,y");
    EXPECT_EQ(SaveDataOf(*end), (std::vector<BYTE>{0x02, 0x00, 0x00, 0xC0, 0x40}));

    // A stored width of 1.0 is too small and comes back as 6.0; the stored count of 2 gives three
    // inputs, because the names input is added to the items.
    const std::vector<BYTE> narrow = SavedBytes([](CArchive& ar) { ar << BYTE{2} << 1.0f; });
    auto* loaded = LoadInto<CInstBusGroup>(CInstBusGroup::kTypeId, narrow, 160);
    EXPECT_EQ(loaded->GetInputCount(), 3);
    EXPECT_EQ(loaded->GetWidth(), 6.0f) << "never below the symbol's width minus 2";
    auto* wide =
        LoadInto<CInstBusEnd>(CInstBusEnd::kTypeId, SavedBytes([](CArchive& ar) { ar << BYTE{1} << 9.5f; }), 160);
    EXPECT_EQ(wide->GetWidth(), 9.5f);
    ASSERT_EQ(wide->GetOutputCount(), 1);
    // The pin offset is a whole number, so a width of 9.5 puts the output at 9.
    EXPECT_EQ(wide->GetOutput(0)->GetXOffset(), 9);
    // A NaN compares false with everything, so it would slip past a plain test for too small or
    // too large. Meeting both bounds below therefore also proves that the loaded width is a real
    // number.
    for (float malformed : {std::nanf(""), 1e30f}) {
        auto* odd = LoadInto<CInstBusEnd>(CInstBusEnd::kTypeId,
                                          SavedBytes([&](CArchive& ar) { ar << BYTE{1} << malformed; }), 160);
        EXPECT_GE(odd->GetWidth(), 6.0f) << malformed;
        EXPECT_LE(odd->GetWidth(), 1020.0f) << malformed;
    }
    // The last argument is the file version. At 90 the record is the count byte alone, and the
    // loader must not look for a width behind it.
    auto* old = LoadInto<CInstBusEnd>(CInstBusEnd::kTypeId, std::vector<BYTE>{4}, 90);
    EXPECT_EQ(old->GetOutputCount(), 4) << "files before version 91 keep no width";
}

TEST_F(BusTest, ValuesTravelByNameAcrossAModulePortAndAWirelessLink)
{
    // root: module M (names -> group -> Bus port) -> transmitter "bus";
    // module N: receiver "bus" -> bus end.
    auto* m = Add<CInstCustom>(CInstCustom::kTypeId);
    auto* port = AddTo(m, CInstAllOut::kTypeId);
    // The port has to be of the bus type before the group is linked to it inside the module.
    port->SetInputType(0, ctBus);
    auto* group = AddTo<CInstBusGroup>(m, CInstBusGroup::kTypeId);
    Names(group, "a, b,,c", m);
    // Returns the source so that its value can be set after linking; the bus end asks for values
    // when it is read, and so sees what the source holds then.
    const auto item = [&](int type, int input) {
        auto* source = AddTo<CSource>(m, kSourceType);
        source->GetOutput(0)->SetType(type);
        LinkIn(m, source, 0, group, input);
        return source;
    };
    item(ctFloat, 1)->f = 1.5f;
    item(ctString, 2)->s = "hi";
    item(ctInt, 3)->i = 7;
    item(ctFloatArray, 4)->floats = FloatArray{1.0f, 2.0f};
    ASSERT_NE(m->CreateLink(group, port, 0, 0), nullptr);

    CInstWirelessOut* transmitter = AddTransmitter(&engine, root.get(), "bus", ctBus);
    ASSERT_NE(root->CreateLink(m, transmitter, 0, 0), nullptr);
    auto* n = Add<CInstCustom>(CInstCustom::kTypeId);
    CInstWirelessIn* receiver = AddReceiver(&engine, n, "bus", ctBus);
    auto* end = AddTo<CInstBusEnd>(n, CInstBusEnd::kTypeId);
    // The order differs from the group's on purpose, so only a match by name gives the right
    // results: output 0 asks for the item on input 4, output 1 for input 1, output 2 for the
    // unnamed input 3 and output 3 for input 2. No item is called "zz".
    Names(end, "c, a,, b, zz", n);
    ASSERT_NE(n->CreateLink(receiver, end, 0, 1), nullptr);
    // Pairs the receiver with the transmitter of the same name; the reads below need this
    // connection.
    root->RefreshWirelessOuts();
    ASSERT_EQ(TransmittersOf(receiver).size(), 1u);

    ASSERT_EQ(end->GetOutputCount(), 5);
    const FloatArray* c = end->R2L_GetFloatArray(Id(), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, (FloatArray{1.0f, 2.0f}));
    EXPECT_EQ(end->R2L_GetFloat(Id(), 1), 1.5f);
    EXPECT_EQ(end->R2L_GetInt(Id(), 2), 7) << "the empty name is an item like any other";
    EXPECT_TRUE(end->R2L_GetBoolean(Id(), 2)) << "booleans travel as ints";
    EXPECT_EQ(end->R2L_GetString(Id(), 3), CString("hi"));
    EXPECT_EQ(end->R2L_GetFloat(Id(), 4), 0.0f) << "a name the bus does not carry";
    EXPECT_EQ(end->R2L_GetFloatArray(Id(), 4), nullptr);
    EXPECT_EQ(end->R2L_GetString(Id(), 9), CString()) << "beyond the names";

    // A trigger on item input 2 ("b") leaves the bus end's "b" output once.
    CSink* b = SinkOf(end, 3, ctTrigger);
    CSink* a = SinkOf(end, 1, ctTrigger);
    // The trigger travels through the module port and the wireless link to the bus end. The direct
    // call after it repeats the same name and id, and this second arrival must not fire again.
    group->L2R_TriggerId(77, 2);
    end->L2R_BusTriggerId("b", 77, 1);
    EXPECT_EQ(b->triggers, (std::vector<std::pair<int, short>>{{77, 0}}));
    EXPECT_TRUE(a->triggers.empty());
    // A trigger of the bus itself reaches every item output.
    CSink* zz = SinkOf(end, 4, ctTrigger);
    // Input 1 of the bus end is the bus, so this trigger names no item. Even "zz", which the bus
    // does not carry, passes it on.
    end->L2R_TriggerId(78, 1);
    EXPECT_EQ(zz->triggers, (std::vector<std::pair<int, short>>{{78, 0}}));
    EXPECT_EQ(a->triggers, (std::vector<std::pair<int, short>>{{78, 0}}));
}

TEST_F(BusTest, FirstItemOfANameAnswersAndEveryOneCompiles)
{
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(group, "x, x");
    CSource* first = Source(ctFloat, "first");
    CSource* second = Source(ctFloat, "second");
    first->f = 1.0f;
    second->f = 2.0f;
    Link(first, 0, group, 1);
    Link(second, 0, group, 2);
    // Linking may have read the sources, so the log is cleared to show which ones the next request
    // asks.
    log.clear();
    EXPECT_EQ(group->R2L_BusGetFloat("x", Id(), 0), 1.0f);
    // The second "x" is not even asked: the search ends at the first item of that name.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(group->R2L_BusGetFloat("X", Id(), 0), 0.0f) << "names match case-sensitively";
    StringArray names;
    group->R2L_BusGetNames(Id(), names, 0);
    EXPECT_EQ(names, (StringArray{"x", "x"}));

    auto* streams = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(streams, "x, x, y");
    CStreamItem* a = StreamItem(ctStream);
    CStreamItem* b = StreamItem(ctStream);
    CStreamItem* c = StreamItem(ctStream);
    Link(a, 0, streams, 1);
    Link(b, 0, streams, 2);
    Link(c, 0, streams, 3);
    int offset = 20000;
    // Three items of 32 bytes each: 20000 + 96 = 20096.
    streams->R2L_BusAllocateOffsets("", Id(), offset, 0);
    EXPECT_EQ(offset, 20096) << "an empty request allocates every item";
    EXPECT_EQ(streams->R2L_BusGetOffset("x", Id(), 0), a->slot);
    EXPECT_EQ(streams->R2L_BusGetOffset("y", Id(), 0), c->slot);
    offset = 30000;
    // A new id starts a new wave, so both "x" items take fresh slots: 30000 + 64 = 30064. Item "y"
    // is not asked and keeps 20000 + 64 from the wave before.
    streams->R2L_BusAllocateOffsets("x", Id(), offset, 0);
    EXPECT_EQ(offset, 30064) << "a named request allocates the items of that name";
    EXPECT_EQ(c->slot, 20064);
}

TEST_F(BusTest, BusEndOutputsTakeTheirTypesAndLinkedSurplusStays)
{
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    CSource* names = Names(end, "a,b,c");
    SinkOf(end, 0, ctFloat);
    SinkOf(end, 2, ctStream);
    EXPECT_EQ(end->GetOutput(0)->GetType(), ctFloat);
    // Nothing is linked to output 1, so it has no type to take over.
    EXPECT_EQ(end->GetOutput(1)->GetType(), ctTemplate);
    EXPECT_EQ(end->GetOutput(2)->GetType(), ctStream);
    EXPECT_EQ(end->GetOutput(2)->GetXOffset(), 6);
    EXPECT_EQ(end->GetOutput(2)->GetYOffset(), 7);

    // The linked output 2 cannot give up its index, so output 1 stays in front of it although
    // neither has a name any more.
    names->s = "a";
    end->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(Labels(*end, false), (std::vector<std::string>{"a", "*not applicable", "*not applicable"}));
    EXPECT_EQ(end->GetOutput(2)->GetType(), ctTemplate);
}

TEST_F(BusTest, BusEndCopiesEachStreamItemIntoItsSlotInItsPrecision)
{
    CLinkSnippets templates;
    FakeStreamEngine streamEngine{&engine};
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(group, "f, d, b");
    CStreamItem* f = StreamItem(ctStream);
    CStreamItem* d = StreamItem(ctStreamDouble);
    CStreamItem* b = StreamItem(ctStreamBoolean);
    Link(f, 0, group, 1);
    Link(d, 0, group, 2);
    Link(b, 0, group, 3);
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Names(end, "v, f, d, b, zz");
    Link(group, 0, end, 1);
    // "v" is linked as a plain Float and "zz" as a stream, and the bus has no item for either. The
    // three in the middle cover one stream type each.
    const int types[] = {ctFloat, ctStream, ctStreamDouble, ctStreamBoolean, ctStream};
    for (int i = 0; i < 5; ++i)
        SinkOf(end, i, types[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(end->GetOutput(i)->GetType(), types[i]) << i;
    // The type wanted at the bus end has travelled back over the bus to the group's input.
    EXPECT_EQ(group->GetInput(2)->GetType(), ctStreamDouble);

    // The area: 32 bytes of scratch and a slot for each of the four stream
    // outputs, then the bus items.
    const int id = Id();
    int offset = DataBlock::ComponentData;
    // Asked through two different outputs with one id: the second call must add nothing, or the
    // final offset checked below would be too high.
    end->R2L_AllocateOffsets(id, offset, 1);
    end->R2L_AllocateOffsets(id, offset, 2); // once per wave
    const int base = DataBlock::ComponentData;
    EXPECT_EQ(end->GetBaseOffset(), base);
    EXPECT_EQ(end->R2L_GetOffset(id, 0), DataBlock::ZeroArea) << "a Float output has no slot";
    // The scratch area takes the first 32 bytes and outputs 1 to 4 follow at 32, 64, 96 and 128.
    // The bus items therefore begin at 160, and with three of them the area ends at 256.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(end->R2L_GetOffset(id, static_cast<short>(i)), base + 32 * i) << i;
    EXPECT_EQ(f->slot, base + 160);
    EXPECT_EQ(offset, base + 160 + 3 * 32);

    // Every output is compiled in each stage under one id, including the Float output that has no
    // slot.
    const std::vector<BYTE> routine = LinkRoutine(templates, [&](int stage, BYTE* code, int& position) {
        for (short i = 0; i < 5; ++i)
            end->R2L_Compile(id, stage, code, position, i);
    });

    // The final offset is the size of the block, so every slot handed out above lies inside it.
    CMonoSoundProcess process(nullptr, offset);
    BYTE* block = process.GetData().GetBuffer();
    // Values that show a wrong copy bit by bit: 1e300 does not fit in a float, 0.1 and a third
    // would lose digits there, and -0.0 differs from zero only in its sign.
    const float fv[4] = {1.0f, -2.5f, 3.25f, 1e-20f};
    const double dv[4] = {0.1, -1.0 / 3.0, 1e300, -0.0};
    // A mask of all ones is a NaN when read as a float, so masks are compared as bytes and not as
    // numbers.
    const DWORD bv[4] = {0xFFFFFFFFu, 0u, 0u, 0xFFFFFFFFu};
    std::memcpy(block + f->slot, fv, sizeof fv);
    std::memcpy(block + d->slot, dv, sizeof dv);
    std::memcpy(block + b->slot, bv, sizeof bv);
    // Filled with something other than zero first, so that the silence found later must have been
    // written by the routine.
    std::memset(block + base + 128, 0x7F, 32); // the missing item's slot

    ASSERT_TRUE(RunRoutine(routine, block));

    EXPECT_EQ(std::memcmp(block + base + 32, fv, sizeof fv), 0) << "float";
    // Four doubles fill the whole slot of 32 bytes, twice as much as four floats; a copy that
    // stopped after 16 bytes would lose two lanes.
    EXPECT_EQ(std::memcmp(block + base + 64, dv, sizeof dv), 0) << "double, all four lanes";
    EXPECT_EQ(std::memcmp(block + base + 96, bv, sizeof bv), 0) << "boolean masks";
    const std::vector<BYTE> zeros(4112, 0);
    EXPECT_EQ(std::memcmp(block + base + 128, zeros.data(), 16), 0) << "a missing item is silence";
    EXPECT_EQ(std::memcmp(block, zeros.data(), zeros.size()), 0) << "the zero area stays zero";
}

// Two bus groups sent on one wireless channel: the receiver sums their
// item "s" into a slot of its own and the bus end copies the sum; a name
// neither group carries stays silent and no code writes the zero area.
TEST_F(BusTest, TwoBusTransmittersMixAnItemThatTheBusEndCopies)
{
    FakeStreamEngine streamEngine{&engine};
    FakeCodeTemplates templates;
    // Each group gets an item of its own on input 1, which is "s" in both. Input 2 of the first
    // group, "only", stays unlinked.
    CStreamItem* items[2] = {StreamItem(ctStream), StreamItem(ctStream)};
    const char* groupNames[2] = {"s, only", "s"};
    for (int g = 0; g < 2; ++g) {
        auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
        Names(group, groupNames[g]);
        Link(items[g], 0, group, 1);
        CInstWirelessOut* transmitter = AddTransmitter(&engine, root.get(), "bus", ctBus);
        ASSERT_NE(root->CreateLink(group, transmitter, 0, 0), nullptr);
    }
    auto* n = Add<CInstCustom>(CInstCustom::kTypeId);
    CInstWirelessIn* receiver = AddReceiver(&engine, n, "bus", ctBus);
    auto* end = AddTo<CInstBusEnd>(n, CInstBusEnd::kTypeId);
    Names(end, "s, none", n);
    ASSERT_NE(n->CreateLink(receiver, end, 0, 1), nullptr);
    // Both outputs have to be linked as streams before the allocation, because an output of
    // another type gets no slot.
    for (int i = 0; i < 2; ++i) {
        auto* sink = AddTo<CSink>(n, kSinkType);
        sink->GetInput(0)->SetType(ctStream);
        LinkIn(n, end, i, sink, 0);
    }
    // Both transmitters use the same channel name, so the receiver must find two of them.
    root->RefreshWirelessOuts();
    ASSERT_EQ(TransmittersOf(receiver).size(), 2u);

    const int id = Id();
    int offset = DataBlock::ComponentData;
    end->R2L_AllocateOffsets(id, offset, 0);
    const std::vector<BYTE> routine = LinkRoutine(templates, [&](int stage, BYTE* code, int& position) {
        for (short i = 0; i < 2; ++i)
            end->R2L_Compile(id, stage, code, position, i);
    });
    CMonoSoundProcess process(nullptr, offset);
    BYTE* block = process.GetData().GetBuffer();
    // The sums 1.5, 0, 13 and 4.25 can be held exactly in a float, so an exact comparison is fair.
    const float av[4] = {1.0f, 2.0f, 3.0f, 4.0f}, bv[4] = {0.5f, -2.0f, 10.0f, 0.25f};
    std::memcpy(block + items[0]->slot, av, 16);
    std::memcpy(block + items[1]->slot, bv, 16);
    ASSERT_TRUE(RunRoutine(routine, block));

    const auto* sum = reinterpret_cast<const float*>(block + end->R2L_GetOffset(id, 0));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(sum[lane], av[lane] + bv[lane]) << lane;
    const auto* none = reinterpret_cast<const float*>(block + end->R2L_GetOffset(id, 1));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(none[lane], 0.0f) << lane;
    const std::vector<BYTE> zeros(4112, 0);
    EXPECT_EQ(std::memcmp(block, zeros.data(), zeros.size()), 0) << "the zero area stays zero";

    std::vector<BYTE> unused(256, 0);
    int position = 0;
    {
        // The inner block ends this scope before the larger one is opened further down.
        CRoutineLinkScope scope(unused.data(), static_cast<int>(unused.size()));
        receiver->R2L_BusCompile("none", id, 1, unused.data(), position, 0);
    }
    EXPECT_EQ(position, 0) << "no transmitter carries the item: nothing to mix";

    // A second consumer compiling in the same wave and stage finds the bus
    // end's copy and the receiver's mix emitted; the next wave emits both.
    std::vector<BYTE> buffer(4096, 0);
    CRoutineLinkScope scope(buffer.data(), static_cast<int>(buffer.size()));
    // The earlier id has already been compiled in this stage, so a fresh one is needed for the
    // first call to emit anything.
    const int wave = Id();
    int first = 0;
    end->R2L_Compile(wave, 1, buffer.data(), first, 0);
    ASSERT_GT(first, 0);
    // Each repeated request starts from the end of the first one, so an unchanged position means
    // that not a single byte was added.
    int again = first;
    end->R2L_Compile(wave, 1, buffer.data(), again, 0);
    EXPECT_EQ(again, first) << "the copy once per wave and stage";
    receiver->R2L_BusCompile("s", wave, 1, buffer.data(), again, 0);
    EXPECT_EQ(again, first) << "the mix once per wave and stage";
    // Starts at the beginning of the buffer again. The bytes written before may be lost, as this
    // code is only measured and never run.
    int next = 0;
    receiver->R2L_BusCompile("s", Id(), 1, buffer.data(), next, 0);
    EXPECT_GT(next, 0) << "a new wave mixes again";
}

TEST_F(BusTest, ItemWisePassKeepsThePolyFlagOnlyForTheItemsItReached)
{
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Names(group, "p, m");
    CStreamItem* p = StreamItem(ctStream);
    CStreamItem* m = StreamItem(ctStream);
    Link(p, 0, group, 1);
    Link(m, 0, group, 2);
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Names(end, "p");
    Link(group, 0, end, 1);

    // The first pass goes through the bus end by name and so reaches "p" only. The second pass
    // covers the whole bus: "p" keeps the poly flag it is marked for, while "m" is initialised
    // with the flag turned off for that call.
    CPolyInitInfo info;
    info.poly = true;
    info.firstPass = true;
    info.firstPassId = 500;
    end->R2L_InitSound(500, &info, 0);
    info.firstPass = false;
    end->R2L_InitSound(501, &info, 0);
    EXPECT_TRUE(info.poly) << "the flag is restored";
    EXPECT_EQ(p->polyFlags, (std::vector<bool>{true, true}));
    EXPECT_EQ(m->polyFlags, (std::vector<bool>{false})) << "not reached item-wise: mono";

    // A whole-bus pass of another gathering forgets the marks.
    info.firstPassId = 600;
    end->R2L_InitSound(601, &info, 0);
    EXPECT_EQ(p->polyFlags.back(), false);
}

class BusRebuildTest : public ::testing::Test {
protected:
    // Counts rebuilds for as long as it lives. It registers itself with the synth and has to be
    // destroyed before it, which declaring it inside a test ensures.
    class CPreCompileCounter : public IPreCompileListener {
    public:
        explicit CPreCompileCounter(CSynth* synth) : IPreCompileListener(synth) { Register(); }
        ~CPreCompileCounter() override { Unregister(); }
        void OnPreCompile() override { ++count; }
        int count = 0;
    };

    // The symbols must exist before a component is created from a type id.
    BusRebuildTest() { EnsureFixtureSymbols(); }
    template <class T = CInst>
    T* Add(short typeId)
    {
        return dynamic_cast<T*>(root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 10, 10)));
    }
    // When no link is made, the assertion leaves this helper only; the test itself carries on.
    void Link(CInst* from, int output, CInst* to, int input)
    {
        ASSERT_NE(root->CreateLink(from, to, output, input), nullptr);
        to->GetInput(input)->OnLinksChanged();
        from->GetOutput(output)->OnLinksChanged();
    }

    // Declared before the root, so it is destroyed after it: the components hold a pointer to the
    // synth until they are gone.
    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
};

TEST_F(BusRebuildTest, ANamesChangeRebuildsTheSoundProcessesOnce)
{
    auto* names = Add<CSource>(kSourceType);
    names->GetOutput(0)->SetType(ctString);
    names->s = "a, b, c";
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Link(names, 0, end, 0);
    for (int i = 0; i < 3; ++i) {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(ctStream);
        Link(end, i, sink, 0);
    }
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Link(names, 0, group, 0);

    // Created after all links are in place, so rebuilds caused by setting up are not counted.
    CPreCompileCounter counter(&synth);
    // The text has not changed since it was linked, and a names trigger still brings one rebuild.
    end->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(counter.count, 1) << "three stream outputs, one rebuild";
    group->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(counter.count, 2);
    synth.SuspendRebuilds();
    // While rebuilds are suspended, the same two triggers must leave the count where it was.
    end->L2R_TriggerId(synth.NewRunTimeId(), 0);
    group->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(counter.count, 2) << "suspended rebuilds";
}

// The GUI draws the pins holding the view mutex. A names trigger on another
// thread (here one that runs while this thread holds the view mutex, as the
// GUI does while drawing) leaves the pins alone until the drawing is over:
// the change waits for the GUI thread's next event pass, where it runs and
// is followed by its triggers and one rebuild. With the view mutex free, the
// same trigger changes the pins at once.
TEST_F(BusRebuildTest, ANamesTriggerOnAnotherThreadLeavesThePinsAloneWhileTheyAreDrawn)
{
    auto* names = Add<CSource>(kSourceType);
    names->GetOutput(0)->SetType(ctString);
    names->s = "a, b";
    auto* end = Add<CInstBusEnd>(CInstBusEnd::kTypeId);
    Link(names, 0, end, 0);
    auto* group = Add<CInstBusGroup>(CInstBusGroup::kTypeId);
    Link(names, 0, group, 0);
    auto* sink = Add<CSink>(kSinkType);
    sink->GetInput(0)->SetType(ctString);
    Link(end, 0, sink, 0);
    // The group's input 0 takes the names; the end's outputs are the items.
    const int groupPins = group->GetInputCount();
    const int endPins = end->GetOutputCount();
    ASSERT_EQ(endPins, 2);

    names->s = "a, b, c";
    CPreCompileCounter counter(&synth);
    sink->triggers.clear();
    // One id serves both triggers, so a delayed trigger can be recognised later as the one sent
    // here.
    const int id = synth.NewRunTimeId();
    synth.GetViewMutex().Lock();
    std::thread audio([&] {
        end->L2R_TriggerId(id, 0);
        group->L2R_TriggerId(id, 0);
    });
    // Joined while this thread still holds the view mutex. A names trigger that waited for the
    // mutex would therefore hang the test here.
    audio.join();
    EXPECT_EQ(end->GetOutputCount(), endPins) << "drawn: unchanged";
    EXPECT_EQ(group->GetInputCount(), groupPins) << "drawn: unchanged";
    EXPECT_TRUE(sink->triggers.empty());
    EXPECT_EQ(counter.count, 0);
    synth.GetViewMutex().Unlock();

    // Runs on this thread after the mutex is released, and carries out the changes that the other
    // thread left waiting.
    synth.GetScheduler().RunGuiEvents();
    EXPECT_EQ(end->GetOutputCount(), 3);
    EXPECT_EQ(group->GetInputCount(), groupPins + 1);
    // The delayed trigger keeps the id it was sent with and reaches the sink once.
    EXPECT_EQ(sink->triggers, (std::vector<std::pair<int, short>>{{id, 0}}));
    EXPECT_EQ(counter.count, 2) << "one rebuild each: the end's new output takes any type until linked";

    names->s = "a";
    std::thread free([&] { end->L2R_TriggerId(synth.NewRunTimeId(), 0); });
    free.join();
    // No event pass comes in between, so the change was made by the other thread itself. Outputs 1
    // and 2 have no links and can go, while the linked "a" remains.
    EXPECT_EQ(end->GetOutputCount(), 1) << "not drawn: at once";
}

} // namespace

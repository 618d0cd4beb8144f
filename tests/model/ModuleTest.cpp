// Modules: ports and forwarding across nested boundaries, port order and
// sizes, port types, error marks and duplication.

#include "ModelFixture.h"

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "platform/MessageBox.h"

namespace {

using namespace qmtest;

// Builds modules with input and output ports and checks how the connectors on a module's outside
// follow the ports inside it. Adding, removing, moving or retyping a port shows up as a change of
// the connector with the same index, and values, triggers and type changes pass through that pair.
// Pulls (R2L calls) run from a reader back to its source, triggers and stream type waves (L2R
// calls) run forward, and a run-time id marks each pass. The fixture's root owns the modules, so
// the helpers return borrowed pointers.
class ModuleTest : public ModelTest {
protected:
    CInstCustom* AddModule(CInstCustom* into, int x = 20, int y = 20)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, x, y)));
    }
    template <class Port>
    Port* AddPort(CInstCustom* module, short typeId, int x, int y)
    {
        // The cast is unchecked: the caller must name the Port class that typeId creates.
        return static_cast<Port*>(module->GetContents().AddComponent(module->CreateComponent(typeId, &engine, x, y)));
    }
    // The ports of one module differ in y, which decides their order when they are sorted; inputs
    // and outputs each have a fixed x.
    CInstAllIn* AddIn(CInstCustom* module, int y = 10) { return AddPort<CInstAllIn>(module, 138, 2, y); }
    CInstAllOut* AddOut(CInstCustom* module, int y = 10) { return AddPort<CInstAllOut>(module, 139, 40, y); }
    // A link as the editor makes it: made, then both ends told.
    CLink* Wire(CInstCustom* module, CInst* from, int output, CInst* to, int input)
    {
        // CreateLink gives null for a link it can't make, so the ends are told only when there is
        // one. Template ports take over the type of what they are linked to after this.
        CLink* link = module->CreateLink(from, to, output, input);
        if (link) {
            link->GetSource()->OnLinksChanged();
            link->GetTarget()->OnLinksChanged();
        }
        return link;
    }
};

// root: source -> outer(in) ; outer: in -> inner(in), inner(out) -> out ;
// inner: in -> consumer, producer -> out ; root: outer(out) -> reader.
struct Nested {
    // Borrowed pointers: the components belong to the contents of the modules they were added to.
    CProbe* source;
    CInstCustom* outer;
    CInstCustom* inner;
    CProbe* consumer;
    CProbe* producer;
    CProbe* reader;
};

} // namespace

// Wires a chain through two nested modules, from the innermost links outwards. Build checks with
// EXPECT because the ASSERT macros can't be used in a function that returns a value.
class NestedModuleTest : public ModuleTest {
protected:
    Nested Build()
    {
        Nested n{};
        n.source = AddProbe(0, 0);
        n.outer = AddModule(root.get());
        n.reader = AddProbe(60, 0);
        // The ports come before any links, since a module has no connector 0 to link to until it
        // has a port.
        CInstAllIn* outerIn = AddIn(n.outer);
        CInstAllOut* outerOut = AddOut(n.outer);
        n.inner = AddModule(n.outer);
        CInstAllIn* innerIn = AddIn(n.inner);
        CInstAllOut* innerOut = AddOut(n.inner);
        n.consumer = AddProbe(20, 10, n.inner);
        n.producer = AddProbe(20, 30, n.inner);
        EXPECT_NE(Wire(n.inner, innerIn, 0, n.consumer, 0), nullptr);
        EXPECT_NE(Wire(n.inner, n.producer, 0, innerOut, 0), nullptr);
        EXPECT_NE(Wire(n.outer, outerIn, 0, n.inner, 0), nullptr);
        EXPECT_NE(Wire(n.outer, n.inner, 0, outerOut, 0), nullptr);
        EXPECT_NE(Wire(root.get(), n.source, 0, n.outer, 0), nullptr);
        EXPECT_NE(Wire(root.get(), n.outer, 0, n.reader, 0), nullptr);
        return n;
    }
};

TEST_F(NestedModuleTest, PullsAndTriggersCrossTwoBoundaries)
{
    Nested n = Build();
    n.source->At(0).i = 42;
    n.producer->At(0).i = 7;
    // The string differs from the number on purpose: a reader that gets "7" and not "deep" shows
    // that the value crossed the ports as an Int.
    n.producer->At(0).s = "deep";

    const int id = engine.NewRunTimeId();
    EXPECT_EQ(n.consumer->GetInput(0)->GetInt(id), 42);                      // inside pulls from outside
    EXPECT_EQ(n.reader->GetInput(0)->GetInt(engine.NewRunTimeId()), 7);      // outside pulls from inside
    EXPECT_EQ(n.reader->GetInput(0)->GetString(engine.NewRunTimeId()), "7"); // converted at the Int output

    const int trigger = engine.NewRunTimeId();
    // Drops whatever was recorded while the tree was built and read, so that the next size check
    // counts this trigger alone.
    n.consumer->triggers.clear();
    n.source->GetOutput(0)->Trigger(trigger);
    ASSERT_EQ(n.consumer->triggers.size(), 1u);
    // The id arrives unchanged after two boundaries, together with the index of the input it came
    // in by.
    EXPECT_EQ(n.consumer->triggers[0], std::make_pair(trigger, short{0}));

    n.reader->triggers.clear();
    n.producer->GetOutput(0)->Trigger(trigger + 1);
    ASSERT_EQ(n.reader->triggers.size(), 1u);
    EXPECT_EQ(n.reader->triggers[0].first, trigger + 1);
}

TEST_F(NestedModuleTest, TemplatePortsTakeTheTypeOfWhatIsLinked)
{
    Nested n = Build();
    CInstAllIn* outerIn = n.outer->GetInputPort(0);
    EXPECT_EQ(outerIn->GetOutput(0)->GetType(), ctInt);
    EXPECT_EQ(n.outer->GetInput(0)->GetType(), ctInt);
    EXPECT_EQ(n.inner->GetOutput(0)->GetType(), ctInt);
    EXPECT_EQ(n.outer->GetOutput(0)->GetType(), ctInt);

    // Unlinked inside and out, a Template-following port is Template again.
    CInstAllIn* innerIn = n.inner->GetInputPort(0);
    CLink* inside = innerIn->GetOutput(0)->GetLinks().front();
    // Build links the outer input port to the inner module first, so this is the link that feeds
    // innerIn from outside.
    CLink* outside = n.outer->GetContents().GetLinks().front();
    // Both sides have to go, as a link on either one would still give the port a type.
    inside->Detach(true);
    outside->Detach(true);
    EXPECT_EQ(innerIn->GetOutput(0)->GetType(), ctTemplate);
    EXPECT_EQ(innerIn->GetPortFlags(), 0);
    // Detaching leaves the link objects alive, so they are deleted separately.
    inside->Delete();
    outside->Delete();
}

TEST_F(ModuleTest, OutOfRangeIndexesAreNoOps)
{
    CInstCustom* module = AddModule(root.get());
    for (int i = 0; i < 3; ++i)
        AddOut(module, 10 + 4 * i);
    const int id = engine.NewRunTimeId();
    // The three outputs have indexes 0 to 2, so 3 is the first past the end; -1 and -32768 cover
    // the negative side of a short. As an input index, any of these is out of range too, for the
    // module has no inputs.
    for (short index : {short{5}, short{3}, short{-1}, short{-32768}}) {
        EXPECT_EQ(module->R2L_GetFloat(id, index), 0.0f);
        EXPECT_EQ(module->R2L_GetString(id, index), "");
        EXPECT_EQ(module->R2L_GetIntArray(id, index), nullptr);
        // These calls return nothing to compare; the test is that they come back without touching
        // a port that isn't there.
        module->R2L_SetInOutType(id, ctMono, index);
        module->L2R_TriggerId(id, index);
        module->L2R_UpdateStreamType(id, index);
        module->OnInputLinksChanged(index);
        module->OnOutputLinksChanged(index);
        EXPECT_FALSE(module->IsInputTemplate(index));
        EXPECT_FALSE(module->IsOutputStream(index));
    }
    // Index 0 is a valid output, so the null here is not due to the range.
    EXPECT_EQ(module->R2L_GetPointArray(id, 0), nullptr); // never forwarded
}

TEST_F(ModuleTest, UnboundPortReportsAndAnswersNothing)
{
    std::vector<std::string> messages;
    // Answers the message boxes in the test's place, so no dialog waits for a click, and keeps
    // their texts.
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return IDOK;
    });
    // Made without a parent module, the ports get no connector index and stay at -1.
    std::unique_ptr<CInst> in = CreateComponentById(138, &engine, nullptr, 0, 0);
    std::unique_ptr<CInst> out = CreateComponentById(139, &engine, nullptr, 0, 0);
    EXPECT_EQ(in->R2L_GetFloat(1, 0), 0.0f);
    out->L2R_TriggerId(1, 0);
    // Answers null without a report, which is why the list below has two messages for three calls.
    EXPECT_EQ(in->R2L_GetModuleGui(1, 0), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"CInstAllIn::R2L_GetFloat> m_inIndex==-1",
                                                  "CInstAllOut::L2R_TriggerId> m_outIndex==-1"}));
}

TEST_F(ModuleTest, SortPortsOrdersByPositionAndKeepsLinksWithTheirConnectors)
{
    CInstCustom* module = AddModule(root.get());
    CInstAllIn* a = AddIn(module, 10);
    CInstAllIn* b = AddIn(module, 10); // same place: stays after a
    CProbe* outside = AddProbe(0, 0);
    CLink* link = root->CreateLink(outside, module, 0, 1); // into b's connector
    module->SortPorts();
    EXPECT_EQ(module->GetInputPort(0), a);
    EXPECT_EQ(module->GetInputPort(1), b);

    b->SetPosition(2, 4); // dragged above a
    module->SortPorts();
    // With y 4 against 10, b now sorts first. Its connector moves along to index 0 with the link
    // on it, and the indexes of ports and connectors are renumbered to match.
    EXPECT_EQ(module->GetInputPort(0), b);
    EXPECT_EQ(b->GetInIndex(), 0);
    EXPECT_EQ(a->GetInIndex(), 1);
    EXPECT_EQ(module->GetInput(0)->GetLinks().front(), link);
    EXPECT_EQ(module->GetInput(0)->GetIndex(), 0);
    // Connectors are 2 apart and start at 2, so the one at index 1 sits at 4.
    EXPECT_EQ(module->GetInput(1)->GetYOffset(), 4);
    EXPECT_EQ(module->GetGuiHeight(), 6); // 2 ports need 2 * 2 + 2
}

TEST_F(ModuleTest, SizeFollowsThePorts)
{
    CInstCustom* empty = AddModule(root.get());
    // Asks for too much width and too little height: the width is cut to 8 and the height raised
    // to 3, the least for a module without ports.
    empty->SetSize(10.0f, 1.0f);
    EXPECT_EQ(empty->GetGuiWidth(), 8);
    EXPECT_EQ(empty->GetGuiHeight(), 3);

    CInstCustom* module = AddModule(root.get());
    AddOut(module);
    EXPECT_EQ(module->GetOutput(0)->GetXOffset(), 5);
    EXPECT_EQ(module->GetOutput(0)->GetYOffset(), 2);
    module->SetSize(10.0f, 1.0f);
    EXPECT_EQ(module->GetGuiWidth(), 8);
    // One port needs 1 * 2 + 2 = 4, so the requested height of 1 is raised further than for the
    // empty module.
    EXPECT_EQ(module->GetGuiHeight(), 4);
    // Output connectors follow the right edge: at width 8 the offset is 7.
    EXPECT_EQ(module->GetOutput(0)->GetXOffset(), 7);
    const RectF rect = module->GetRect(2.0f);
    EXPECT_FLOAT_EQ(rect.X, 36.0f); // (20 - 2) * 2
    EXPECT_FLOAT_EQ(rect.Width, 20.0f);
}

TEST_F(ModuleTest, RemovedPortTakesItsConnectorAlongAndPutsItBack)
{
    CInstCustom* module = AddModule(root.get());
    CInstAllIn* a = AddIn(module, 10);
    CInstAllIn* b = AddIn(module, 20);
    CProbe* outside = AddProbe(0, 0);
    root->CreateLink(outside, module, 0, 0);
    // The connector leaves with its port, so b moves up from index 1 to 0. The variable taken
    // keeps the removed port alive until it is put back.
    std::unique_ptr<CInst> taken = module->GetContents().RemoveComponent(a);
    EXPECT_EQ(module->GetInputCount(), 1);
    EXPECT_EQ(module->GetInputPort(0), b);
    EXPECT_EQ(module->GetInput(0)->GetIndex(), 0);
    module->GetContents().InsertComponent(std::move(taken));
    EXPECT_EQ(module->GetInputCount(), 2);
    // The port returns to its old place before b, not to the end, and its connector still has the
    // link made above.
    EXPECT_EQ(module->GetInputPort(0), a);
    EXPECT_EQ(module->GetInput(0)->GetLinkCount(), 1);
    EXPECT_EQ(a->GetIndex(), 0);
}

TEST_F(ModuleTest, ErrorMarksReachTheRootAndClearWhenNothingIsLeft)
{
    CInstCustom* outer = AddModule(root.get());
    CInstCustom* inner = AddModule(outer);
    inner->SetErrorState();
    EXPECT_TRUE(outer->HasError());
    EXPECT_TRUE(root->HasError());
    inner->UpdateErrorState(); // nothing inside is in error any more
    EXPECT_FALSE(inner->HasError());
    // Only inner was updated; the clearing passes up through outer to the root just as the mark
    // did.
    EXPECT_FALSE(outer->HasError());
    EXPECT_FALSE(root->HasError());
}

TEST_F(ModuleTest, DuplicateCopiesTheInside)
{
    CInstCustom* module = AddModule(root.get(), 30, 40);
    module->SetLabel("voice");
    CInstAllIn* in = AddIn(module);
    CProbe* inside = AddProbe(20, 10, module);
    inside->data = 5;
    module->CreateLink(in, inside, 0, 0);
    ScopedModelPreferences bytePositions({.savePositionsAsBytes = true});
    auto* copy = static_cast<CInstCustom*>(module->Duplicate(root.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), root.get());
    EXPECT_EQ(copy->GetLabel(), "voice");
    EXPECT_EQ(copy->GetX(), 30);
    EXPECT_EQ(copy->GetInputCount(), 1);
    ASSERT_EQ(copy->GetContents().GetComponentCount(), 2);
    // The components keep their order: the port was added first, so the probe is at index 1.
    EXPECT_EQ(static_cast<CProbe*>(copy->GetContents().GetComponent(1))->data, 5);
    EXPECT_EQ(copy->GetContents().GetLinks().size(), 1u);

    // Without a parent no module takes the copy over, so the caller has to own it.
    std::unique_ptr<CInst> loose(module->Duplicate(nullptr));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetTypeId(), 0);
    EXPECT_EQ(loose->GetParent(), nullptr);
}

TEST_F(ModuleTest, CreateComponentAtRoundsToTheGrid)
{
    CInst* created = root->CreateComponentAt(21.0f, 35.0f, kProbeType, 8.0f);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetX(), 3); // trunc(21 / 8 + 0.5)
    // trunc(35 / 8 + 0.5) = trunc(4.875) = 4; a plain round-up would give 5.
    EXPECT_EQ(created->GetY(), 4);
    // A negative position creates nothing.
    EXPECT_EQ(root->CreateComponentAt(-1.0f, 0.0f, kProbeType, 8.0f), nullptr);
    EXPECT_EQ(root->CreateLink(created, created, 9, 0), nullptr);
}

TEST_F(ModuleTest, FixedMonoInputTurnsAStreamWaveBackUpstreamOncePerWave)
{
    CInstCustom* module = AddModule(root.get());
    CInstAllIn* port = AddIn(module);
    // Fixes the port to Mono instead of letting it follow what is linked, which makes it a port
    // that turns stream waves back.
    port->SetOutputType(0, ctMono);
    EXPECT_TRUE(port->IsPolyOrMonoStreamPort());
    auto* source = static_cast<CProbe*>(
        root->GetContents().AddComponent(std::make_unique<CProbe>(kStreamProbeType, &engine, root.get(), 0, 0)));
    root->CreateLink(source, module, 0, 0);
    module->GetInput(0)->SetType(ctMono);

    const int wave = engine.NewRunTimeId();
    module->L2R_UpdateStreamType(wave, 0);
    EXPECT_EQ(source->GetInput(0)->GetType(), ctMono); // the source adopted the port's type
    // Undoes the change, so that a second adoption within the same wave would show.
    source->GetInput(0)->SetType(ctStream);
    module->L2R_UpdateStreamType(wave, 0); // the same wave again: nothing
    EXPECT_EQ(source->GetInput(0)->GetType(), ctStream);
    // A new id is a new wave, so the port passes its type upstream once more.
    module->L2R_UpdateStreamType(engine.NewRunTimeId(), 0);
    EXPECT_EQ(source->GetInput(0)->GetType(), ctMono);
}

TEST_F(ModuleTest, StandaloneInstancesAndStreamShapes)
{
    std::unique_ptr<CInst> display = CInstCustom::CreateStandaloneComponent(CInstCustom::kTypeId);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetParent(), nullptr);
    EXPECT_EQ(display->GetEngine(), nullptr);
    EXPECT_EQ(CInstCustom::CreateStandaloneComponent(kProbeType), nullptr); // its symbol offers none

    // Stream-only needs an input and an output and no other kind of connector, so a Float input or
    // a missing input fails it. Midi to stereo also needs a Midi input and two outputs: the first
    // row has both, the third lacks the second output.
    const struct {
        std::vector<int> inputs;
        std::vector<int> outputs;
        bool streamOnly;
        bool midiToStereo;
    } cases[] = {
        {{ctMidi}, {ctMono, ctStream}, true, true},
        {{ctMono}, {ctStream}, true, false},
        {{ctMidi}, {ctMono}, true, false},
        {{ctFloat}, {ctMono}, false, false},
        {{}, {ctMono}, false, false},
    };
    for (const auto& c : cases) {
        CInstCustom* module = AddModule(root.get());
        // Each port is placed 4 lower than the one before (y 4, then 8), so the order by position
        // matches the order in the table.
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            AddIn(module, 4 + 4 * static_cast<int>(i))->SetOutputType(0, c.inputs[i]);
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            AddOut(module, 4 + 4 * static_cast<int>(i))->SetInputType(0, c.outputs[i]);
        // The types were set on the ports inside; these calls bring them to the module's own
        // connectors before the module is classified.
        module->UpdateInputTypes();
        module->UpdateOutputTypes();
        EXPECT_EQ(module->IsStreamOnlyModule(), c.streamOnly) << c.inputs.size() << c.outputs.size();
        EXPECT_EQ(module->IsMidiToStereoModule(), c.midiToStereo);
    }
}

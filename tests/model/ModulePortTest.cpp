// Module ports: their records by version, legacy ids, stream-type adoption
// and duplication.

#include "../support/FakeModelEngine.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/PortFlags.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>
#include "../support/ArchiveBytes.h"

namespace {

using Bytes = std::vector<BYTE>;

template <class Save>
Bytes Written(Save save)
{
    return qmtest::SavedBytes(save);
}

class PortTest : public ::testing::Test {
protected:
    // Creates the component through the module and hands its ownership to the module's contents,
    // so the returned pointer is only borrowed. The cast is unchecked: Port has to match the class
    // that typeId creates.
    template <class Port = CInst>
    Port* Add(short typeId, int x = 2, int y = 4)
    {
        return static_cast<Port*>(module->GetContents().AddComponent(module->CreateComponent(typeId, &engine, x, y)));
    }
    // A port read from a component record (behind its type id) of version v.
    template <class Port>
    Port* Read(short typeId, WORD version, const Bytes& record)
    {
        // The port joins the module first and is then loaded over, so the position given by Add is
        // only a starting value.
        Port* port = Add<Port>(typeId);
        // CMemFile attaches to a writable buffer without copying it, so the const record is copied
        // into a local that outlives both file and archive.
        Bytes copy = record;
        CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
        CArchive ar(&file, CArchive::load);
        port->Load(ar, version);
        return port;
    }

    // Declared before root because the components hold its address: members are destroyed in
    // reverse order, so the engine outlives them.
    qmtest::FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    // Borrowed pointer; root's contents own this module, the one every test adds its ports to.
    CInstCustom* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 20, 20)));
};

} // namespace

TEST_F(PortTest, LegacyFloatInputIsSavedAsATypedCurrentPort)
{
    auto* port = Add<CInstAllIn>(3);
    EXPECT_EQ(port->GetTypeId(), CInstAllIn::kTypeId);
    EXPECT_EQ(port->GetCreatedTypeId(), 3);
    EXPECT_EQ(port->GetPortType(), ctFloat);
    EXPECT_EQ(port->GetPortFlags(), pfFixed);
    // The legacy id 3 is written as 138 (8A 00), then x = 2 and y = 4 in two bytes each, an empty
    // label, the type in four bytes (2, ctFloat), the flags byte (1) and an empty text.
    EXPECT_EQ(Written([&](CArchive& ar) { port->Save(ar); }),
              (Bytes{0x8A, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00}));
    // A legacy port reads no data of its own from an old record.
    auto* old = Read<CInstAllIn>(91, 100, Bytes{0x02, 0x04, 0x01, 'p'});
    // The record ends after the one-byte coordinates and the label, so ctInt can only come from
    // the legacy type id 91.
    EXPECT_EQ(old->GetPortType(), ctInt);
    EXPECT_EQ(old->GetLabel(), "p");
}

TEST_F(PortTest, InputPortRecordsByVersion)
{
    // Older records are narrower: at 130 the type takes one byte instead of four, and at 50 the
    // coordinates do too. In the version 50 row, the flag byte 7 is read as true and becomes 1.
    const struct {
        WORD version;
        Bytes record; // position, label, port data
        int type;
        BYTE flags;
        const char* label;
        const char* text;
    } cases[] = {
        {160, {0x02, 0x00, 0x04, 0x00, 0x01, 'L', 26, 0, 0, 0, 0x01, 0x01, 'T'}, ctPoly, 1, "L", "T"},
        {145, {0x02, 0x00, 0x04, 0x00, 0x00, 19, 0, 0, 0, 0x01, 0x00}, ctNone, 1, "", ""},
        {130, {0x02, 0x00, 0x04, 0x00, 0x00, 10, 0x00, 0x00}, ctFloatArray, 0, "", ""},
        {50,
         {0x02, 0x04, 0x01, 'L', 2, 0x07, 0x01, 'T'},
         ctFloat,
         1,
         "T",
         "L"},                                        // boolean flags; label and text exchanged
        {5, {0x02, 0x04, 0x00, 3}, ctInt, 0, "", ""}, // no flags yet
    };
    for (const auto& c : cases) {
        auto* port = Read<CInstAllIn>(138, c.version, c.record);
        EXPECT_EQ(port->GetPortType(), c.type) << c.version;
        EXPECT_EQ(port->GetPortFlags(), c.flags) << c.version;
        EXPECT_EQ(port->GetLabel(), c.label) << c.version;
        EXPECT_EQ(port->GetPortText(), c.text) << c.version;
    }
}

TEST_F(PortTest, OutputPortRecordsByVersion)
{
    // The label string is 12 characters long, "Gain{$ss$}dB". Loading splits it at the {$ss$}
    // marker: what stands before it becomes the label, what follows becomes the port text.
    const Bytes marked = {0x02, 0x04, 0x0C, 'G', 'a', 'i',  'n',  '{',  '$',  's',
                          's',  '$',  '}',  'd', 'B', 0x02, 0x00, 0x00, 0x00, 0x05};
    auto* port = Read<CInstAllOut>(139, 100, marked);
    EXPECT_EQ(port->GetLabel(), "Gain");
    EXPECT_EQ(port->GetPortText(), "dB");
    EXPECT_EQ(port->GetPortType(), ctFloat);
    EXPECT_EQ(port->GetPortFlags(), 5); // a byte of flags from version 60 on

    // Has the same flag byte 5 as the record above, but at version 59 any nonzero value collapses
    // to pfFixed.
    auto* early = Read<CInstAllOut>(139, 59, Bytes{0x02, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05});
    EXPECT_EQ(early->GetPortFlags(), pfFixed); // before it a boolean
}

TEST_F(PortTest, StreamPortsAdoptTheTypesTheirConsumersAsk)
{
    const struct {
        int portType;
        int asked;
        int adopted;
    } cases[] = {
        {ctStream, ctMono, ctMono},
        {ctStreamBoolean, ctPoly, ctPolyBoolean},
        {ctStreamBoolean, ctFloat, ctStreamBoolean},
        {ctStreamDouble, ctMono, ctMonoDouble},
        {ctFloat, ctMono, ctFloat}, // not a stream port: ignored
    };
    for (const auto& c : cases) {
        // A new port for each row, so a type adopted in one case cannot influence the next.
        auto* port = Add<CInstAllIn>(138, 2, 4);
        port->SetOutputType(0, c.portType);
        port->R2L_SetInOutType(engine.NewRunTimeId(), c.asked, 0);
        EXPECT_EQ(port->GetPortType(), c.adopted) << c.portType << " " << c.asked;
        // The module's outer input has to follow the port inside it, or the two ends of the
        // connection would disagree on the type.
        EXPECT_EQ(module->GetInputForPort(port)->GetType(), c.adopted) << c.portType << " " << c.asked;
    }
}

TEST_F(PortTest, DuplicatedTemplatePortIsTemplateAgain)
{
    auto* port = Add<CInstAllIn>(138);
    port->GetOutput(0)->SetType(ctFloat); // adopted from a link: the fixed bit stays clear
    auto* copy = static_cast<CInstAllIn*>(port->Duplicate(module));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPortType(), ctTemplate);
    // The original and its copy each have an input on the module, so duplicating also creates a
    // connector.
    EXPECT_EQ(module->GetInputCount(), 2);

    auto* stream = Add<CInstAllIn>(138);
    // Unlike the direct SetType above, this makes ctStream the port's own type. The ctPoly adopted
    // next is temporary, so the copy goes back to ctStream and not to ctPoly or ctTemplate.
    stream->SetOutputType(0, ctStream);
    stream->R2L_SetInOutType(engine.NewRunTimeId(), ctPoly, 0);
    auto* streamCopy = static_cast<CInstAllIn*>(stream->Duplicate(module));
    EXPECT_EQ(streamCopy->GetPortType(), ctStream);
}

TEST_F(PortTest, AllowedTypesAndWhatDoesNotCross)
{
    auto* port = Add<CInstAllIn>(138);
    EXPECT_EQ(port->GetAllowedOutputTypes(0).size(), 39u);
    EXPECT_EQ(port->GetAllowedOutputTypes(0).front(), ctTemplate);
    // The port has a single output, so index 1 is out of range and gives an empty list.
    EXPECT_TRUE(port->GetAllowedOutputTypes(1).empty());
    EXPECT_EQ(port->R2L_GetPointArray(engine.NewRunTimeId(), 0), nullptr);
    EXPECT_EQ(port->R2L_GetMat(engine.NewRunTimeId(), 0), nullptr);
    EXPECT_TRUE(port->CanChangeOutputType(0));
}

TEST_F(PortTest, PortDroppedBeforeItJoinsTheModuleTakesItsConnectorAlong)
{
    // Creating the port already adds its input to the module, before AddComponent is called; the
    // count of 1 below shows it.
    std::unique_ptr<CInst> port = module->CreateComponent(CInstAllIn::kTypeId, &engine, 0, 0);
    EXPECT_EQ(module->GetInputCount(), 1);
    // The unique_ptr still owns the port, so this destroys it, and its connector must leave the
    // module too.
    port.reset();
    EXPECT_EQ(module->GetInputCount(), 0);
    EXPECT_EQ(module->GetInputPortCount(), 0);
    // Input 0 no longer exists; reading it has to yield 0 instead of reaching for the destroyed
    // port.
    EXPECT_EQ(module->R2L_GetFloat(engine.NewRunTimeId(), 0), 0.0f);
}

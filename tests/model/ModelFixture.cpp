/*
 * Sets up the probe symbols and puts probes and links into a test's schematic. EnsureTestSymbols
 * runs first, from the ModelTest constructor, and registers CreateProbe for both probe types,
 * which lets AddComponent make them by type id. AddProbe skips that route and constructs a CProbe
 * directly, while Connect joins two existing pins and lists the link in the module.
 */
#include "ModelFixture.h"

namespace qmtest {

namespace {

std::unique_ptr<CInst> CreateProbe(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    return std::make_unique<CProbe>(typeId, engine, parent, x, y);
}

} // namespace

void EnsureTestSymbols()
{
    // A static local is initialised once per process, so later fixtures neither build the symbols
    // nor register the creators again.
    static const bool built = [] {
        CPrimitiveSymbol& probe = CreatePrimitiveSymbol(kProbeType);
        probe.SetGeometry(-1.0f, 0.0f, 8.0f, 10.0f);
        for (int row = 1; row <= 4; ++row) {
            probe.AddInputPin(row, ctInt, "in");
            probe.AddOutputPin(row, ctInt, "out", "the output");
        }
        RegisterComponentCreator(kProbeType, CreateProbe);

        CPrimitiveSymbol& stream = CreatePrimitiveSymbol(kStreamProbeType);
        stream.SetGeometry(-1.0f, 0.0f, 8.0f, 10.0f);
        stream.AddInputPin(1, ctStream, "s");
        stream.AddInputPin(2, ctStreamBoolean, "b");
        stream.AddInputPin(3, ctStreamDouble, "d");
        stream.AddInputPin(4, ctMono, "m");
        stream.AddOutputPin(1, ctStream, "s");
        stream.AddOutputPin(2, ctStreamBoolean, "b");
        stream.AddOutputPin(3, ctStreamDouble, "d");
        // Both type ids create the same class; the symbol alone decides which pins a probe gets.
        RegisterComponentCreator(kStreamProbeType, CreateProbe);
        return true;
    }();
    (void)built;
}

CProbe* ModelTest::AddProbe(int x, int y, CInstCustom* module)
{
    // Null stands for the root module, because a default argument cannot name a non-static member.
    CInstCustom* into = module ? module : root.get();
    return static_cast<CProbe*>(
        into->GetContents().AddComponent(std::make_unique<CProbe>(kProbeType, &engine, into, x, y)));
}

CInst* ModelTest::AddComponent(short typeId, int x, int y)
{
    return root->GetContents().AddComponent(root->CreateComponent(typeId, &engine, x, y));
}

CLink* ModelTest::Connect(CInst* from, int output, CInst* to, int input, CInstCustom* module)
{
    CInstCustom* in = module ? module : root.get();
    auto* link = new CLink(in);
    link->SetFrom(from->GetOutput(output));
    link->SetTo(to->GetInput(input));
    in->GetContents().AddLink(link);
    return link;
}

} // namespace qmtest

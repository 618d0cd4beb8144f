#pragma once

// A schematic for the data-component tests: a root module over the stand-in
// engine, value sources whose one output takes the type and the value a
// test gives it, and sinks that record the triggers they receive. Sources
// write their name to a shared log when pulled, so tests can check which
// inputs a component reads, and in which order.

#include "../../../support/ArchiveBytes.h"
#include "../../../support/FakeModelEngine.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllBase.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmtest {

inline constexpr short kSourceType = 960; // one Template output
inline constexpr short kSinkType = 961;   // one Template input

class CSource : public CInst {
public:
    using CInst::CInst;

    float R2L_GetFloat(int, short) override { return Note(), f; }
    int R2L_GetInt(int, short) override { return Note(), i; }
    bool R2L_GetBoolean(int, short) override { return Note(), b; }
    CString R2L_GetString(int, short) override { return Note(), s; }
    RectF* R2L_GetArea(int, short) override { return Note(), area ? &*area : nullptr; }
    Gdiplus::Color* R2L_GetColor(int, short) override { return Note(), colour ? &*colour : nullptr; }
    FloatArray* R2L_GetFloatArray(int, short) override { return Note(), floats ? &*floats : nullptr; }
    IntArray* R2L_GetIntArray(int, short) override { return Note(), ints ? &*ints : nullptr; }
    StringArray* R2L_GetStringArray(int, short) override { return Note(), strings ? &*strings : nullptr; }
    Gdiplus::Bitmap* R2L_GetBitmap(int, short) override { return Note(), bitmap; }

    void Note()
    {
        ++pulls;
        if (log)
            log->push_back(name);
        if (onPull)
            onPull();
    }

    std::function<void()> onPull; // runs inside each pull, before the value goes back

    std::string name;
    std::vector<std::string>* log = nullptr;
    int pulls = 0;
    float f = 0.0f;
    int i = 0;
    bool b = false;
    CString s;
    std::optional<RectF> area;
    std::optional<Gdiplus::Color> colour;
    std::optional<FloatArray> floats;
    std::optional<IntArray> ints;
    std::optional<StringArray> strings;
    Gdiplus::Bitmap* bitmap = nullptr; // the test's
};

class CSink : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override { triggers.emplace_back(id, index); }
    std::vector<std::pair<int, short>> triggers;
};

inline void EnsureFixtureSymbols()
{
    static const bool built = [] {
        CPrimitiveSymbol& source = CreatePrimitiveSymbol(kSourceType);
        source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        source.AddOutputPin(1, ctTemplate, "out");
        RegisterComponentCreator(kSourceType, CreateComponentOf<CSource>);
        CPrimitiveSymbol& sink = CreatePrimitiveSymbol(kSinkType);
        sink.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        sink.AddInputPin(1, ctTemplate, "in");
        RegisterComponentCreator(kSinkType, CreateComponentOf<CSink>);
        return true;
    }();
    (void)built;
}

inline std::vector<int> TypesOf(CInst& c)
{
    std::vector<int> types;
    for (int i = 0; i < c.GetInputCount(); ++i)
        types.push_back(c.GetInput(i)->GetType());
    for (int j = 0; j < c.GetOutputCount(); ++j)
        types.push_back(c.GetOutput(j)->GetType());
    return types;
}

class AdaptiveFixture : public ::testing::Test {
protected:
    AdaptiveFixture()
    {
        EnsureFixtureSymbols();
        engine.rootModule = root.get();
    }

    template <class T = CInst>
    T* Add(short typeId)
    {
        CInst* added = root->GetContents().AddComponent(root->CreateComponent(typeId, &engine, 10, 10));
        auto* typed = dynamic_cast<T*>(added);
        EXPECT_NE(typed, nullptr) << "type " << typeId;
        return typed;
    }
    CSource* Source(int type, const char* name = "")
    {
        auto* source = Add<CSource>(kSourceType);
        source->GetOutput(0)->SetType(type);
        source->name = name;
        source->log = &log;
        return source;
    }
    CSink* Sink(CInst* from, int output = 0)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(ctTrigger);
        Link(from, output, sink, 0);
        sink->triggers.clear(); // the new link's own re-read
        return sink;
    }
    // Linked as the editor links: both ends hear of it.
    CLink* Link(CInst* from, int output, CInst* to, int input)
    {
        CLink* link = root->CreateLink(from, to, output, input);
        EXPECT_NE(link, nullptr);
        to->GetInput(input)->OnLinksChanged();
        from->GetOutput(output)->OnLinksChanged();
        return link;
    }
    void Unlink(CLink* link)
    {
        link->Detach(true);
        link->Delete();
    }
    int Id() { return engine.NewRunTimeId(); }

    // The component's own data, saved and loaded into a new component of the id.
    std::vector<BYTE> SaveDataOf(CInst& c)
    {
        return SavedBytes([&](CArchive& ar) { c.SaveData(ar); });
    }
    template <class T = CInst>
    T* LoadInto(short typeId, std::vector<BYTE> bytes, WORD version)
    {
        T* copy = Add<T>(typeId);
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        copy->LoadData(ar, version);
        return copy;
    }

    FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    std::vector<std::string> log;
};

} // namespace qmtest

#pragma once

// A small schematic for the component-model tests: a root module over a
// stand-in engine, and probe components with four inputs and four outputs
// whose answers, received pushes and own data the tests set and read.

#include "../support/FakeModelEngine.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorTypeId.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/FeedbackLimits.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModelPreferences.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>
#include "../support/ArchiveBytes.h"

#include <utility>
#include <vector>

namespace qmtest {

// Type ids the tests give their own symbols.
inline constexpr short kProbeType = 950; // 4 inputs, 4 outputs, all Int
inline constexpr short kStreamProbeType =
    951; // inputs Stream, StreamBoolean, StreamDouble, Mono; outputs the three generic types
inline constexpr short kAdaptiveType = 953;      // a type-adaptive test class
inline constexpr short kPropertyOwnerType = 954; // a test class with a property panel
// The ids of the empty range 950 to 959 that the tests give classes of their own.
inline bool IsTestType(int id)
{
    return id >= 950 && id < 960;
}

struct Answer {
    int i = 0;
    float f = 0.0f;
    bool b = false;
    CString s{};
    IntArray* intArray = nullptr;
    FloatArray* floatArray = nullptr;
    StringArray* stringArray = nullptr;
};

class CProbe : public CInst {
public:
    CProbe(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y) : CInst(typeId, engine, parent, x, y)
    {}

    int R2L_GetInt(int, short index) override
    {
        ++intPulls;
        return At(index).i;
    }
    float R2L_GetFloat(int, short index) override { return At(index).f; }
    bool R2L_GetBoolean(int, short index) override
    {
        ++booleanPulls;
        return At(index).b;
    }
    CString R2L_GetString(int id, short index) override
    {
        if (loopStrings && GetInput(0))
            return GetInput(0)->GetString(id) + "x";
        return At(index).s;
    }
    IntArray* R2L_GetIntArray(int id, short index) override
    {
        if (loopLists && GetInput(0)) {
            ++listPulls;
            return GetInput(0)->GetIntArray(id);
        }
        return At(index).intArray;
    }
    FloatArray* R2L_GetFloatArray(int, short index) override { return At(index).floatArray; }
    StringArray* R2L_GetStringArray(int, short index) override { return At(index).stringArray; }

    void L2R_TriggerId(int id, short index) override
    {
        triggers.emplace_back(id, index);
        if (forwardTriggers && GetOutput(0))
            GetOutput(0)->Trigger(id);
    }

    void SaveData(CArchive& ar) override { ar << data; }
    void LoadData(CArchive& ar, WORD) override { ar >> data; }

    Answer& At(int index) { return answers[static_cast<std::size_t>(index) % answers.size()]; }

    std::vector<Answer> answers = std::vector<Answer>(4);
    std::vector<std::pair<int, short>> triggers;
    int intPulls = 0;
    int booleanPulls = 0;
    int listPulls = 0;
    bool forwardTriggers = false;
    bool loopStrings = false;
    bool loopLists = false;
    int data = 0;
};

// Builds the test symbols once and registers the probe's creation function.
void EnsureTestSymbols();

// Sets feedback limits for one scope and puts the previous ones back.
class ScopedFeedbackLimits {
public:
    explicit ScopedFeedbackLimits(FeedbackLimits limits) : m_previous(GetFeedbackLimits())
    {
        SetFeedbackLimits(limits);
    }
    ~ScopedFeedbackLimits() { SetFeedbackLimits(m_previous); }

private:
    FeedbackLimits m_previous;
};

// Sets the model's preferences for one scope.
class ScopedModelPreferences {
public:
    explicit ScopedModelPreferences(const ModelPreferences& values) : m_previous(GetModelPreferences())
    {
        SetModelPreferences(values);
    }
    ~ScopedModelPreferences() { SetModelPreferences(m_previous); }

private:
    ModelPreferences m_previous;
};

class ModelTest : public ::testing::Test {
protected:
    ModelTest()
    {
        EnsureTestSymbols();
        engine.rootModule = root.get();
    }

    CProbe* AddProbe(int x = 10, int y = 10, CInstCustom* module = nullptr);
    CInst* AddComponent(short typeId, int x = 10, int y = 10);
    CLink* Connect(CInst* from, int output, CInst* to, int input, CInstCustom* module = nullptr);

    FakeModelEngine engine; // outlives the root module, which tells it of leaving components
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
};

// Archive helpers: the bytes a save writes (ArchiveBytes.h), and an archive over given bytes.
class LoadingArchive {
public:
    explicit LoadingArchive(std::vector<BYTE> bytes)
        : m_bytes(std::move(bytes)), m_file(m_bytes.data(), static_cast<UINT>(m_bytes.size())),
          m_archive(&m_file, CArchive::load)
    {}
    CArchive& operator*() { return m_archive; }

private:
    std::vector<BYTE> m_bytes;
    CMemFile m_file;
    CArchive m_archive;
};

} // namespace qmtest

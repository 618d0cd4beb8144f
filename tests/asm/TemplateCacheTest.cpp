#include "CodeBytes.h"
#include "asm/BuiltinSnippets.h"
#include "asm/TemplateCache.h"
#include "platform/DebugOutput.h"
#include "platform/TextException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The stream value kinds of the cases.
constexpr int kFloat = StreamValueFloat;
constexpr int kDouble = StreamValueDouble;
constexpr int kBoolean = StreamValueBoolean;

TEST(TemplateCache, ATextIsCompiledOnceAndEveryUserGetsItsOwnClone)
{
    const CString key("CTestStreamTemplateOnce");
    EXPECT_EQ(FindCodeTemplate(key), nullptr);
    EXPECT_EQ(CloneCodeTemplate(key), nullptr);
    CAsmCode* cached = CompileCodeTemplate(key, "streamin a;streamout b;movaps xmm0,a;movaps b,xmm0;");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(FindCodeTemplate(key), cached);

    std::unique_ptr<CAsmCode> first = CloneCodeTemplate(key);
    std::unique_ptr<CAsmCode> second = CloneCodeTemplate(key);
    first->BindVariable("a", 12608);
    EXPECT_EQ(first->FindVariable("a")->GetDataOffset(), 12608u);
    EXPECT_EQ(second->FindVariable("a")->GetDataOffset(), 0u);
    EXPECT_EQ(cached->FindVariable("a")->GetDataOffset(), 0u);
    EXPECT_EQ(StageBytes(*second, 1), StageBytes(*cached, 1));
    EXPECT_NE(StageBytes(*first, 1), StageBytes(*cached, 1));
}

TEST(TemplateCache, KeysAreCaseSensitive)
{
    CompileCodeTemplate("CTestCase", "ret;");
    EXPECT_NE(FindCodeTemplate("CTestCase"), nullptr);
    EXPECT_EQ(FindCodeTemplate("ctestcase"), nullptr);
}

TEST(TemplateCache, AnAssemblyErrorIsReportedOnceWithTheKey)
{
    qm::ClearDebugOutput();
    CAsmCode* code = CompileCodeTemplate("CTestBrokenTemplate", "movaps xmm0,;this is no code");
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->IsCompileFailed());
    for (int n = 0; n < CAsmCode::kStageCount; ++n)
        EXPECT_EQ(code->GetStageSize(n), 0u);
    EXPECT_EQ(FindCodeTemplate("CTestBrokenTemplate"), code);
    CloneCodeTemplate("CTestBrokenTemplate");
    const std::vector<std::string> lines = qm::GetDebugOutput();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ASM Template Error: CTestBrokenTemplate\r\n"), 1);
}

TEST(TemplateCache, CopyTemplateCodeCompilesTheKeyWhenAbsent)
{
    BYTE bytes[16] = {};
    EXPECT_EQ(CopyTemplateCode("pop ecx;", bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 0x59);
    const CAsmCode* cached = FindCodeTemplate("pop ecx;");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(CopyTemplateCode("pop ecx;", bytes, 0), 0u);
    EXPECT_EQ(FindCodeTemplate("pop ecx;"), cached);
}

std::string Hex(const CAsmCode& code)
{
    std::string text;
    for (BYTE b : StageBytes(code, 1)) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%s%02X", text.empty() ? "" : " ", b);
        text += buffer;
    }
    return text;
}

TEST(BuiltinSnippets, RoutinePiecesAssembleToTheirBytes)
{
    EXPECT_EQ(Hex(*GetBuiltinSnippet(0)), "55 8B EA");
    EXPECT_EQ(Hex(*GetBuiltinSnippet(1)), "5D C3");
    EXPECT_EQ(Hex(*GetBuiltinSnippet(2)), "51 8B 85 30 10 00 00 2B C8");
    EXPECT_STREQ(GetBuiltinSnippetText(2), "push rcx;mov eax,[rbp+4144];sub ecx,eax;");
    std::unique_ptr<CAsmCode> load = CloneBuiltinSnippet(10);
    load->BindVariable("io", 0x3140);
    EXPECT_EQ(Hex(*load), "0F 28 85 40 31 00 00");
    EXPECT_EQ(GetBuiltinSnippet(0), GetBuiltinSnippet(0)) << "cached under its text";
    EXPECT_EQ(FindCodeTemplate(GetBuiltinSnippetText(0)), GetBuiltinSnippet(0));
}

TEST(BuiltinSnippets, EverySnippetAssemblesIntoBuffer1)
{
    for (int id = 0; id < 40; ++id) {
        const CAsmCode* code = GetBuiltinSnippet(id);
        const bool exists = id <= 3 || (id >= 10 && id <= 18) || (id >= 20 && id <= 28) || (id >= 30 && id <= 32);
        ASSERT_EQ(code != nullptr, exists) << id;
        if (!code)
            continue;
        EXPECT_FALSE(code->IsCompileFailed()) << id;
        EXPECT_GT(code->GetStageSize(1), 0u) << id;
        EXPECT_EQ(code->GetStageSize(0) + code->GetStageSize(2) + code->GetStageSize(3), 0u) << id;
    }
    BYTE bytes[4] = {0xAA};
    EXPECT_EQ(CopyBuiltinSnippet(19, bytes, 1), 0u);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(CloneBuiltinSnippet(29), nullptr);
    EXPECT_EQ(CopyBuiltinSnippet(1, bytes, 1), 2u);
}

TEST(BuiltinSnippets, ProbeTextIsItsPiecesInOrder)
{
    const std::string probe = GetBuiltinSnippetText(3);
    EXPECT_EQ(probe.rfind("cmp [rbp+4340],1;je doubleprecission;mov eax,[rbp+4336];", 0), 0u);
    EXPECT_NE(probe.find("bypassfirst1:movaps [rbp+4352],xmm2;movaps [rbp+4384],xmm4;inc eax;and eax,255;"
                         "mov [rbp+4344],eax;shl eax,4;movaps [rbp+rax+4416],xmm0;jmp done;doubleprecission:"),
              std::string::npos);
    EXPECT_NE(probe.find("minpd xmm3,[rbp+4368];maxpd xmm4,[rbp+4384];maxpd xmm5,[rbp+4400];bypassfirst2:"),
              std::string::npos);
    const std::string tail = "shl eax,5;movapd [rbp+rax+4416],xmm0;movapd [rbp+rax+4432],xmm1;done:";
    EXPECT_EQ(probe.substr(probe.size() - tail.size()), tail);
}

// The snippet that a link function chose, seen through its bytes.
void ExpectSnippet(const CAsmCode& link, int id, int ioOffset, int tmpOffset)
{
    std::unique_ptr<CAsmCode> expected = CloneBuiltinSnippet(id);
    expected->BindVariable("io", static_cast<DWORD>(ioOffset));
    expected->BindVariable("tmp", static_cast<DWORD>(tmpOffset));
    EXPECT_EQ(StageBytes(link, 1), StageBytes(*expected, 1)) << "snippet " << id;
}

TEST(BuiltinSnippets, LinkSnippetSelection)
{
    struct Case {
        int source;
        int destination;
        int load;
    };
    const Case cases[] = {
        {kDouble, kFloat, 13},   {kFloat, kBoolean, 12}, {kBoolean, kDouble, 17},
        {kFloat, kFloat, 10},    {kFloat, kDouble, 11},  {kDouble, kDouble, 14},
        {kDouble, kBoolean, 15}, {kBoolean, kFloat, 16}, {kBoolean, kBoolean, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        ExpectSnippet(*GetLinkLoadCode(c.source, c.destination, 12608, 12672), c.load, 12608, 12672);
        ExpectSnippet(*GetLinkMergeCode(c.source, c.destination, 12608, 12672), c.load + 10, 12608, 12672);
    }
    ExpectSnippet(*GetLinkStoreCode(kDouble, 12640), 31, 12640, 0);
    ExpectSnippet(*GetLinkStoreCode(kBoolean, 12640), 32, 12640, 0);
    ExpectSnippet(*GetLinkStoreCode(kFloat, 12640), 30, 12640, 0);
}

TEST(BuiltinSnippets, ScratchIsNeededOnlyBetweenKinds)
{
    std::unique_ptr<CAsmCode> same = GetLinkLoadCode(kFloat, kFloat, 12608, -1);
    EXPECT_EQ(same->FindVariable("tmp"), nullptr);
    EXPECT_EQ(same->FindVariable("io")->GetDataOffset(), 12608u);
    EXPECT_NO_THROW(GetLinkMergeCode(kDouble, kDouble, 12608, -1));

    for (auto get : {&GetLinkLoadCode, &GetLinkMergeCode}) {
        try {
            get(kFloat, kDouble, 12608, -32);
            ADD_FAILURE() << "no exception";
        } catch (const CTextException& e) {
            EXPECT_EQ(e.GetText(), "Unexpected stream type difference");
        }
    }
}

} // namespace

/*
 * Checks the rules that lookups in the instruction table and the register names rely on. The rows
 * of a mnemonic must stand together with no form repeated, and a lookup must return them in table
 * order for the exact lower-case name. The remaining tests tie the REX.W prefix to the 64-bit
 * forms and the register names to their encoded numbers.
 */
#include "asm/AsmEncodingTable.h"

#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "asm/AsmRegisters.h"

TEST(AsmEncodingTable, HoldsEveryMnemonicOnceWithItsFormsTogether)
{
    std::set<std::string_view> seen;
    std::set<std::pair<std::string_view, AsmForm>> forms;
    std::string_view previous;
    for (const AsmEncoding& row : AsmEncodingTable()) {
        // A name is inserted just when it differs from the row before, so a mnemonic that comes
        // back after another one (add, sub, add) fails to insert and is reported as split.
        if (row.mnemonic != previous) {
            EXPECT_TRUE(seen.insert(row.mnemonic).second) << row.mnemonic << " is split";
            previous = row.mnemonic;
        }
        EXPECT_TRUE(forms.insert({row.mnemonic, row.form}).second) << row.mnemonic << " repeats a form";
    }
    // Adding or removing a mnemonic in the table means changing this count.
    EXPECT_EQ(seen.size(), 244u);
}

TEST(AsmEncodingTable, FindsTheFormsOfAMnemonicInGrammarOrder)
{
    auto fadd = FindMnemonicForms("fadd");
    ASSERT_EQ(fadd.size(), 5u);
    EXPECT_EQ(fadd[0].form, AsmForm::NoOperands);
    EXPECT_EQ(fadd[1].form, AsmForm::St);
    EXPECT_EQ(fadd[2].form, AsmForm::St0_St);
    EXPECT_EQ(fadd[3].form, AsmForm::St_St0);
    EXPECT_EQ(fadd[4].form, AsmForm::M);
    // The start of a longer mnemonic must not match, nor must upper case.
    EXPECT_TRUE(FindMnemonicForms("fad").empty());
    EXPECT_TRUE(FindMnemonicForms("ADD").empty());
}

TEST(AsmEncodingTable, OnlyTheSixtyFourBitFormsCarryRexW)
{
    // The comparison below works both ways: a listed form without 0x48 fails, and so does any
    // other form with it. The forms that take either width, such as RM3264, are not listed, so
    // their rows must not hold the prefix.
    const std::set<AsmForm> wide = {AsmForm::RM64_Imm32, AsmForm::R64_RM64, AsmForm::RM64_R64, AsmForm::R64_Imm64,
                                    AsmForm::R64_RM32};
    for (const AsmEncoding& row : AsmEncodingTable())
        EXPECT_EQ(row.prefix == 0x48, wide.count(row.form) == 1) << row.mnemonic;
}

TEST(AsmRegisters, NumbersAreTheX86Ones)
{
    const std::pair<const char*, int> cases[] = {
        {"eax", 0}, {"ecx", 1}, {"edx", 2}, {"ebx", 3}, {"esp", 4},  {"ebp", 5},  {"esi", 6},
        {"edi", 7}, {"rax", 0}, {"rsp", 4}, {"rdi", 7}, {"xmm0", 0}, {"xmm7", 7}, {"cl", 1},
    };
    for (auto [name, number] : cases)
        EXPECT_EQ(FindRegisterNumber(name), number) << name;
    // Names are matched in lower case, and the xmm registers end at xmm7.
    EXPECT_FALSE(FindRegisterNumber("EAX"));
    EXPECT_FALSE(FindRegisterNumber("xmm8"));
}

// The qmasm tool: stage buffers and variables of a text, and the message
// and status of a text that does not assemble.

#include <string>

#include <gtest/gtest.h>

#include "tests/asm/QmAsmRun.h"

namespace {

TEST(QmAsmTool, PrintsTheStageBuffersAndVariables)
{
    ToolRun run = RunQmAsm("", "int n = 2; stage 0; ret; stage 1; cdq; stage 3; l: jmp l; stage 2; inc n;");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find("n=")),
              "stage0: c3\nstage1: ff 85 00 00 00 00\nstage2: 99\nstage3: e9 fb ff ff ff\n");
    EXPECT_NE(run.output.find("n="), std::string::npos) << run.output;

    run = RunQmAsm("--target 2", "mov rax, 5;");
    EXPECT_EQ(run.output, "stage0:\nstage1: 48 b8 05 00 00 00 00 00 00 00\nstage2:\nstage3:\n");
}

TEST(QmAsmTool, ASyntaxErrorPrintsTheMessageAndFails)
{
    ToolRun run = RunQmAsm("-", "ret; foo;");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "ASM Code Error near: foo;\r\n");
    EXPECT_EQ(RunQmAsm("--target 3", "ret;").status, 2);
}

} // namespace

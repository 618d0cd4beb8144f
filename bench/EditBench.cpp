// The edit control holding a megabyte of text on one line, headless, 400 x
// 20 pixels: a typed character in the middle of the text and a caret step
// with the left arrow, each followed by the repaint it asks for, and a
// press that places the caret. Baseline: copying the megabyte once, which
// every change of the text costs at least (the text is one string).

#include "platform/Edit.h"
#include "platform/GuiThread.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSize = 1 << 20;

std::string Megabyte()
{
    std::string text(kSize, ' ');
    for (int i = 0; i < kSize; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    return text;
}

struct MegabyteEdit {
    MegabyteEdit()
    {
        StopGuiThread();
        qm::DisableNativeWindows();
        edit.Create(WS_VISIBLE, RECT{0, 0, 400, 20}, nullptr, 1);
        edit.SetTextFont("Arial", false, false, 14.0f);
        const std::string text = Megabyte();
        edit.SetWindowText(CString(text.data(), kSize));
        edit.SetFocus();
        edit.SetSel(kSize / 2, kSize / 2);
        GetGuiLoop().Pump();
    }
    ~MegabyteEdit() { edit.DestroyWindow(); }

    CEdit edit;
};

MegabyteEdit& Edit()
{
    static MegabyteEdit edit;
    return edit;
}

void BM_EditTypeInAMegabyte(benchmark::State& state)
{
    Edit();
    for (auto _ : state) {
        qm::DeliverKey('X', true, 'x');
        qm::DeliverKey('X', false, 0);
        qm::DeliverKey(VK_BACK, true, '\b');
        qm::DeliverKey(VK_BACK, false, 0);
        GetGuiLoop().Pump();
    }
}
BENCHMARK(BM_EditTypeInAMegabyte)->Unit(benchmark::kMillisecond);

void BM_EditCaretStepInAMegabyte(benchmark::State& state)
{
    MegabyteEdit& e = Edit();
    for (auto _ : state) {
        qm::DeliverKey(VK_LEFT, true, 0);
        qm::DeliverKey(VK_LEFT, false, 0);
        GetGuiLoop().Pump();
    }
    e.edit.SetSel(kSize / 2, kSize / 2);
}
BENCHMARK(BM_EditCaretStepInAMegabyte)->Unit(benchmark::kMicrosecond);

void BM_EditPressInAMegabyte(benchmark::State& state)
{
    MegabyteEdit& e = Edit();
    int x = 100;
    for (auto _ : state) {
        x = 300 - x; // a new place each time
        qm::DeliverMouseButton(e.edit.m_hWnd, POINT{x, 10}, MouseButton::Left, true);
        qm::DeliverMouseButton(e.edit.m_hWnd, POINT{x, 10}, MouseButton::Left, false);
        GetGuiLoop().Pump();
    }
}
BENCHMARK(BM_EditPressInAMegabyte)->Unit(benchmark::kMicrosecond);

void BM_EditBaselineCopyAMegabyte(benchmark::State& state)
{
    const std::string text = Megabyte();
    const CString source(text.data(), kSize);
    for (auto _ : state) {
        CString copy = source.Left(kSize / 2) + "x" + source.Mid(kSize / 2);
        benchmark::DoNotOptimize(copy.GetString());
    }
}
BENCHMARK(BM_EditBaselineCopyAMegabyte)->Unit(benchmark::kMillisecond);

} // namespace

// What an open editor costs in memory: the process working set and private bytes before a panel
// opens, after its first paints, after a groove has played under it for a while (every flash and
// meter state seen), and after it closed; one editor at 100 % and at 200 %, then two at 200 %.
// The panels sit in real windows with their real window layer; an audio thread plays the engine.
// Prints megabytes; no pass or fail.
//   tumbrello_memory_bench [SECONDS-OF-PLAY]
#include "engine/BuiltinKits.h"
#include "grooves/GrooveTable.h"
#include "panel/DrumPanelImpl.h"
#include "panel/UiScale.h"
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/support/SavedSetting.h"
#include "winpanel/WinPanel.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kFrameClass = L"TumbrelloMemoryBench";

struct Memory {
    double workingSetMb;
    double privateMb;
};

Memory memoryNow() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return {static_cast<double>(counters.WorkingSetSize) / 1048576.0,
            static_cast<double>(counters.PrivateUsage) / 1048576.0};
}

void pumpFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The engine rendered in real time, as a host's audio thread would.
class AudioThread {
public:
    explicit AudioThread(DrumEngine& e) : engine(e), thread([this] { run(); }) {}
    ~AudioThread() {
        stop.store(true);
        thread.join();
    }

private:
    void run() {
        constexpr int kFrames = 480;   // 10 ms at 48 kHz
        std::vector<float> left(kFrames), right(kFrames);
        float* outputs[2] = {left.data(), right.data()};
        auto next = std::chrono::steady_clock::now();
        while (!stop.load()) {
            engine.processBlock(outputs, 1, kFrames);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }
    DrumEngine& engine;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// "House Main" in "Big", playing.
void startGroove(DrumEngine& engine) {
    engine.prepare(48000);
    engine.applyKit(buildBuiltinKit(0));
    std::lock_guard<std::mutex> hold(engine.lock);
    engine.kit.selectFxState(3, true);
    engine.loadGroove(grooveTable()[firstGrooveOfGenre(0)].id);
    engine.playing.store(true);
}

struct Editor {
    HWND frame = nullptr;
    DrumPanelImpl* panel = nullptr;
};

Editor openEditor(DrumHost& host, int percent, int offset) {
    setUiScalePercent(percent);
    Editor editor;
    RECT r = {0, 0, panelWidthAt(static_cast<float>(percent) / 100.0f), panelHeightAt(static_cast<float>(percent) / 100.0f)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    editor.frame = CreateWindowExW(0, kFrameClass, L"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, offset, offset,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                                   nullptr);
    editor.panel = static_cast<DrumPanelImpl*>(createDrumPanel(editor.frame, &host));
    return editor;
}

void closeEditor(Editor& editor) {
    if (editor.panel != nullptr) editor.panel->close();
    editor.panel = nullptr;
    DestroyWindow(editor.frame);
    editor.frame = nullptr;
}

void print(const char* what, const Memory& m, const Memory& base) {
    std::printf("  %-34s working set %7.1f MB (%+6.1f)   private %7.1f MB (%+6.1f)\n", what, m.workingSetMb,
                m.workingSetMb - base.workingSetMb, m.privateMb, m.privateMb - base.privateMb);
}

void printStore(const DrumPanelImpl& panel) {
    std::printf("  %-34s %zu images, %.1f MB\n", "  kept element images", panel.elementImages.count(),
                static_cast<double>(panel.elementImages.bytes()) / 1048576.0);
}

void measure(int percent, int editors, int playMs) {
    std::printf("%d editor%s at %d %%:\n", editors, editors > 1 ? "s" : "", percent);
    FakeDrumHost host;
    startGroove(host.engine);
    AudioThread audio(host.engine);
    pumpFor(300);
    const Memory base = memoryNow();
    print("before", base, base);
    std::vector<Editor> open;
    for (int e = 0; e < editors; ++e) open.push_back(openEditor(host, percent, 20 + 40 * e));
    pumpFor(1500);
    print("opened, first paints", memoryNow(), base);
    pumpFor(playMs);
    print("after the groove played", memoryNow(), base);
    for (const Editor& editor : open) printStore(*editor.panel);
    for (Editor& editor : open) closeEditor(editor);
    pumpFor(500);
    print("closed", memoryNow(), base);
}

}  // namespace

int main(int argc, char** argv) {
    const SavedSetting scale(L"Scale");   // the window sizes benched are not left to the next run
    const int playMs = argc > 1 ? std::atoi(argv[1]) * 1000 : 8000;
    WNDCLASSEXW frameClass = {};
    frameClass.cbSize = sizeof(frameClass);
    frameClass.lpfnWndProc = DefWindowProcW;
    frameClass.hInstance = GetModuleHandleW(nullptr);
    frameClass.lpszClassName = kFrameClass;
    RegisterClassExW(&frameClass);
    registerPanelWindowClass(GetModuleHandleW(nullptr));
    {   // GDI+, its fonts and the process's first windows are paid for once, before any figure
        FakeDrumHost host;
        Editor warmUp = openEditor(host, 100, 0);
        pumpFor(1000);
        closeEditor(warmUp);
        pumpFor(300);
    }
    measure(100, 1, playMs);
    measure(200, 1, playMs);
    measure(200, 2, playMs);
    return 0;
}

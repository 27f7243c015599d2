/*
 * Appends one text line each for the start, the window and the close to the report file named by
 * the environment. Each public method first asks enabled(), which looks the path up once and
 * caches it, and returns at once without one. startState must run before close, because it takes
 * the time from which close measures wall_ms.
 */
#include "app/TestReport.h"

#include "app/App.h"

#include <cstdio>

namespace {

// Kernel plus user time of the calling thread, so close must run on the UI thread. FILETIME counts
// 100 ns units, hence the factor; a failed query gives 0.
uint64_t uiThreadCpuNs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) * 100;
}

}  // namespace

TestReport& testReport() {
    static TestReport report;
    return report;
}

bool TestReport::enabled() {
    if (!checked) {
        checked = true;
        // An unset variable gives 0 and a path that does not fit gives the size it needs; both
        // leave the path empty, which turns the report off.
        const DWORD n = GetEnvironmentVariableW(L"TUMBRELLO_REPORT", path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) path[0] = L'\0';
    }
    return path[0] != L'\0';
}

// Expects a path already set by enabled(). The file is closed after each line, so earlier lines
// are out of the program's buffers if it ends abruptly.
void TestReport::append(const char* line) {
    FILE* file = _wfopen(path, L"ab");
    if (file == nullptr) return;
    std::fputs(line, file);
    std::fputc('\n', file);
    std::fclose(file);
}

void TestReport::startState(App& app, bool restored) {
    if (!enabled()) return;
    startMs = GetTickCount64();
    char line[160];
    // Kit and groove are read under the engine lock, the one toggleGroovePlay holds while it loads
    // a groove.
    std::lock_guard<std::mutex> hold(app.engine.lock);
    std::snprintf(line, sizeof line, "start state=%s kit=%.31s groove=%d", restored ? "restored" : "default",
                  app.engine.kit.name, static_cast<int>(app.engine.groove.id));
    append(line);
}

void TestReport::window(HWND frame) {
    if (!enabled()) return;
    RECT r = {};
    GetClientRect(frame, &r);
    char line[80];
    std::snprintf(line, sizeof line, "window client=%ldx%ld", r.right - r.left, r.bottom - r.top);
    append(line);
}

void TestReport::close(App& app) {
    if (!enabled()) return;
    const RenderStats s = app.renderStats();
    char line[400];
    std::snprintf(line, sizeof line,
                  "close periods=%llu frames=%llu render_busy_ns=%llu render_cpu_ns=%llu ui_cpu_ns=%llu wall_ms=%llu "
                  "rate=%.0f kit=%.31s groove=%d",
                  static_cast<unsigned long long>(s.periods), static_cast<unsigned long long>(s.frames),
                  static_cast<unsigned long long>(s.busyNs), static_cast<unsigned long long>(s.threadCpuNs),
                  static_cast<unsigned long long>(uiThreadCpuNs()),
                  static_cast<unsigned long long>(GetTickCount64() - startMs), app.engine.sampleRate,
                  app.engine.kit.name, static_cast<int>(app.engine.groove.id));
    append(line);
}

// Figures for tests and benchmarks: when the environment names a report file (TUMBRELLO_REPORT),
// the program appends what it started with, its window and, on close, the render loop's and the
// UI thread's costs. Nothing happens without it.
#pragma once

#include <windows.h>

class App;

class TestReport {
public:
    void startState(App& app, bool restored);
    void window(HWND frame);
    void close(App& app);

private:
    void append(const char* line);
    bool enabled();
    bool checked = false;
    wchar_t path[MAX_PATH] = {};
    ULONGLONG startMs = 0;
};

TestReport& testReport();

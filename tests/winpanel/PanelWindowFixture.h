// A frame window holding a WinPanel child, a PanelEvents client that records what arrives, and
// message pumps for the tests of the panel window.
#pragma once

#include "winpanel/WinPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingEvents : public PanelEvents {
public:
    std::vector<std::string> log;  // mouse, wheel, drop and box events in order of arrival
    std::vector<bool> paints;      // fullRepaint of every onPaint
    int ticks = 0;
    float scale = 1.0f;  // positions are logged as the panel sees them: device pixels / scale
    DeviceRect paintResult{0, 0, 1 << 20, 1 << 20};  // clipped by the window
    Gdiplus::Color fill{255, 255, 0, 0};
    uint32_t directSquare = 0;   // when not 0, written as plain pixels at 200..209 after the fill
    int surfaceWidth = 0, surfaceHeight = 0;
    std::function<void()> onUp;                      // runs inside onMouseUp
    std::function<void()> onDown;                    // runs inside onMouseDown
    std::function<void()> beforePaint;               // runs first inside onPaint
    std::function<void()> onTick;                    // runs inside onTimer
    std::function<void(bool)> onEditDone;            // runs inside onTextEditDone

    DeviceRect onPaint(const PaintSurface& surface, bool fullRepaint) override {
        paints.push_back(fullRepaint);
        if (beforePaint) beforePaint();
        Gdiplus::SolidBrush brush(fill);
        surface.graphics.FillRectangle(&brush, 0, 0, 4000, 4000);
        surfaceWidth = surface.pixels.width;
        surfaceHeight = surface.pixels.height;
        for (int y = 200; y < 210 && directSquare != 0; ++y) {
            for (int x = 200; x < 210; ++x) surface.pixels.pixels[y * surface.pixels.width + x] = directSquare;
        }
        return paintResult;
    }
    void onTimer() override {
        ++ticks;
        if (onTick) onTick();
    }
    void onMouseDown(float x, float y, bool shift, bool ctrl, bool doubleClick) override {
        add("down %g %g%s%s%s", x / scale, y / scale, shift ? " shift" : "", ctrl ? " ctrl" : "",
            doubleClick ? " double" : "");
        if (onDown) onDown();
    }
    void onMouseMove(float x, float y, bool shift) override {
        add("move %g %g%s", x / scale, y / scale, shift ? " shift" : "");
    }
    void onMouseUp() override {
        log.push_back("up");
        if (onUp) onUp();
    }
    void onMouseLeave() override { log.push_back("leave"); }
    void onRightClick(float x, float y) override { add("right %g %g", x / scale, y / scale); }
    void onMouseWheel(float x, float y, float notches, bool shift) override {
        add("wheel %g %g %g%s", x / scale, y / scale, notches, shift ? " shift" : "");
    }
    void onFileDropped(const std::string& path) override { log.push_back("drop " + path); }
    void onTextEditDone(bool commit) override {
        log.push_back(commit ? "edit enter" : "edit cancel");
        if (onEditDone) onEditDone(commit);
    }
    void onSearchKey(int key) override { add("search %d", key); }

private:
    template <typename... Args>
    void add(const char* format, Args... args) {
        char line[160];
        std::snprintf(line, sizeof(line), format, args...);
        log.push_back(line);
    }
};

// A plain top-level window class for the tests' own windows (hit-testable, unlike STATIC).
extern const wchar_t* const kTestWindowClass;

// Dispatches whatever is queued now (WM_PAINT included) until the queue is empty; gives up after
// `limit` messages so a window that keeps repainting ends the pump instead of hanging the test.
int pumpUntilIdle(int limit = 1000);
// Dispatches messages until done() or timeoutMs.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);
void pumpFor(int milliseconds);

class PanelWindowTest : public ::testing::Test {
protected:
    // A 520 x 354 logical panel at 150 %.
    static constexpr float kScale = 1.5f;
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 531;

    // One frame for the whole suite: every top-level window costs Wine seconds to take down.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    HWND panelHandle() const { return static_cast<HWND>(panel->getNativeHandle()); }
    void recreatePanel();
    LPARAM screenPoint(int clientX, int clientY) const;

    static HWND frame;
    RecordingEvents events;
    std::unique_ptr<PanelWindow> panel;
};

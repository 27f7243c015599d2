// The paint cycle: back buffer lifetime, what reaches the window, and repaints that never loop.
#include "PanelWindowFixture.h"

#include <new>

namespace {

COLORREF windowPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

void repaintNow(PanelWindow& panel) {
    panel.invalidateAll();
    pumpUntilIdle();
}

TEST_F(PanelWindowTest, PaintingReachesTheWindowThroughTheBackBuffer) {
    ASSERT_EQ(events.paints, (std::vector<bool>{true}));
    EXPECT_EQ(windowPixel(panelHandle(), 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(windowPixel(panelHandle(), kWidth - 1, kHeight - 1), RGB(255, 0, 0));

    events.fill = Gdiplus::Color(255, 0, 96, 255);
    repaintNow(*panel);
    EXPECT_EQ(events.paints, (std::vector<bool>{true, false}));  // same size: the buffer is kept
    EXPECT_EQ(windowPixel(panelHandle(), 400, 300), RGB(0, 96, 255));
}

// The plain pixels of a paint are the back buffer's: written after GDI+ drawing, they reach the window.
TEST_F(PanelWindowTest, PixelsWrittenDirectlyReachTheWindow) {
    events.directSquare = 0xFF102030;
    repaintNow(*panel);
    EXPECT_EQ(events.surfaceWidth, kWidth);
    EXPECT_EQ(events.surfaceHeight, kHeight);
    EXPECT_EQ(windowPixel(panelHandle(), 205, 205), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(windowPixel(panelHandle(), 199, 205), RGB(255, 0, 0));
    EXPECT_EQ(windowPixel(panelHandle(), 210, 209), RGB(255, 0, 0));
}

TEST_F(PanelWindowTest, OnlyTheUpdateRectangleIsCopied) {
    events.fill = Gdiplus::Color(255, 0, 255, 0);
    events.paintResult = {100, 100, 20, 20};
    panel->invalidateRect({100, 100, 20, 20});
    pumpUntilIdle();
    ASSERT_EQ(events.paints.size(), 2u);
    // The whole buffer is green now, but only the invalidated square reached the window.
    EXPECT_EQ(windowPixel(panelHandle(), 110, 110), RGB(0, 255, 0));
    EXPECT_EQ(windowPixel(panelHandle(), 99, 110), RGB(255, 0, 0));
    EXPECT_EQ(windowPixel(panelHandle(), 120, 110), RGB(255, 0, 0));
}

// The flags of the paints since `from`.
std::vector<bool> paintsSince(const RecordingEvents& events, size_t from) {
    return std::vector<bool>(events.paints.begin() + static_cast<long>(from), events.paints.end());
}

TEST_F(PanelWindowTest, ResizingOrAClientSizeChangeStartsAFullRepaint) {
    size_t from = events.paints.size();
    panel->resize(640, 400);
    pumpUntilIdle();
    RECT client;
    GetClientRect(panelHandle(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 400);
    RECT placed;
    GetWindowRect(panelHandle(), &placed);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);  // position kept
    EXPECT_EQ(placed.top, 0);
    repaintNow(*panel);
    repaintNow(*panel);
    EXPECT_EQ(paintsSince(events, from), (std::vector<bool>{true, false}));

    from = events.paints.size();
    SetWindowPos(panelHandle(), nullptr, 0, 0, 700, 420, SWP_NOMOVE | SWP_NOZORDER);
    pumpUntilIdle();  // the grown area is painted at once
    repaintNow(*panel);
    EXPECT_EQ(paintsSince(events, from), (std::vector<bool>{true, false}));
}

struct RepaintCase {
    const char* name;
    DeviceRect invalidated;
    DeviceRect painted;
    size_t paints;  // after the one the invalidation asked for
};

TEST_F(PanelWindowTest, APaintBeyondItsUpdateAsksForExactlyOneMore) {
    const RepaintCase cases[] = {
        {"inside", {100, 100, 50, 50}, {110, 110, 10, 10}, 1},
        {"empty", {100, 100, 50, 50}, {110, 110, 0, 10}, 1},
        {"beyond the update", {100, 100, 50, 50}, {80, 90, 200, 100}, 2},
        {"beyond the client, whole update", {0, 0, kWidth, kHeight}, {-10, -10, 5000, 5000}, 1},
        {"beyond the client, part update", {0, 0, 10, 10}, {-50, -50, 10000, 10000}, 2},
    };
    for (const RepaintCase& c : cases) {
        events.paints.clear();
        events.paintResult = c.painted;
        panel->invalidateRect(c.invalidated);
        pumpUntilIdle();
        pumpFor(80);  // a repaint asked for late would show up here
        EXPECT_EQ(events.paints.size(), c.paints) << c.name;
    }
}

// What the events of a message invalidate is painted and on the screen when the message returns,
// with no paint message through the window system; a paint beyond it is copied as well.
TEST_F(PanelWindowTest, WhatATickInvalidatesIsOnTheScreenWhenItReturns) {
    struct Case {
        const char* name;
        DeviceRect painted;
        bool between;   // whether the pixels between the two rectangles reach the window
    };
    const Case cases[] = {
        {"their box", {100, 100, 220, 220}, false},
        {"the whole window", {0, 0, kWidth, kHeight}, true},
    };
    for (const Case& c : cases) {
        events.fill = Gdiplus::Color(255, 255, 0, 0);
        repaintNow(*panel);
        events.fill = Gdiplus::Color(255, 0, 255, 0);
        events.paintResult = c.painted;
        events.onTick = [&] {
            panel->invalidateRect({100, 100, 20, 20});
            panel->invalidateRect({300, 300, 20, 20});
        };
        const size_t from = events.paints.size();
        SendMessageW(panelHandle(), WM_TIMER, 1, 0);
        EXPECT_EQ(paintsSince(events, from), (std::vector<bool>{false})) << c.name;
        EXPECT_EQ(windowPixel(panelHandle(), 110, 110), RGB(0, 255, 0)) << c.name;
        EXPECT_EQ(windowPixel(panelHandle(), 310, 310), RGB(0, 255, 0)) << c.name;
        EXPECT_EQ(windowPixel(panelHandle(), 200, 200), c.between ? RGB(0, 255, 0) : RGB(255, 0, 0)) << c.name;
        RECT pending;
        EXPECT_FALSE(GetUpdateRect(panelHandle(), &pending, FALSE)) << c.name;
        events.onTick = nullptr;
        pumpFor(80);
        EXPECT_EQ(paintsSince(events, from).size(), 1u) << c.name << ": no paint follows";
    }
}

// A hidden window shows nothing: what a tick invalidates waits for the window to be shown.
TEST_F(PanelWindowTest, AHiddenWindowIsPaintedWhenShown) {
    ShowWindow(panelHandle(), SW_HIDE);
    events.fill = Gdiplus::Color(255, 0, 255, 0);
    events.onTick = [&] { panel->invalidateRect({100, 100, 20, 20}); };
    const size_t from = events.paints.size();
    SendMessageW(panelHandle(), WM_TIMER, 1, 0);
    EXPECT_TRUE(paintsSince(events, from).empty());
    events.onTick = nullptr;
    ShowWindow(panelHandle(), SW_SHOW);
    pumpUntilIdle();
    EXPECT_FALSE(paintsSince(events, from).empty());
    EXPECT_EQ(windowPixel(panelHandle(), 110, 110), RGB(0, 255, 0));
}

HBITMAP WINAPI failingDibSection(HDC, const BITMAPINFO*, UINT, void** bits, HANDLE, DWORD) {
    *bits = nullptr;
    return nullptr;
}

TEST_F(PanelWindowTest, AFailedBackBufferSkipsThePaintAndEndsIt) {
    panel->resize(kWidth - 10, kHeight - 10);  // drops the buffer: the next paint builds one
    setCreateDibSectionForTests(failingDibSection);
    events.paints.clear();
    panel->invalidateAll();
    const int dispatched = pumpUntilIdle();
    EXPECT_LT(dispatched, 20);  // the paint ended: no endless stream of WM_PAINT
    EXPECT_TRUE(events.paints.empty());
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(panelHandle(), &pending, FALSE));

    setCreateDibSectionForTests(nullptr);
    repaintNow(*panel);
    EXPECT_EQ(events.paints, (std::vector<bool>{true}));
}

TEST_F(PanelWindowTest, AnEmptyClientPaintsNothing) {
    panel->resize(0, 0);
    events.paints.clear();
    repaintNow(*panel);
    EXPECT_TRUE(events.paints.empty());
}

// No exception unwinds out of the window procedure into the message loop: the message is
// dropped, the paint still ends (nothing repaints in a loop), and the next paint is a full one.
TEST_F(PanelWindowTest, AMessageWhoseHandlingThrowsIsDroppedAndTheNextPaintIsFull) {
    const auto outOfMemory = [] { throw std::bad_alloc(); };
    const std::function<void()> failures[] = {
        [&] {
            events.beforePaint = outOfMemory;
            panel->invalidateAll();
            EXPECT_LT(pumpUntilIdle(), 50) << "the failed paint is not repeated in a loop";
            events.beforePaint = nullptr;
        },
        [&] {
            events.onDown = outOfMemory;
            SendMessageW(panelHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
            events.onDown = nullptr;
            SendMessageW(panelHandle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
        },
    };
    for (const auto& fail : failures) {
        repaintNow(*panel);
        ASSERT_FALSE(events.paints.back()) << "a settled window paints from its buffer";
        fail();
        const size_t from = events.paints.size();
        repaintNow(*panel);
        EXPECT_EQ(paintsSince(events, from), (std::vector<bool>{true}));
        EXPECT_EQ(windowPixel(panelHandle(), 10, 10), RGB(255, 0, 0));
    }
}

}  // namespace

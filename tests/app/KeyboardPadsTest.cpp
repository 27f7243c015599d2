// The computer-keyboard pads and the Space key as the message loop sees them.
#include "app/App.h"
#include "app/Keyboard.h"
#include "engine/BuiltinKits.h"
#include "engine/PadEvent.h"
#include "grooves/GrooveTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Packs lParam as Windows does: repeat count 1 in the low word, the scan code from bit 16, the
// extended flag in bit 24, "was down before" in bit 30 and "going up" in bit 31. Scan code 44
// gives 0x002C0001 pressed and 0xC02C0001 released. wParam stays 0, so a handler can tell keys
// apart only by scan code.
MSG key(UINT message, int scan, bool repeat = false, bool extended = false) {
    MSG m = {};
    m.message = message;
    m.lParam = static_cast<LPARAM>(1u | (static_cast<uint32_t>(scan) << 16) | (extended ? 1u << 24 : 0u) |
                                   (repeat || message == WM_KEYUP ? 1u << 30 : 0u) |
                                   (message == WM_KEYUP ? 1u << 31 : 0u));
    return m;
}

// Replaces the calling thread's whole key table, where the high bit means down, so an empty list
// releases everything.
void holdKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    SetKeyboardState(state);
}

// Drains the queue: moving readIndex up to writeIndex means the next call returns only newer
// words. The indices are masked on access, which needs a ring size that is a power of two.
std::vector<uint32_t> takeQueued(DrumEngine& engine) {
    std::vector<uint32_t> words;
    const int written = engine.writeIndex.load();
    for (int i = engine.readIndex; i != written; ++i) words.push_back(engine.eventRing[i & (kEventRingSize - 1)].load());
    engine.readIndex = written;
    return words;
}

// The bottom letter row holds pads 0 to 3 and the digit row 12 to 15; scan code 32, in row 1 and
// column 2, is pad 6. The refused codes are mostly the neighbours at both ends of each row.
TEST(PadKeys, FourRowsOfFourFollowTheKeyPositions) {
    const int rows[4][4] = {{44, 45, 46, 47}, {30, 31, 32, 33}, {16, 17, 18, 19}, {2, 3, 4, 5}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(padForScanCode(rows[r][c]), 4 * r + c);
    }
    for (int scan : {0, 1, 6, 15, 20, 29, 34, 43, 48, 57}) EXPECT_EQ(padForScanCode(scan), -1);
}

class KeyboardPads : public ::testing::Test {
protected:
    void SetUp() override {
        // Key state and focus belong to the thread, so what an earlier test left behind would
        // change how this one's keys are handled.
        holdKeys({});
        app = std::make_unique<App>();
        SetFocus(nullptr);
    }
    void TearDown() override { holdKeys({}); }
    std::unique_ptr<App> app;
};

TEST_F(KeyboardPads, APressHitsOnceARepeatOrReleaseOnlyIsSwallowed) {
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 44)));
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 44, true)));
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYUP, 44)));
    // Three messages leave one word. Levels are scaled to 65535, and 0.9 of that is 58981.5,
    // stored as 58982.
    EXPECT_EQ(takeQueued(app->engine), (std::vector<uint32_t>{PadEvent::hit(0, 58982, false)}));   // 0.9

    holdKeys({VK_SHIFT});
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 5)));
    EXPECT_EQ(takeQueued(app->engine), (std::vector<uint32_t>{PadEvent::hit(15, 32768, false)}));   // 0.5
}

TEST_F(KeyboardPads, OtherKeysModifiersExtendedKeysAndEditBoxesReachTheWindow) {
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 20)));          // T
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 44, false, true)));
    holdKeys({VK_CONTROL});
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 44)));
    holdKeys({VK_MENU});
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 44)));
    holdKeys({});
    MSG character = {};
    character.message = WM_CHAR;
    EXPECT_FALSE(app->handlePadKey(character));

    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr,
                                nullptr, nullptr);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 44)));
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 57)));
    DestroyWindow(edit);

    app->keyboardPads = false;
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 44)));
    EXPECT_FALSE(app->handlePadKey(key(WM_KEYDOWN, 57)));
    // The queue was not drained before, so this covers every refused key above.
    EXPECT_TRUE(takeQueued(app->engine).empty());
}

TEST_F(KeyboardPads, SpaceLoadsTheKitsFirstGrooveThenStartsAndStops) {
    app->engine.kit = buildBuiltinKit(5);
    const int32_t counter = app->engine.changeCounter.load();
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 57)));
    EXPECT_EQ(app->engine.groove.id, grooveTable()[firstGrooveOfGenre(5)].id);
    EXPECT_GT(app->engine.groove.count, 0);
    EXPECT_TRUE(app->engine.playing.load());
    // Loading the groove counts as one change; starting playback adds none, and neither does the
    // stop further down.
    EXPECT_EQ(app->engine.changeCounter.load(), counter + 1);
    // A held Space toggles once; the release is swallowed too.
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 57, true)));
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYUP, 57)));
    EXPECT_TRUE(app->engine.playing.load());
    EXPECT_TRUE(app->handlePadKey(key(WM_KEYDOWN, 57)));
    EXPECT_FALSE(app->engine.playing.load());
    EXPECT_EQ(app->engine.changeCounter.load(), counter + 1);
}

TEST_F(KeyboardPads, SpaceWithAKitOfNoBuiltinNameUsesTheFirstKitsGroove) {
    // The category is set to a genre other than 0 to show that the groove is looked up by the
    // kit's name alone.
    std::snprintf(app->engine.kit.name, sizeof app->engine.kit.name, "My own kit");
    app->engine.kit.category = 2;
    app->handlePadKey(key(WM_KEYDOWN, 57));
    EXPECT_EQ(app->engine.groove.id, grooveTable()[firstGrooveOfGenre(0)].id);
}

}  // namespace

// The audio output through the fake audio system: streams on the right device and format, the
// status sentences, device loss and recovery, following the default, returning to the chosen
// output, integer formats and the render thread's end on every failure.
#include "FakeAudio.h"

#include "app/App.h"
#include "engine/BuiltinKits.h"
#include "grooves/GrooveTable.h"
#include "tests/support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Each test gets a window to receive the render thread's messages, as the frame window would.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        app = std::make_unique<App>();
        app->engine.kit = buildBuiltinKit(0);
        app->frameWindow = window;
    }
    void TearDown() override {
        app.reset();
        DestroyWindow(window);
        EXPECT_EQ(audio.liveObjects.load(), 0) << "COM objects left unreleased";
        CoUninitialize();
    }
    bool waitRunning(bool running = true) {
        for (int i = 0; i < 600; ++i) {
            if (app->runningFlag.load() == running) return true;
            Sleep(5);
        }
        return false;
    }
    // The render thread of a failed stream ends by itself: its status is set and it has let go.
    bool waitStatus(const std::wstring& text) {
        for (int i = 0; i < 600; ++i) {
            if (app->copyStatusText() == text) return true;
            Sleep(5);
        }
        return false;
    }
    // The message the render thread posted, if it did within a second.
    bool receive(UINT message) {
        MSG m;
        for (int i = 0; i < 200; ++i) {
            if (PeekMessageW(&m, window, message, message, PM_REMOVE)) return true;
            Sleep(5);
        }
        return false;
    }
    std::wstring playing() {
        std::lock_guard<std::mutex> hold(audio.mutex);
        return audio.playingId;
    }
    bool soundHeard() {
        return audio.waitFor([](FakeAudio& a) {
            std::lock_guard<std::mutex> hold(a.mutex);
            return a.heardSound;
        });
    }
    // Fires the restart the window procedure scheduled, as timer 2 would.
    void fireRestartTimer() { app->windowProc(window, WM_TIMER, kRestartTimer, 0); }

    FakeAudio audio;
    HWND window = nullptr;
    std::unique_ptr<App> app;
};

TEST_F(AudioOutput, PlaysTheDefaultFloatDeviceAndReportsItsFormat) {
    audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000));
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(app->copyStatusText(), L"48 kHz, buffer 10.0 ms");
    EXPECT_EQ(app->runningDeviceHash.load(), 0u);
    EXPECT_EQ(app->engine.sampleRate, 48000.0f);
    EXPECT_EQ(playing(), L"{speakers}");
    // Silent until a pad is hit.
    ASSERT_TRUE(audio.waitFor([](FakeAudio& a) { return a.periods.load() > 5; }));
    EXPECT_FALSE(audio.heardSound);
    app->engine.queueHit(0, 1.0f, false);
    EXPECT_TRUE(soundHeard());
    app->stopAudio();
    EXPECT_FALSE(app->runningFlag.load());
    EXPECT_GT(app->renderStats().periods, 5u);
}

TEST_F(AudioOutput, StatusShowsKilohertzWithDecimals) {
    FakeEndpoint& e = audio.add(L"{a}", L"A", floatFormat(2, 44100));
    e.bufferFrames = 441;
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(app->copyStatusText(), L"44.1 kHz, buffer 10.0 ms");
}

TEST_F(AudioOutput, LostDeviceIsRetriedAfterASecondOnTheDefault) {
    audio.add(L"{usb}", L"USB", floatFormat(2, 48000));
    audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000));
    audio.defaultIndex = 1;
    app->chosenOutput = deviceIdHash(std::wstring(L"{usb}"));
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(playing(), L"{usb}");
    EXPECT_EQ(app->runningDeviceHash.load(), app->chosenOutput);

    audio.setPresent(L"{usb}", false);
    ASSERT_TRUE(receive(WM_AUDIO_LOST));
    EXPECT_TRUE(waitStatus(L"The audio output went away. Trying again"));
    EXPECT_FALSE(app->runningFlag.load());
    EXPECT_EQ(app->restartDelayFor(WM_AUDIO_LOST), 1000);

    fireRestartTimer();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(playing(), L"{speakers}");
    // What plays is the default, so the program knows it is not on its chosen output.
    EXPECT_EQ(app->runningDeviceHash.load(), 0u);
    EXPECT_FALSE(app->chosenOutputReturned());

    // The chosen output comes back: a device notification, or the 2-second poll without one.
    audio.setPresent(L"{usb}", true);
    EXPECT_TRUE(app->chosenOutputReturned());
    EXPECT_EQ(app->restartDelayFor(WM_DEVICES_CHANGED), 300);
    fireRestartTimer();
    ASSERT_TRUE(audio.waitFor([](FakeAudio& a) {
        std::lock_guard<std::mutex> hold(a.mutex);
        return a.playingId == L"{usb}";
    }));
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(app->runningDeviceHash.load(), app->chosenOutput);
    EXPECT_EQ(app->restartDelayFor(WM_DEVICES_CHANGED), -1);
    EXPECT_FALSE(app->chosenOutputReturned());
}

// An exception in the render thread ends the stream as a lost device would: every object of it
// is released (TearDown counts them), the window is told, and the restart plays again.
TEST_F(AudioOutput, AStreamThatThrowsEndsLikeALostOneAndIsTriedAgain) {
    audio.add(L"{speakers}", L"Speakers", floatFormat(2, 48000)).throwAfterPeriods = 3;
    app->startAudio();
    ASSERT_TRUE(receive(WM_AUDIO_LOST));
    EXPECT_TRUE(waitStatus(L"The audio output went away. Trying again"));
    EXPECT_FALSE(app->runningFlag.load());
    {
        std::lock_guard<std::mutex> hold(audio.mutex);
        audio.endpoints[0].throwAfterPeriods = 0;
    }
    fireRestartTimer();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(playing(), L"{speakers}");
}

TEST_F(AudioOutput, LastDeviceGoneSaysSoAndAConnectionStartsIt) {
    audio.add(L"{a}", L"A", floatFormat(2, 48000));
    FakeEndpoint& e = audio.endpoints.back();
    e.loseAfterPeriods = 3;
    app->startAudio();
    ASSERT_TRUE(receive(WM_AUDIO_LOST));
    audio.setPresent(L"{a}", false);
    fireRestartTimer();
    EXPECT_TRUE(waitStatus(L"No audio output found. Connect one and it is used at once"));
    EXPECT_EQ(app->restartDelayFor(WM_DEVICES_CHANGED), 300);
}

TEST_F(AudioOutput, FollowsTheDefaultOnlyWhenNoOutputIsChosen) {
    audio.add(L"{a}", L"A", floatFormat(2, 48000));
    audio.add(L"{b}", L"B", floatFormat(2, 48000));
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(playing(), L"{a}");
    EXPECT_EQ(app->restartDelayFor(WM_DEVICES_CHANGED), -1);

    audio.defaultIndex = 1;
    EXPECT_EQ(app->restartDelayFor(WM_DEFAULT_DEVICE_CHANGED), 300);
    fireRestartTimer();
    ASSERT_TRUE(audio.waitFor([](FakeAudio& a) {
        std::lock_guard<std::mutex> hold(a.mutex);
        return a.playingId == L"{b}";
    }));

    // Playing its chosen output, the program ignores the default.
    app->chosenOutput = deviceIdHash(std::wstring(L"{a}"));
    app->startAudio();
    ASSERT_TRUE(audio.waitFor([](FakeAudio& a) {
        std::lock_guard<std::mutex> hold(a.mutex);
        return a.playingId == L"{a}";
    }));
    ASSERT_TRUE(waitRunning());
    EXPECT_EQ(app->restartDelayFor(WM_DEFAULT_DEVICE_CHANGED), -1);
    EXPECT_EQ(app->restartDelayFor(WM_DEVICES_CHANGED), -1);
}

// Decodes one sample of an integer period.
int32_t sampleAt(const std::vector<uint8_t>& bytes, int index, int width) {
    uint32_t v = 0;
    for (int b = 0; b < width; ++b) v |= static_cast<uint32_t>(bytes[index * width + b]) << (8 * b);
    const int shift = 32 - 8 * width;
    return static_cast<int32_t>(v << shift) >> shift;
}

TEST_F(AudioOutput, IntegerDevicesGetConvertedSamplesInTheirWidth) {
    struct Case {
        WORD bits;
        bool extensible;
    };
    for (const Case c : {Case{16, false}, Case{24, true}, Case{32, true}}) {
        SCOPED_TRACE(c.bits);
        {
            std::lock_guard<std::mutex> hold(audio.mutex);
            audio.endpoints.clear();
        }
        audio.add(L"{int}", L"Int", pcmFormat(c.bits, 2, 48000, c.extensible));
        audio.resetRecords();
        app->startAudio();
        ASSERT_TRUE(waitRunning());
        app->engine.queueHit(0, 1.0f, false);
        ASSERT_TRUE(soundHeard());
        app->stopAudio();
        std::lock_guard<std::mutex> hold(audio.mutex);
        const int width = c.bits / 8;
        ASSERT_EQ(audio.lastPeriod.size(), 480u * 2 * width);
        // Full scale is the largest positive value, symmetric: no sample beyond it.
        const int64_t top = (int64_t{1} << (c.bits - 1)) - 1;
        for (int i = 0; i < 960; ++i) {
            const int32_t s = sampleAt(audio.lastPeriod, i, width);
            ASSERT_LE(s, top);
            ASSERT_GE(s, -top);
        }
    }
}

TEST_F(AudioOutput, ExtraChannelsOfASurroundDeviceStaySilent) {
    audio.add(L"{six}", L"Six", floatFormat(6, 48000));
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    app->engine.queueHit(0, 1.0f, false);
    ASSERT_TRUE(soundHeard());
    app->stopAudio();
    std::lock_guard<std::mutex> hold(audio.mutex);
    ASSERT_EQ(audio.lastPeriod.size(), 480u * 6 * 4);
    const auto* samples = reinterpret_cast<const float*>(audio.lastPeriod.data());
    for (int i = 0; i < 480; ++i) {
        for (int c = 2; c < 6; ++c) ASSERT_EQ(samples[i * 6 + c], 0.0f);
    }
}

// Formats and failures that end the stream: the thread ends by itself, the program keeps running
// silent and says why; nothing is left open.
TEST_F(AudioOutput, EveryOpeningFailureEndsTheThreadWithItsSentence) {
    struct Case {
        const char* what;
        WAVEFORMATEXTENSIBLE format;
        void (*script)(FakeAudio&);
        const wchar_t* status;
    };
    WAVEFORMATEXTENSIBLE eightBit = pcmFormat(8, 2, 48000, false);
    WAVEFORMATEXTENSIBLE adpcm = pcmFormat(16, 2, 48000, false);
    adpcm.Format.wFormatTag = 2;
    WAVEFORMATEXTENSIBLE noChannels = floatFormat(2, 48000);
    noChannels.Format.nChannels = 0;
    WAVEFORMATEXTENSIBLE wideFrames = floatFormat(2, 48000);
    wideFrames.Format.nBlockAlign = 4;   // says 4 bytes a frame for two 4-byte samples
    const Case cases[] = {
        {"8-bit", eightBit, nullptr, L"The audio output uses a sample format Tumbrello does not know"},
        {"ADPCM", adpcm, nullptr, L"The audio output uses a sample format Tumbrello does not know"},
        {"no channels", noChannels, nullptr, L"The audio output uses a sample format Tumbrello does not know"},
        {"frame size", wideFrames, nullptr, L"The audio output uses a sample format Tumbrello does not know"},
        {"activate", floatFormat(2, 48000), [](FakeAudio& a) { a.endpoints[0].failActivate = true; },
         L"The audio output could not be opened"},
        {"initialize", floatFormat(2, 48000), [](FakeAudio& a) { a.endpoints[0].failInitialize = true; },
         L"The audio output could not be opened"},
        {"no buffer", floatFormat(2, 48000), [](FakeAudio& a) { a.endpoints[0].bufferFrames = 0; },
         L"The audio output could not be opened"},
        {"start", floatFormat(2, 48000), [](FakeAudio& a) { a.endpoints[0].failStart = true; },
         L"The audio output could not be started"},
        {"no default", floatFormat(2, 48000), [](FakeAudio& a) { a.defaultIndex = -1; },
         L"No audio output found. Connect one and it is used at once"},
        {"no enumerator", floatFormat(2, 48000), [](FakeAudio& a) { a.failEnumerator = true; },
         L"Windows audio is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> hold(audio.mutex);
            audio.endpoints.clear();
            audio.defaultIndex = 0;
            audio.failEnumerator = false;
        }
        audio.add(L"{x}", L"X", c.format);
        if (c.script != nullptr) c.script(audio);
        app->startAudio();
        ASSERT_TRUE(waitStatus(c.status));
        // The thread has ended: joining returns at once and every COM object is released.
        app->renderThread.join();
        EXPECT_FALSE(app->runningFlag.load());
        EXPECT_EQ(audio.liveObjects.load(), 0);
        app->updateTitle();
        EXPECT_EQ(app->lastTitle, std::wstring(L"Tumbrello  -  ") + c.status);
    }
}

TEST_F(AudioOutput, ShortBufferFallsBackToThreeMillisecondsOnANewClient) {
    audio.add(L"{a}", L"A", floatFormat(2, 48000));
    app->bufferChoice = 0;
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    std::lock_guard<std::mutex> hold(audio.mutex);
    // The fake has no IAudioClient3: the first client is dropped and a second one initialised.
    EXPECT_EQ(audio.activations.size(), 2u);
    ASSERT_EQ(audio.initDurations.size(), 1u);
    EXPECT_EQ(audio.initDurations[0], 30000);
}

TEST_F(AudioOutput, BufferChoicesAskForTheirDurations) {
    audio.add(L"{a}", L"A", floatFormat(2, 48000));
    for (const auto& [choice, duration] : {std::pair{1, 100000}, std::pair{2, 400000}}) {
        audio.resetRecords();
        app->bufferChoice = choice;
        app->startAudio();
        ASSERT_TRUE(waitRunning());
        std::lock_guard<std::mutex> hold(audio.mutex);
        ASSERT_EQ(audio.initDurations.size(), 1u);
        EXPECT_EQ(audio.initDurations[0], duration);
    }
}

TEST_F(AudioOutput, StopReturnsWhenTheDeviceFiresNoEvents) {
    audio.signalEvents = false;
    audio.add(L"{a}", L"A", floatFormat(2, 48000));
    app->startAudio();
    ASSERT_TRUE(waitRunning());
    const auto began = std::chrono::steady_clock::now();
    app->stopAudio();
    const auto waited = std::chrono::steady_clock::now() - began;
    // One 200 ms wait at most, with room for a loaded machine.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 1500);
}

TEST(RenderAudio, TempoComesFromTheOverrideOrTheGroove) {
    App app;
    float buffer[64 * 2];
    app.renderAudio(buffer, 64, 2);
    EXPECT_EQ(app.engine.tempo, 120.0);
    app.tempoOverride.store(90);
    app.renderAudio(buffer, 64, 2);
    EXPECT_EQ(app.engine.tempo, 90.0);
    {
        std::lock_guard<std::mutex> hold(app.engine.lock);
        app.engine.loadGroove(0);
    }
    ASSERT_GT(app.engine.groove.count, 0);
    app.renderAudio(buffer, 64, 2);
    EXPECT_EQ(app.engine.tempo, 90.0);
    app.tempoOverride.store(0);
    app.renderAudio(buffer, 64, 2);
    EXPECT_EQ(app.engine.tempo, static_cast<double>(app.engine.groove.tempo));
    // While the UI holds the engine lock the render thread neither reads the groove nor waits.
    app.tempoOverride.store(150);
    {
        std::lock_guard<std::mutex> hold(app.engine.lock);
        app.renderAudio(buffer, 64, 2);
    }
    EXPECT_EQ(app.engine.tempo, static_cast<double>(app.engine.groove.tempo));
}

// One device period of the House kit's first groove in "Big", with pad hits, the way the render
// loop calls it, including the integer conversion.
TEST(RenderAudio, APeriodAllocatesNothing) {
    auto app = std::make_unique<App>();
    app->engine.prepare(48000.0);
    {
        std::lock_guard<std::mutex> hold(app->engine.lock);
        app->engine.kit = buildBuiltinKit(0);
        app->engine.kit.selectFxState(3, false);
        app->engine.loadGroove(grooveTable()[firstGrooveOfGenre(0)].id);
    }
    app->engine.playing.store(true);
    std::vector<float> period(1440 * 2);
    std::vector<uint8_t> device(1440 * 2 * 3);
    RealtimeCounts counts;
    {
        RealtimeProbe probe;
        for (int i = 0; i < 40; ++i) {
            app->engine.queueHit(i % 16, 0.8f, false);
            app->renderAudio(period.data(), 1440, 2);
            convertToInteger(period.data(), 1440 * 2, SampleKind::Int24, device.data());
        }
        counts = probe.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_GT(*std::max_element(period.begin(), period.end()), 0.0f);
}

TEST(RestartRules, DeviceMessagesScheduleRestartsByTheRules) {
    App app;
    const uint32_t chosen = deviceIdHash(std::wstring(L"{usb}"));
    struct Case {
        uint32_t chosen;
        bool running;
        uint32_t runningHash;
        int lost, devices, defaultChanged;
    };
    const Case cases[] = {
        {0, true, 0, 1000, -1, 300},            // follows the default
        {0, false, 0, 1000, 300, 300},          // nothing plays: any change may bring an output
        {chosen, true, chosen, 1000, -1, -1},   // on the chosen output
        {chosen, true, 0, 1000, 300, 300},      // fell back to the default: look again
        {chosen, false, 0, 1000, 300, 300},
    };
    for (const Case& c : cases) {
        app.chosenOutput = c.chosen;
        app.runningFlag.store(c.running);
        app.runningDeviceHash.store(c.runningHash);
        EXPECT_EQ(app.restartDelayFor(WM_AUDIO_LOST), c.lost);
        EXPECT_EQ(app.restartDelayFor(WM_DEVICES_CHANGED), c.devices);
        EXPECT_EQ(app.restartDelayFor(WM_DEFAULT_DEVICE_CHANGED), c.defaultChanged);
    }
    app.runningFlag.store(false);
}

TEST(NotificationClient, AnswersItsInterfacesAndPostsDeviceMessages) {
    App app;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    app.frameWindow = window;
    void* out = nullptr;
    EXPECT_EQ(app.QueryInterface(__uuidof(IMMNotificationClient), &out), S_OK);
    EXPECT_EQ(out, static_cast<IMMNotificationClient*>(&app));
    EXPECT_EQ(app.QueryInterface(__uuidof(IMMDevice), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    app.OnDeviceAdded(L"x");
    app.OnDefaultDeviceChanged(eCapture, eConsole, L"x");    // not an output: no message
    app.OnDefaultDeviceChanged(eRender, eMultimedia, L"x");  // not the console role
    app.OnDefaultDeviceChanged(eRender, eConsole, L"x");
    MSG m;
    std::vector<UINT> got;
    while (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_DEVICES_CHANGED, WM_DEFAULT_DEVICE_CHANGED}));
    DestroyWindow(window);
}

}  // namespace

// A scripted Windows audio system behind the app's audio seam: endpoints that can be plugged,
// unplugged, made default, given any mix format and told to fail at a chosen step; it records
// what the render thread asked for and what it played.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FakeEndpoint {
    std::wstring id;
    std::wstring name;
    WAVEFORMATEXTENSIBLE format = {};
    UINT32 bufferFrames = 480;
    bool present = true;
    // Steps that fail: activation, Initialize, Start; the stream is lost after this many periods
    // (0 = never).
    bool failActivate = false;
    bool failInitialize = false;
    bool failStart = false;
    int loseAfterPeriods = 0;
    // The stream's own call throws after this many periods, as code out of memory would (0 = never).
    int throwAfterPeriods = 0;
};

// Formats as WASAPI reports them.
WAVEFORMATEXTENSIBLE floatFormat(WORD channels, DWORD rate);
WAVEFORMATEXTENSIBLE pcmFormat(WORD bits, WORD channels, DWORD rate, bool extensible);

struct FakeAudio {
    std::mutex mutex;
    std::vector<FakeEndpoint> endpoints;
    int defaultIndex = 0;           // -1: no default output
    bool failEnumerator = false;
    bool signalEvents = true;       // false: the device never fires its event

    // Records.
    std::vector<std::wstring> activations;     // endpoint id of every IAudioClient activated
    std::vector<LONGLONG> initDurations;       // buffer durations asked of Initialize
    std::wstring playingId;                    // endpoint of the stream that last started
    std::vector<uint8_t> lastPeriod;           // bytes of the latest period played
    bool heardSound = false;                   // some period held a non-zero byte
    std::atomic<int> periods{0};
    std::atomic<int> liveObjects{0};           // COM objects not yet released

    // Installs itself behind the seam; the destructor restores the system calls.
    FakeAudio();
    ~FakeAudio();
    FakeEndpoint& add(const std::wstring& id, const std::wstring& name, WAVEFORMATEXTENSIBLE format);
    void setPresent(const std::wstring& id, bool present);
    void resetRecords();
    bool waitFor(bool (*condition)(FakeAudio&), int timeoutMs = 3000);
};

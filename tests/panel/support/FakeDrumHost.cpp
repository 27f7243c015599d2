// FakeDrumHost: the recording host of the panel tests.
#include "tests/panel/support/FakeDrumHost.h"

#include <algorithm>
#include <future>
#include <new>

namespace {

// Asked from another thread: try_lock by the thread that holds a std::mutex is undefined.
bool lockIsFree(std::mutex& m) {
    // std::launch::async forces a separate thread; a deferred task would run inside get() on the
    // caller's own thread. The helper only tries the lock, so waiting for it can't deadlock when
    // the caller holds the mutex.
    return std::async(std::launch::async, [&m] {
               if (!m.try_lock()) return false;
               m.unlock();
               return true;
           }).get();
}

}  // namespace

FakeDrumHost::FakeDrumHost() { engine.prepare(44100.0); }

// The call is stored before the throw, so a test can still find a failed call in the list.
void FakeDrumHost::record(const char* name, int id, float value) {
    calls.push_back({name, id, value, lockIsFree(engine.lock)});
    if (throwOn == name) throw std::bad_alloc();
}

void FakeDrumHost::setParameter(int paramId, float normalized) {
    record("setParameter", paramId, normalized);
    // Runs after record(), so a scripted throw leaves the engine's parameter unchanged.
    engine.setHostParameter(paramId, normalized);
}

void FakeDrumHost::resizeEditor(int width, int height) {
    // A call has one int and one float to hold its arguments: 1300 x 885 is stored as id 1300,
    // value 885.
    record("resizeEditor", width, static_cast<float>(height));
}

bool FakeDrumHost::showParameterMenu(int paramId, PanelWindow&, int, int) {
    record("showParameterMenu", paramId);
    return ownParameterMenus;
}

bool FakeDrumHost::sendGrooveToPianoRoll() {
    record("sendGrooveToPianoRoll");
    return pianoRollTakes;
}

void FakeDrumHost::addMenuItems(std::vector<MenuItem>& items) {
    record("addMenuItems");
    // Host items go after whatever the panel has already put in the menu.
    items.insert(items.end(), hostItems.begin(), hostItems.end());
}

std::vector<HostCall> FakeDrumHost::callsNamed(const std::string& name) const {
    std::vector<HostCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const HostCall& c) { return c.name == name; });
    return out;
}

int FakeDrumHost::count(const std::string& name) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const HostCall& c) { return c.name == name; }));
}

bool FakeDrumHost::noCallUnderLock() const {
    // True for an empty list, and calls dropped by clearCalls() no longer count.
    return std::all_of(calls.begin(), calls.end(), [](const HostCall& c) { return c.lockWasFree; });
}

// Sets only these three fields; largestScale, hostItems and the recorded calls carry over.
void configureHost(FakeDrumHost& host, HostKind kind) {
    host.standalone = kind == HostKind::Standalone;
    host.mixerTracks = kind == HostKind::FlLike;
    host.outputCount = kind == HostKind::Standalone ? 1 : 17;
}

/*
 * Keeps one current table of audio calls and one of MIDI calls. The accessors return references,
 * so a test can overwrite single entries, and the restore functions copy the constant Windows
 * tables back.
 */
#include "app/SystemSeams.h"

namespace {

// COM must already be initialised on the calling thread.
HRESULT createSystemEnumerator(IMMDeviceEnumerator** out) {
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(out));
}

constexpr AudioSystemCalls kSystemAudio = {createSystemEnumerator};
constexpr MidiSystemCalls kSystemMidi = {midiInGetNumDevs, midiInGetDevCapsW, midiInOpen, midiInStart,
                                         midiInStop,       midiInReset,       midiInClose};

AudioSystemCalls audioCalls = kSystemAudio;
MidiSystemCalls midiCalls = kSystemMidi;

}  // namespace

AudioSystemCalls& audioSystemCalls() { return audioCalls; }
void restoreAudioSystemCalls() { audioCalls = kSystemAudio; }
MidiSystemCalls& midiSystemCalls() { return midiCalls; }
void restoreMidiSystemCalls() { midiCalls = kSystemMidi; }

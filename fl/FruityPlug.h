// FL Studio's native plug-in interface as its host expects it on Windows x64: the plug-in class
// TFruityPlug, the host object TFruityPlugHost, the records passed between them and their ids.
// FL is written in Pascal: every width below follows its declarations (Integer = i32,
// IntPtr and pointers = iptr). Layouts are checked at the end of the file; the vtable slot
// numbers cannot be asserted and are checked by a test that calls through a raw table.
#pragma once

#include <cstddef>
#include <cstdint>

struct IStream;   // COM, <objidl.h>

// x64 has one calling convention; the macro keeps a 32-bit build honest.
#if defined(_WIN64) || !defined(_WIN32)
#define FL_CALL
#else
#define FL_CALL __stdcall
#endif

// ---------------------------------------------------------------------------------------------
// Records

#pragma pack(push, 4)

// One static record for every instance; FL reads it through TFruityPlug::Info. Packed to 4:
// natural alignment moves LongName to 8 and FL refuses the plug-in.
struct TFruityPlugInfo {
    int32_t SDKVersion;
    char* LongName;
    char* ShortName;
    int32_t Flags;
    int32_t NumParams;
    int32_t DefPoly;
    int32_t NumOutCtrls;
    int32_t NumOutVoices;
    int32_t Reserved[30];
};

// Initial levels at 0, final levels (updated by FL while the voice plays) at 20.
struct TLevelParams {
    float Pan;     // -1..1
    float Vol;     // FL's velocity curve, not the velocity
    float Pitch;   // cents: initial = 100 * key + fine tune
    float FCut;
    float FRes;
};

struct TVoiceParams {
    TLevelParams InitLevels;
    TLevelParams FinalLevels;
};

// One note of FHD_AddNotesToPR.
struct TNoteParams {
    int32_t Position;   // PPQ ticks
    int32_t Length;
    int32_t Pan;        // 0 = centre
    float Vel;          // 0..1
    int16_t Note;       // 60 = C5
    int16_t Color;      // 0..15
    int32_t Pitch;
    float FCut;
    float FRes;
};

// The note list header; Count notes follow it at offset 20.
struct TNotesParams {
    int32_t Target;    // 1 = piano roll
    int32_t Flags;     // 1 = empty first, 2 = use selection
    int32_t PatNum;    // -1 = current pattern
    int32_t ChanNum;   // -1 = this channel
    int32_t Count;
};

// What FHD_GetParamMenuEntry points to.
struct TParamMenuEntry {
    char* Name;
    int32_t Flags;   // FHP_Disabled 1, FHP_Checked 2
};

// Song position for FHD_GetMixingTime: FL writes the first, the second seems a sample offset.
struct TMixingTime {
    double Time;
    double Offset;
};

// The record of GetInBuffer/GetOutBuffer; index 0 with Flags 0/1 locks and unlocks the mix.
struct TIOBuffer {
    void* Buffer;
    uint32_t Flags;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Ids

namespace Fruity {

constexpr int32_t kSdkVersion = 1;

// TFruityPlugInfo::Flags
constexpr int32_t FPF_Generator = 0x1;
constexpr int32_t FPF_GetNoteInput = 0x10;
constexpr int32_t FPF_NewVoiceParams = 0x200000;

// Dispatcher ids, FL -> plug-in
constexpr intptr_t FPD_ShowEditor = 0;
constexpr intptr_t FPD_ProcessMode = 1;
constexpr intptr_t FPD_Flush = 2;
constexpr intptr_t FPD_SetBlockSize = 3;
constexpr intptr_t FPD_SetSampleRate = 4;
constexpr intptr_t FPD_SetPreset = 9;
constexpr intptr_t FPD_SetPlaying = 12;
constexpr intptr_t FPD_SetTimeSig = 14;
constexpr intptr_t FPD_SetFocus = 22;
constexpr intptr_t FPD_MIDIIn = 24;
constexpr intptr_t FPD_GetParamInfo = 26;
constexpr intptr_t FPD_PluginLoaded = 40;
constexpr intptr_t FPD_UseIncreasedMIDIResolution = 50;

// Dispatcher ids, plug-in -> FL
constexpr intptr_t FHD_ParamMenu = 0;
constexpr intptr_t FHD_EditorResized = 2;
constexpr intptr_t FHD_NamesChanged = 3;
constexpr intptr_t FHD_WantMIDIInput = 5;
constexpr intptr_t FHD_SetNumPresets = 9;
constexpr intptr_t FHD_AddNotesToPR = 17;
constexpr intptr_t FHD_GetParamMenuEntry = 18;
constexpr intptr_t FHD_SetLatency = 30;
constexpr intptr_t FHD_GetMixingTime = 36;
constexpr intptr_t FHD_SetDirty = 48;

// FHD_GetMixingTime formats
constexpr intptr_t GT_Beats = 0;

// Parameter menu entry flags
constexpr int32_t FHP_Disabled = 1;
constexpr int32_t FHP_Checked = 2;

// GetName sections
constexpr int32_t FPN_Param = 0;
constexpr int32_t FPN_ParamValue = 1;
constexpr int32_t FPN_Semitone = 2;
constexpr int32_t FPN_Preset = 6;

// FPD_GetParamInfo results
constexpr intptr_t PI_CantInterpolate = 1;
constexpr intptr_t PI_Centered = 4;

// ProcessEvent ids
constexpr int32_t FPE_Tempo = 0;

// ProcessParam flags
constexpr int32_t REC_UpdateValue = 1;
constexpr int32_t REC_GetValue = 2;
constexpr int32_t REC_ShowHint = 4;
constexpr int32_t REC_FromMIDI = 32;
// REC_FromMIDI's range while FPD_UseIncreasedMIDIResolution is answered 0.
constexpr int32_t kFromMidiMax = 65536;

// Host Voice_ProcessEvent ids
constexpr intptr_t FPV_GetVelocity = 3;

// GetOutBuffer index 0: the shared mixing lock
constexpr uint32_t IO_Lock = 0;
constexpr uint32_t IO_Unlock = 1;

// A voice handle that means "no voice".
constexpr intptr_t FVH_Null = -1;

// A MIDIIn message FL should drop.
constexpr int32_t MIDIMsg_Null = -1;

}  // namespace Fruity

// ---------------------------------------------------------------------------------------------
// The plug-in object. No virtual destructor: FL's Pascal class has none and destroys the plug-in
// only through DestroyObject (slot 0). Slots 20-63 are padding that answers 0, so whatever a
// compiler appends to the table of a derived class (destructors, other bases' overrides) lands
// at 64 and beyond, out of the host's reach.

#define FL_SPARE_SLOT(n) \
    virtual intptr_t FL_CALL Spare##n(intptr_t, intptr_t, intptr_t) { return 0; }

class TFruityPlug {
public:
    virtual void FL_CALL DestroyObject() = 0;                                                 // 0
    virtual intptr_t FL_CALL Dispatcher(intptr_t id, intptr_t index, intptr_t value) = 0;     // 1
    virtual void FL_CALL Idle_Public() = 0;                                                   // 2
    virtual void FL_CALL SaveRestoreState(IStream* stream, int32_t save) = 0;                 // 3
    virtual void FL_CALL GetName(int32_t section, int32_t index, int32_t value, char* name) = 0;  // 4
    virtual int32_t FL_CALL ProcessEvent(int32_t id, int32_t value, int32_t flags) = 0;       // 5
    virtual int32_t FL_CALL ProcessParam(int32_t index, int32_t value, int32_t recFlags) = 0; // 6
    virtual void FL_CALL Eff_Render(float* source, float* dest, int32_t length) = 0;          // 7
    virtual void FL_CALL Gen_Render(float* dest, int32_t& length) = 0;                        // 8
    virtual intptr_t FL_CALL TriggerVoice(TVoiceParams* params, intptr_t tag) = 0;            // 9
    virtual void FL_CALL Voice_Release(intptr_t handle) = 0;                                  // 10
    virtual void FL_CALL Voice_Kill(intptr_t handle) = 0;                                     // 11
    virtual intptr_t FL_CALL Voice_ProcessEvent(intptr_t handle, intptr_t id, intptr_t value,
                                                intptr_t flags) = 0;                          // 12
    virtual int32_t FL_CALL Voice_Render(intptr_t handle, float* dest, int32_t& length) = 0;  // 13
    virtual void FL_CALL NewTick() = 0;                                                       // 14
    virtual void FL_CALL MIDITick() = 0;                                                      // 15
    virtual void FL_CALL MIDIIn(int32_t& message) = 0;                                        // 16
    virtual void FL_CALL MsgIn(intptr_t message) = 0;                                         // 17
    virtual intptr_t FL_CALL OutputVoice_ProcessEvent(intptr_t handle, intptr_t id, intptr_t value,
                                                      intptr_t flags) = 0;                    // 18
    virtual void FL_CALL OutputVoice_Kill(intptr_t handle) = 0;                               // 19
    FL_SPARE_SLOT(20) FL_SPARE_SLOT(21) FL_SPARE_SLOT(22) FL_SPARE_SLOT(23) FL_SPARE_SLOT(24)
    FL_SPARE_SLOT(25) FL_SPARE_SLOT(26) FL_SPARE_SLOT(27) FL_SPARE_SLOT(28) FL_SPARE_SLOT(29)
    FL_SPARE_SLOT(30) FL_SPARE_SLOT(31) FL_SPARE_SLOT(32) FL_SPARE_SLOT(33) FL_SPARE_SLOT(34)
    FL_SPARE_SLOT(35) FL_SPARE_SLOT(36) FL_SPARE_SLOT(37) FL_SPARE_SLOT(38) FL_SPARE_SLOT(39)
    FL_SPARE_SLOT(40) FL_SPARE_SLOT(41) FL_SPARE_SLOT(42) FL_SPARE_SLOT(43) FL_SPARE_SLOT(44)
    FL_SPARE_SLOT(45) FL_SPARE_SLOT(46) FL_SPARE_SLOT(47) FL_SPARE_SLOT(48) FL_SPARE_SLOT(49)
    FL_SPARE_SLOT(50) FL_SPARE_SLOT(51) FL_SPARE_SLOT(52) FL_SPARE_SLOT(53) FL_SPARE_SLOT(54)
    FL_SPARE_SLOT(55) FL_SPARE_SLOT(56) FL_SPARE_SLOT(57) FL_SPARE_SLOT(58) FL_SPARE_SLOT(59)
    FL_SPARE_SLOT(60) FL_SPARE_SLOT(61) FL_SPARE_SLOT(62) FL_SPARE_SLOT(63)

    intptr_t HostTag = 0;              // CreatePlugInstance's tag: the sender of every host call
    TFruityPlugInfo* Info = nullptr;   // set before CreatePlugInstance returns
    void* EditorHandle = nullptr;      // HWND; FL reads it after FPD_ShowEditor
    int32_t MonoRender = 0;
    int32_t Reserved[32] = {};
    // FL builds on other systems read and write a little past Reserved: keep a zeroed margin.
    uint8_t Margin[256 + 4] = {};

protected:
    TFruityPlug() = default;
    ~TFruityPlug() = default;
    TFruityPlug(const TFruityPlug&) = delete;
    TFruityPlug& operator=(const TFruityPlug&) = delete;
};

#undef FL_SPARE_SLOT

// ---------------------------------------------------------------------------------------------
// The host object FL hands to CreatePlugInstance; slot n at byte 8 * n. Declared only to be
// called: the plug-in never creates or destroys one.

class TFruityPlugHost {
public:
    virtual intptr_t FL_CALL Dispatcher(intptr_t sender, intptr_t id, intptr_t index,
                                        intptr_t value) = 0;                                   // 0
    virtual void FL_CALL OnParamChanged(intptr_t sender, int32_t index, int32_t value) = 0;    // 1
    virtual void FL_CALL OnHint(intptr_t sender, char* text) = 0;                              // 2
    virtual void FL_CALL ComputeLRVol_Old(float& left, float& right, int32_t pan, float volume) = 0;  // 3
    virtual void FL_CALL Voice_Release(intptr_t tag) = 0;                                      // 4
    virtual void FL_CALL Voice_Kill(intptr_t tag, int32_t killHandle) = 0;                     // 5
    virtual int32_t FL_CALL Voice_ProcessEvent(intptr_t tag, intptr_t id, intptr_t value,
                                               intptr_t flags) = 0;                            // 6
    virtual void FL_CALL LockMix_Old() = 0;                                                    // 7
    virtual void FL_CALL UnlockMix_Old() = 0;                                                  // 8
    virtual void FL_CALL MIDIOut_Delayed(intptr_t sender, intptr_t message) = 0;               // 9
    virtual void FL_CALL MIDIOut(intptr_t sender, intptr_t message) = 0;                       // 10
    virtual void FL_CALL AddWave_32FM_32FS_Ramp(void* source, void* dest, int32_t length, float leftVolume,
                                                float rightVolume, float& leftStep, float& rightStep) = 0;  // 11
    virtual void FL_CALL AddWave_32FS_32FS_Ramp(void* source, void* dest, int32_t length, float leftVolume,
                                                float rightVolume, float& leftStep, float& rightStep) = 0;  // 12
    virtual int32_t FL_CALL LoadSample(intptr_t& handle, char* fileName, void* format, int32_t flags) = 0;  // 13
    virtual void* FL_CALL GetSampleData(intptr_t handle, int32_t& length) = 0;                 // 14
    virtual void FL_CALL CloseSample(intptr_t handle) = 0;                                     // 15
    virtual int32_t FL_CALL GetSongMixingTime() = 0;                                           // 16
    virtual double FL_CALL GetSongMixingTime_A() = 0;                                          // 17
    virtual double FL_CALL GetSongPlayingTime() = 0;                                           // 18
    virtual void FL_CALL OnControllerChanged(intptr_t sender, intptr_t index, intptr_t value) = 0;  // 19
    virtual void* FL_CALL GetSendBuffer(intptr_t number) = 0;                                  // 20
    virtual void FL_CALL PlugMsg_Delayed(intptr_t sender, intptr_t message) = 0;               // 21
    virtual void FL_CALL PlugMsg_Kill(intptr_t sender, intptr_t message) = 0;                  // 22
    virtual void FL_CALL GetSampleInfo(intptr_t handle, void* info) = 0;                       // 23
    virtual void FL_CALL DistWave_32FM(int32_t type, int32_t threshold, void* buffer, int32_t length,
                                       float dryVolume, float wetVolume, float multiplier) = 0;  // 24
    virtual void* FL_CALL GetMixBuffer(int32_t offset) = 0;                                    // 25
    virtual void* FL_CALL GetInsBuffer(intptr_t sender, int32_t offset) = 0;                   // 26
    virtual int32_t FL_CALL PromptEdit(int32_t x, int32_t y, char* caption, char* text, int32_t& colour) = 0;  // 27
    virtual void FL_CALL SuspendOutput_Old() = 0;                                              // 28
    virtual void FL_CALL ResumeOutput_Old() = 0;                                               // 29
    virtual void FL_CALL GetSampleRegion(intptr_t handle, int32_t region, void* result) = 0;   // 30
    virtual void FL_CALL ComputeLRVol(float& left, float& right, float pan, float volume) = 0; // 31
    virtual void FL_CALL LockPlugin(intptr_t sender) = 0;                                      // 32
    virtual void FL_CALL UnlockPlugin(intptr_t sender) = 0;                                    // 33
    virtual void FL_CALL LockMix_Shared_Old() = 0;                                             // 34
    virtual void FL_CALL UnlockMix_Shared_Old() = 0;                                           // 35
    virtual void FL_CALL GetInBuffer(intptr_t sender, intptr_t index, TIOBuffer* buffer) = 0;  // 36
    virtual void FL_CALL GetOutBuffer(intptr_t sender, intptr_t index, TIOBuffer* buffer) = 0; // 37
    virtual intptr_t FL_CALL TriggerOutputVoice(TVoiceParams* params, intptr_t index, intptr_t tag) = 0;  // 38
    virtual void FL_CALL OutputVoice_Release(intptr_t handle) = 0;                             // 39
    virtual void FL_CALL OutputVoice_Kill(intptr_t handle) = 0;                                // 40
    virtual int32_t FL_CALL OutputVoice_ProcessEvent(intptr_t handle, intptr_t id, intptr_t value,
                                                     intptr_t flags) = 0;                      // 41
    virtual int32_t FL_CALL PromptEdit_Ex(intptr_t, intptr_t, intptr_t, intptr_t) = 0;        // 42, never called
    virtual void FL_CALL SuspendOutput(intptr_t sender) = 0;                                   // 43
    virtual void FL_CALL ResumeOutput(intptr_t sender) = 0;                                    // 44

    int32_t HostVersion;     // decimal: 1.2.3 -> 01002003
    int32_t Flags;
    void* AppHandle;         // HWND owning FL's windows
    float* WaveTables[10];   // obsolete
    float* TempBuffers[4];   // scratch stereo buffers, at least the render length
    int32_t Reserved[30];

protected:
    ~TFruityPlugHost() = default;
};

// ---------------------------------------------------------------------------------------------
// Layout checks. offsetof on these polymorphic classes is what the compilers do (both Windows
// x64 ABIs put the vtable pointer alone at 0); g++ only warns that the standard does not promise it.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TFruityPlug, HostTag) == 8);
static_assert(offsetof(TFruityPlug, Info) == 16);
static_assert(offsetof(TFruityPlug, EditorHandle) == 24);
static_assert(offsetof(TFruityPlug, MonoRender) == 32);
static_assert(offsetof(TFruityPlug, Reserved) == 36);
static_assert(offsetof(TFruityPlug, Margin) == 164);   // FL's own object ends at 168
static_assert(sizeof(TFruityPlug) == 168 + 256);

static_assert(offsetof(TFruityPlugHost, HostVersion) == 8);
static_assert(offsetof(TFruityPlugHost, Flags) == 12);
static_assert(offsetof(TFruityPlugHost, AppHandle) == 16);
static_assert(offsetof(TFruityPlugHost, WaveTables) == 24);
static_assert(offsetof(TFruityPlugHost, TempBuffers) == 104);
static_assert(offsetof(TFruityPlugHost, Reserved) == 136);
static_assert(sizeof(TFruityPlugHost) == 256);
#pragma GCC diagnostic pop

static_assert(offsetof(TFruityPlugInfo, LongName) == 4);
static_assert(offsetof(TFruityPlugInfo, ShortName) == 12);
static_assert(offsetof(TFruityPlugInfo, Flags) == 20);
static_assert(offsetof(TFruityPlugInfo, NumParams) == 24);
static_assert(offsetof(TFruityPlugInfo, DefPoly) == 28);
static_assert(offsetof(TFruityPlugInfo, NumOutCtrls) == 32);
static_assert(offsetof(TFruityPlugInfo, NumOutVoices) == 36);
static_assert(offsetof(TFruityPlugInfo, Reserved) == 40);
static_assert(sizeof(TFruityPlugInfo) == 160);

static_assert(sizeof(TLevelParams) == 20);
static_assert(offsetof(TLevelParams, Vol) == 4 && offsetof(TLevelParams, Pitch) == 8);
static_assert(offsetof(TVoiceParams, FinalLevels) == 20 && sizeof(TVoiceParams) == 40);

static_assert(offsetof(TNoteParams, Vel) == 12 && offsetof(TNoteParams, Note) == 16);
static_assert(offsetof(TNoteParams, Color) == 18 && offsetof(TNoteParams, Pitch) == 20);
static_assert(offsetof(TNoteParams, FCut) == 24 && sizeof(TNoteParams) == 32);
static_assert(sizeof(TNotesParams) == 20);

static_assert(offsetof(TParamMenuEntry, Flags) == 8);
static_assert(sizeof(TMixingTime) == 16);
static_assert(offsetof(TIOBuffer, Flags) == 8);

// The sound system: the audio output, sound samples with their voices, the request queue and
// the sound thread that starts queued sounds every 40 ms, and the one music stream. Any
// thread may ask for a sound; only the sound thread starts and stops voices (muting stops
// them from the thread that mutes).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/lists.h"
#include "platform/audio.h"
#include "platform/threads.h"
#include "platform/types.h"

class SoundSystem;

// One voice of a sample: one place the sample can sound at.
class SoundInstance : public CLListItem {
public:
    explicit SoundInstance(plat::AudioVoice voice) : voice(voice) {}
    ~SoundInstance() override;   // stops the voice and releases it

    // Reads the playing bit into `status`; E_FAIL when effects are off or the voice has no
    // output behind it.
    HRESULT updateStatus();
    // A volume below 0, or equal to the current one with no change pending, changes nothing.
    void setVolume(float volume);

    plat::AudioVoice voice = 0;
    uint32_t flags = 0;          // bit 0 is cleared whenever the voice is started
    float volume = 0.0f;         // the current volume
    int32_t volumeChanged = 0;
    uint32_t status = 0;         // bit 0 playing
};

// A sound file loaded once, with one or more voices so that it can sound several times at once.
class SoundSample {
public:
    SoundSample() = default;
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;
    ~SoundSample();

    // On the sound thread: starts a free voice, else adds one up to the limit, else starts
    // the first voice over when the volume is not lower than its own.
    HRESULT play(float volume);
    // On the sound thread: starts the first voice over at this volume.
    HRESULT restart(float volume);
    // Stops every voice and rewinds it.
    void stopAll();
    // Releases every voice.
    void clearVoices();

    CLListHead voices;                      // of SoundInstance; the first exists from loading on
    int32_t voiceLimit = 0;                 // voices that may be added; 0 = the "SoundSimDef" setting
    int32_t voicesAdded = 0;                // voices added beyond the first
    std::atomic<uint32_t> lastStartTick{0}; // tick of the last queued start, ms
    std::atomic<int32_t> startPending{0};   // set while a request for it waits in the queue
    std::string fileName;
    plat::AudioClip clip = 0;               // 0 when the file could not be loaded
};

// One play request in the queue.
class CSounds : public CLListItem {
public:
    // A negative volume is replaced by the master effects volume.
    CSounds(SoundSample* sample, float volume, int32_t restart);

    SoundSample* sample;
    float volume;
    int32_t restart;   // 1 start the first voice over, 0 start a voice
};

class SoundSystem {
public:
    SoundSystem();
    ~SoundSystem();

    // Opens the audio output and starts the sound thread. When no output opens the effects
    // go off and the game runs silent; the result is then E_FAIL.
    HRESULT init();
    // Tests hand in their own output (before init); init opens it.
    void setOutput(std::unique_ptr<plat::AudioOutput> output);
    plat::AudioOutput* output() const { return output_.get(); }
    // Tests drive the clock and the queue themselves: init then starts no thread, and
    // drainQueue runs what the thread runs every 40 ms.
    void setClock(uint32_t (*tick)());
    void setThreadless(bool threadless) { threadless_ = threadless; }

    // Loads a WAV file (a game path) into a new sample; never null. A file that cannot be
    // read leaves the sample silent.
    SoundSample* loadSample(const char* fileName);
    // Asks for a sound from any thread. restart 1 starts the first voice over; 0 asks for a
    // voice of its own, held back within "SoundMinOverlap" ms of the sample's last start.
    void queuePlay(SoundSample* sample, float volume, int32_t restart);
    // Takes every queued request and starts it.
    void drainQueue();

    // Plays the open music stream looping endlessly at this volume, pan in the centre.
    HRESULT playStream(float volume);

    // Ends the sound thread, dropping the requests still queued.
    void stopThread();
    // Closes the music and the audio output.
    void shutdown();

    bool running() const { return running_; }
    // Held while voices are started or stopped: the sound thread adds voices to a sample
    // while muting may stop them from another thread.
    plat::CriticalSection& voiceLock() { return voiceLock_; }
    plat::Event& stopEvent() { return *stop_; }
    size_t queuedRequests();

    std::atomic<float> effectsVolume{1.0f};   // master effects volume, 0..1
    std::atomic<bool> effectsOff{false};
    float musicVolume = 1.0f;
    bool musicOff = false;

private:
    uint32_t tick() const;

    std::unique_ptr<plat::AudioOutput> output_;
    uint32_t (*tick_)() = nullptr;
    bool threadless_ = false;
    std::atomic<bool> running_{false};   // the output is open (and the thread started)
    plat::Thread thread_;
    std::unique_ptr<plat::Event> stop_;
    CLListHead queue_;             // of CSounds
    plat::CriticalSection queueLock_;
    plat::CriticalSection voiceLock_;
};

extern SoundSystem gSoundSystem;

// What the sound thread runs until the stop event is set.
uint32_t soundQueueThreadProc(SoundSystem& system);

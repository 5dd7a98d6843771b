// The sound system: output, samples and voices, the request queue and the sound thread.
#include "sound/sound_system.h"

#include <vector>

#include "core/log.h"
#include "world/settings.h"
#include "platform/clock.h"
#include "sound/wave_reader.h"

// Carries a play request from any thread to the audio output. queuePlay filters a request and
// appends it under queueLock_; the sound thread, or a test, runs drainQueue, which takes requests
// from the head and starts voices under voiceLock_. A sample owns the voices made from its clip,
// and play chooses between an idle voice, a new one and starting the first over. init must come
// before requests, since queuePlay drops them until running_ is set. stopThread must come before
// samples are deleted or shutdown closes the output, because the queue and the thread still use
// both.
SoundSystem gSoundSystem;

namespace {

bool noSoundAtAll() { return gRegistrySettings.has(settings_flag::Nosoundinit); }

} // namespace

// ---- voices ----

SoundInstance::~SoundInstance() {
    if (voice != 0)
        if (plat::AudioOutput* out = gSoundSystem.output()) out->destroyVoice(voice);
}

// Success proves that the output exists and the voice is not 0. play, restart and stopAll rely on
// that and use the output afterwards without testing it again.
HRESULT SoundInstance::updateStatus() {
    status = 0;
    plat::AudioOutput* out = gSoundSystem.output();
    if (gSoundSystem.effectsOff || noSoundAtAll() || voice == 0 || out == nullptr) return E_FAIL;
    bool playing = false;
    if (!out->voiceStatus(voice, playing)) return E_FAIL;
    if (playing) status |= 1;
    return S_OK;
}

void SoundInstance::setVolume(float newVolume) {
    if (newVolume < 0.0f || (newVolume == volume && volumeChanged == 0)) return;
    volume = newVolume;
    volumeChanged = 0;
    if (plat::AudioOutput* out = gSoundSystem.output(); out && voice != 0) out->setVoiceVolume(voice, volume);
}

// ---- samples ----

SoundSample::~SoundSample() {
    // The voices were created from the clip, so they are released before it.
    clearVoices();
    if (clip != 0)
        if (plat::AudioOutput* out = gSoundSystem.output()) out->destroyClip(clip);
}

void SoundSample::clearVoices() { clearList(voices); }

namespace {

SoundInstance* firstVoice(const SoundSample& sample) { return static_cast<SoundInstance*>(sample.voices.first); }

bool startVoice(SoundInstance& voice) {
    voice.flags &= ~1u;
    plat::AudioOutput* out = gSoundSystem.output();
    return out != nullptr && out->startVoice(voice.voice);
}

} // namespace

HRESULT SoundSample::play(float volume) {
    if (volume == 0.0f) return S_OK;
    for (CLListItem* item = voices.first; item != nullptr; item = item->next) {
        auto* voice = static_cast<SoundInstance*>(item);
        if (succeeded(voice->updateStatus()) && (voice->status & 1) == 0) {
            voice->setVolume(volume);
            return startVoice(*voice) ? S_OK : E_FAIL;
        }
    }
    SoundInstance* first = firstVoice(*this);
    // A sample that failed to load ends here, because its only voice is 0, so createVoice below is
    // not asked for a voice of clip 0.
    if (first == nullptr || failed(first->updateStatus())) return E_FAIL;
    plat::AudioOutput* out = gSoundSystem.output();
    // The limit counts added voices only: with a limit of 3, four can sound together, the one from
    // loading plus three added here.
    const int32_t limit = voiceLimit != 0 ? voiceLimit : int32_t(gRegistrySettings.soundSimDef);
    if (gRegistrySettings.has(settings_flag::SoundSimAllow) && voicesAdded < limit) {
        const plat::AudioVoice made = out->createVoice(clip);
        if (made == 0) return E_FAIL;
        auto* voice = new SoundInstance(made);
        CLListItem::addtail(voices, voice);
        ++voicesAdded;
        voice->flags &= ~1u;
        voice->setVolume(volume < 0.0f ? first->volume : volume);
        out->rewindVoice(made);
        return startVoice(*voice) ? S_OK : E_FAIL;
    }
    // Every voice sounds: a request at least as loud starts the first voice over (at its own
    // volume); a quieter one is dropped.
    if (volume >= first->volume) out->rewindVoice(first->voice);
    return S_OK;
}

HRESULT SoundSample::restart(float volume) {
    SoundInstance* first = firstVoice(*this);
    if (first == nullptr || failed(first->updateStatus())) return E_FAIL;
    gSoundSystem.output()->rewindVoice(first->voice);
    first->setVolume(volume);
    return startVoice(*first) ? S_OK : E_FAIL;
}

void SoundSample::stopAll() {
    const plat::Lock hold(gSoundSystem.voiceLock());
    plat::AudioOutput* out = gSoundSystem.output();
    for (CLListItem* item = voices.first; item != nullptr; item = item->next) {
        auto* voice = static_cast<SoundInstance*>(item);
        if (succeeded(voice->updateStatus())) out->stopVoice(voice->voice);
    }
}

CSounds::CSounds(SoundSample* sample, float volume, int32_t restart)
    : sample(sample), volume(volume < 0.0f ? gSoundSystem.effectsVolume.load() : volume), restart(restart) {}

// ---- the system ----

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem() {
    // The output is closed by shutdown at program end; a test's system may still hold one.
    stopThread();
    clearList(queue_);
}

void SoundSystem::setOutput(std::unique_ptr<plat::AudioOutput> output) { output_ = std::move(output); }

void SoundSystem::setClock(uint32_t (*tick)()) { tick_ = tick; }

uint32_t SoundSystem::tick() const { return tick_ ? tick_() : plat::tickCount(); }

HRESULT SoundSystem::init() {
    if (!output_) output_ = plat::makeMixerOutput();
    if (!output_->open()) {
        effectsOff = true;
        writeLog(gAppWindow, "Sound: no audio output could be opened; the game runs silent\n");
        return E_FAIL;
    }
    running_ = true;
    // A threadless system has no stop event, so stopEvent must not be called on it. stopThread
    // handles both cases by testing stop_ and thread_ first.
    if (threadless_) return S_OK;
    stop_ = std::make_unique<plat::Event>(true);
    if (!thread_.start([this] { return soundQueueThreadProc(*this); })) {
        running_ = false;
        effectsOff = true;
        writeLog(gAppWindow, "Sound: the sound thread could not be started; the game runs silent\n");
        return E_FAIL;
    }
    return S_OK;
}

SoundSample* SoundSystem::loadSample(const char* fileName) {
    auto* sample = new SoundSample;
    sample->fileName = fileName ? fileName : "";
    plat::AudioClip clip = 0;
    if (output_ && output_->isOpen()) {
        WaveReader reader;
        if (succeeded(reader.openWaveFile(sample->fileName.c_str()))) {
            const WaveFormat& format = *reader.format();
            std::vector<uint8_t> data(reader.dataBytesLeft());
            uint32_t read = 0;
            if (succeeded(reader.readWaveData(data.data(), uint32_t(data.size()), read))) {
                const plat::PcmFormat pcm{format.channels, format.samplesPerSec, format.bitsPerSample};
                clip = output_->createClip(pcm, data.data(), read);
                if (clip == 0) writeLog(gAppWindow, "Sound (%s) not loaded: the output refused its data\n", fileName);
            }
        }
        reader.close();
    }
    sample->clip = clip;
    // The first voice is added even when the clip is 0. Such a voice holds 0 and updateStatus
    // fails on it, so the sample stays silent without callers having to test for a failed load.
    const plat::AudioVoice voice = clip != 0 ? output_->createVoice(clip) : 0;
    CLListItem::addtail(sample->voices, new SoundInstance(voice));
    return sample;
}

void SoundSystem::queuePlay(SoundSample* sample, float volume, int32_t restart) {
    if (sample == nullptr || effectsOff || noSoundAtAll() || !running_) return;
    if (volume < 0.0f) volume = effectsVolume;
    // The negated comparison drops NaN along with 0. An earlier request for the sample that is
    // still waiting or being started also drops this one.
    if (!(volume > 0.0f) || sample->startPending != 0) return;
    const uint32_t now = tick();
    if (restart == 0) {
        if (now < sample->lastStartTick) sample->lastStartTick = 0;   // the tick count wrapped
        // With an overlap of 100 ms and the last start at 1000, a request at 1050 is dropped and
        // one at 1100 passes. A dropped request does not move lastStartTick, so a steady stream of
        // them cannot hold the sound back for ever.
        if (now - sample->lastStartTick < gRegistrySettings.soundMinOverlap) return;
    }
    sample->lastStartTick = now;
    // Set before the request enters the queue: the sound thread may take it at once and clear the
    // flag, and setting it afterwards could leave it stuck at 1.
    sample->startPending = 1;
    auto* request = new CSounds(sample, volume, restart);
    const plat::Lock hold(queueLock_);
    CLListItem::addtail(queue_, request);
}

void SoundSystem::drainQueue() {
    for (;;) {
        SoundSample* sample;
        float volume;
        int32_t restart;
        {
            // The request is copied and deleted under the queue lock, which is released before the
            // output is called, so threads in queuePlay do not wait while a voice starts.
            const plat::Lock hold(queueLock_);
            auto* request = static_cast<CSounds*>(queue_.first);
            if (request == nullptr) return;
            CLListItem::remove(queue_, request);
            sample = request->sample;
            volume = request->volume;
            restart = request->restart;
            delete request;
        }
        {
            const plat::Lock hold(voiceLock_);
            if (restart != 0)
                sample->restart(volume);
            else
                sample->play(volume);
        }
        sample->startPending = 0;
    }
}

size_t SoundSystem::queuedRequests() {
    const plat::Lock hold(queueLock_);
    return size_t(queue_.count);
}

uint32_t soundQueueThreadProc(SoundSystem& system) {
    // stopThread sets the event before it waits, so the thread ends within one pass.
    do {
        system.drainQueue();
    } while (!system.stopEvent().wait(40));
    return 0;
}

HRESULT SoundSystem::playStream(float volume) {
    if (!output_ || !output_->musicOpen()) return E_FAIL;
    return output_->startMusic(volume) ? S_OK : E_FAIL;
}

void SoundSystem::stopThread() {
    if (stop_) stop_->set();
    {
        const plat::Lock hold(queueLock_);
        // Dropped requests never reach the line in drainQueue that clears this flag, and a flag
        // left at 1 would make queuePlay refuse the sample from then on.
        for (CLListItem* item = queue_.first; item != nullptr; item = item->next)
            static_cast<CSounds*>(item)->sample->startPending = 0;
        clearList(queue_);
    }
    if (thread_.started()) {
        // The thread may be inside the output; it is waited for however long that takes.
        if (!thread_.waitFor(2000)) {
            writeLog(gAppWindow, "Sound: the sound thread is slow to end; still waiting\n");
        }
        thread_.join();
    }
    // Destroyed only after the join, because the thread waits on this event through stopEvent().
    stop_.reset();
    running_ = false;
}

void SoundSystem::shutdown() {
    running_ = false;
    // The output is closed but the object is kept, so output() does not turn null here.
    if (output_) output_->close();
}

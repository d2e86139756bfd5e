/*
 * Plays the host's mixes through OpenAL. Each mix lists the voices that should sound now; Impl
 * matches them to the AL sources it holds from earlier mixes, starts voices that are new to a
 * source, updates the ones that go on and idles sources whose voice is gone. One-shots are matched
 * by voice id and draw on a capped pool, other voices by the id of their AudioSource. AL calls
 * need a current context, so work starts with MakeCurrent, and without a context Mix and Render do
 * nothing.
 */
#include "engine/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "host/core/Host.h"

namespace engine {

namespace {

constexpr std::size_t OneShotPoolSize = 24;
constexpr float MaxPitch = 64;

// Extension entry points come back as object pointers; copying the bits is the portable cast.
template <class F>
F Proc(ALCdevice* device, const char* name) {
    void* p = alcGetProcAddress(device, name);
    F f = nullptr;
    static_assert(sizeof(f) == sizeof(p));
    std::memcpy(&f, &p, sizeof(f));
    return f;
}

// Where AL should hear the voice: its direction seen from the listener, pulled towards straight
// ahead as the blend goes to 2-D. Unit length; AL's frame looks down -z.
host::Vector3 PanDirection(const host::AudioVoice& v) {
    // With the host's forward on +z, a voice in direction (1, 0, 0) at blend 0.5 gives (0.5, 0,
    // 0.5), normalised to about (0.71, 0, 0.71) and returned as (0.71, 0, -0.71). A voice at the
    // listener's own position has no direction and is heard straight ahead.
    const host::Vector3 ahead = host::Vector3::Forward();
    const host::Vector3 dir = v.position.Normalized();
    host::Vector3 pan = dir.SqrMagnitude() > 0 ? ahead * (1 - v.spatialBlend) + dir * v.spatialBlend : ahead;
    pan = pan.Normalized();
    if (pan.SqrMagnitude() == 0) pan = dir;  // straight behind at half blend
    return {pan.x, pan.y, -pan.z};
}

}  // namespace

struct OpenAlAudio::Impl {
    explicit Impl(host::Host& h) : host(h) {}

    host::Host& host;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int frequency = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool floatBuffers = false;

    struct Buffer {
        std::shared_ptr<const host::AudioClip> clip;  // kept so the key cannot be reused
        ALuint name;
    };
    std::unordered_map<const host::AudioClip*, Buffer> buffers;

    struct Slot {
        ALuint source = 0;
        std::uint64_t voice = 0;  // the host voice it plays; 0: idle
        bool started = false;     // alSourcePlay issued for this voice
        bool seen = false;
    };
    std::map<std::uint64_t, Slot> mains;     // by AudioSource id
    std::map<std::uint64_t, Slot> oneShots;  // by voice id: oldest first
    // Stopped one-shot sources kept for reuse. Together with those in oneShots they add up to
    // oneShotSources, which never exceeds OneShotPoolSize.
    std::vector<ALuint> freeOneShotSources;
    std::size_t oneShotSources = 0;
    std::set<std::uint64_t> dropped;  // one-shots that lost their AL source to newer ones
    std::size_t sourceCount = 0;

    bool Open() const { return context != nullptr; }

    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // The listener stays at the origin, since voices arrive with positions relative to it. The
    // orientation holds two vectors, forward (0, 0, -1) and up (0, 1, 0), which match the z flip
    // in PanDirection.
    void SetUpContext() {
        MakeCurrent();
        floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        alDistanceModel(AL_NONE);  // the host applies the rolloff and the 2-D/3-D blend
        alDopplerFactor(1.0f);
        alSpeedOfSound(343.3f);
        alListener3f(AL_POSITION, 0, 0, 0);
        alListener3f(AL_VELOCITY, 0, 0, 0);
        const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, 1.0f);
    }

    // The order matters: AL refuses to delete a buffer that a source still uses, and a device
    // cannot be closed while it has a context. Also runs on a half-opened device, and a second
    // time from the destructor after a failed opening, when the null pointers leave nothing to do.
    void Close() {
        if (context) {
            MakeCurrent();
            for (auto& [id, slot] : mains)
                alDeleteSources(1, &slot.source);
            for (auto& [id, slot] : oneShots)
                alDeleteSources(1, &slot.source);
            for (ALuint s : freeOneShotSources)
                alDeleteSources(1, &s);
            for (auto& [clip, buffer] : buffers)
                alDeleteBuffers(1, &buffer.name);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
    }

    // AL keeps the first error until it is read, so the read up front clears old ones and the
    // second tells only of alGenSources. Returns 0 when AL has no source to give.
    ALuint NewSource() {
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        ++sourceCount;
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        return s;
    }

    void OutOfSources() const {
        host.GetLog().ErrorOnce("openal-sources", "OpenAL: out of sources; some sounds are not played");
    }

    // A source for a source's own clip: a new one, else one kept by a source that is silent now.
    ALuint MainSource() {
        if (const ALuint s = NewSource()) return s;
        for (auto it = mains.begin(); it != mains.end(); ++it)
            if (it->second.voice == 0) {
                // The slot is erased, so its AudioSource asks for a source again when it next
                // sounds. The total number of sources does not change.
                const ALuint s = it->second.source;
                mains.erase(it);
                return s;
            }
        OutOfSources();
        return 0;
    }

    // Returns the AL buffer of a clip, uploading it on first use; 0 for a null or empty clip or a
    // failed upload. Float samples go up as they are if the extension is there, otherwise as
    // 16-bit: 0.5 becomes 16384, and anything above 1 is clamped to 32767.
    ALuint BufferFor(const std::shared_ptr<const host::AudioClip>& clip) {
        if (!clip || clip->Samples() == 0) return 0;
        if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second.name;
        PurgeBuffers();
        const bool stereo = clip->Channels() == 2;
        std::vector<std::int16_t> converted;
        const void* data = nullptr;
        ALsizei bytes = 0;
        ALenum format = 0;
        if (clip->Format() == host::AudioClip::SampleFormat::Float32 && floatBuffers) {
            format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
            data = clip->FloatData().data();
            bytes = static_cast<ALsizei>(clip->FloatData().size_bytes());
        } else if (clip->Format() == host::AudioClip::SampleFormat::Float32) {
            converted.reserve(clip->FloatData().size());
            for (float s : clip->FloatData())
                converted.push_back(
                    static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
            format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            data = converted.data();
            bytes = static_cast<ALsizei>(converted.size() * sizeof(std::int16_t));
        } else {
            format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            data = clip->Int16Data().data();
            bytes = static_cast<ALsizei>(clip->Int16Data().size_bytes());
        }
        alGetError();
        ALuint name = 0;
        alGenBuffers(1, &name);
        alBufferData(name, format, data, bytes, clip->Frequency());
        // One check covers both calls, because AL holds on to the first error. Deleting the name 0
        // is allowed and does nothing.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &name);
            host.GetLog().ErrorOnce("openal-buffer:" + clip->Name(), "OpenAL: cannot upload the clip '{0}'",
                                    clip->Name());
            return 0;
        }
        buffers.emplace(clip.get(), Buffer{clip, name});
        return name;
    }

    // Clips nobody else holds any more; their buffers are detached from every source by now.
    void PurgeBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.use_count() > 1) {
                ++it;
                continue;
            }
            alDeleteBuffers(1, &it->second.name);
            it = buffers.erase(it);
        }
    }

    static void Apply(ALuint s, const host::AudioVoice& v) {
        alSourcef(s, AL_GAIN, std::max(v.gain, 0.0f));
        // A rate of 0 or less sets no pitch; Held keeps such a voice paused instead.
        if (v.rate > 0) alSourcef(s, AL_PITCH, std::min(v.rate, MaxPitch));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        const host::Vector3 pan = PanDirection(v);
        alSource3f(s, AL_POSITION, pan.x, pan.y, pan.z);
        alSource3f(s, AL_VELOCITY, v.velocity.x, v.velocity.y, -v.velocity.z);
    }

    // Written as a negated comparison so that a rate that is not a number also counts as held.
    static bool Held(const host::AudioVoice& v) { return v.paused || !(v.rate > 0); }

    // The stop comes first, as AL rejects a change of buffer on a playing or paused source.
    // Detaching the buffer makes it possible to delete it later.
    static void Idle(Slot& slot) {
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0);
        slot.voice = 0;
        slot.started = false;
    }

    // Joins the voice at the host's time: a looping 2 s clip at 5 s starts at 1 s. The offset is
    // set before the play call so that playback begins there. A non-looping voice past its end
    // stays unstarted.
    static void PlayFrom(Slot& slot, const host::AudioVoice& v) {
        const double length = v.clip->LengthPrecise();
        double t = v.time;
        if (v.loop && length > 0) t = std::fmod(t, length);
        if (t >= length) return;  // already over by the host's clock
        alSourcef(slot.source, AL_SEC_OFFSET, static_cast<float>(t));
        alSourcePlay(slot.source);
        slot.started = true;
    }

    // Idle must come before BufferFor, whose purge may delete the buffer this slot had attached.
    // The voice id is stored even without a buffer, so the next mix takes the Update path and does
    // not try the upload again.
    void Start(Slot& slot, const host::AudioVoice& v) {
        Idle(slot);
        const ALuint buffer = BufferFor(v.clip);
        slot.voice = v.id;
        if (!buffer) return;
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(slot.source, v);
        if (!Held(v)) PlayFrom(slot, v);
    }

    // Brings a continuing voice in line with the host. A voice held since its start has not been
    // played yet, so it begins from the host's time once released; one paused in mid-play resumes
    // where AL stopped. A source that has played to its end is left stopped.
    static void Update(Slot& slot, const host::AudioVoice& v) {
        Apply(slot.source, v);
        ALint state = AL_INITIAL;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (Held(v)) {
            if (state == AL_PLAYING) alSourcePause(slot.source);
        } else if (!slot.started) {
            ALint buffer = 0;
            alGetSourcei(slot.source, AL_BUFFER, &buffer);
            if (buffer) PlayFrom(slot, v);
        } else if (state == AL_PAUSED) {
            alSourcePlay(slot.source);
        }
    }

    // Finds or makes the slot of a one-shot; null when it gets no source. With 24 playing, ids 1
    // to 24, voice 25 takes the source of 1, and 1 goes into dropped. If the next mix still lists
    // 1, it gets null and cannot take a source back from a newer voice.
    Slot* OneShotSlot(std::uint64_t voice) {
        if (auto it = oneShots.find(voice); it != oneShots.end()) return &it->second;
        if (dropped.contains(voice)) return nullptr;
        ALuint s = 0;
        if (!freeOneShotSources.empty()) {
            s = freeOneShotSources.back();
            freeOneShotSources.pop_back();
        } else if (oneShotSources < OneShotPoolSize && (s = NewSource()) != 0) {
            ++oneShotSources;
        } else if (!oneShots.empty()) {
            // The pool is full: the oldest one-shot gives way to the new one.
            auto oldest = oneShots.begin();
            Idle(oldest->second);
            s = oldest->second.source;
            dropped.insert(oldest->first);
            oneShots.erase(oldest);
        }
        if (!s) {
            OutOfSources();
            return nullptr;
        }
        Slot& slot = oneShots[voice];
        slot.source = s;
        return &slot;
    }

    void Mix(const host::AudioMix& mix) {
        MakeCurrent();
        for (auto& [id, slot] : mains)
            slot.seen = false;
        for (auto& [id, slot] : oneShots)
            slot.seen = false;
        std::set<std::uint64_t> live;
        for (const host::AudioVoice& v : mix.voices) {
            Slot* slot = nullptr;
            if (v.oneShot) {
                live.insert(v.id);
                slot = OneShotSlot(v.id);
            } else {
                auto it = mains.find(v.sourceId);
                if (it == mains.end()) {
                    const ALuint s = MainSource();
                    if (!s) continue;
                    it = mains.emplace(v.sourceId, Slot{s, 0, false, false}).first;
                }
                slot = &it->second;
            }
            if (!slot) continue;
            slot->seen = true;
            // A changed voice id means the AudioSource began a new playback, so its source
            // restarts.
            if (slot->voice != v.id)
                Start(*slot, v);
            else
                Update(*slot, v);
        }
        // An unseen main source is silenced but stays with its AudioSource for the next playback.
        for (auto& [id, slot] : mains)
            if (!slot.seen && slot.voice != 0) Idle(slot);
        for (auto it = oneShots.begin(); it != oneShots.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            Idle(it->second);
            freeOneShotSources.push_back(it->second.source);
            it = oneShots.erase(it);
        }
        // Ids the host no longer lists are forgotten, which keeps the set from growing.
        std::erase_if(dropped, [&](std::uint64_t id) { return !live.contains(id); });
        for (std::uint64_t id : mix.removedSources)
            if (auto it = mains.find(id); it != mains.end()) {
                alDeleteSources(1, &it->second.source);
                --sourceCount;
                mains.erase(it);
            }
    }
};

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudio::OpenAlAudio(host::Host& host, const std::string& deviceName)
    : impl_(std::make_unique<Impl>(host)) {
    Impl& m = *impl_;
    m.device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (m.device) m.context = alcCreateContext(m.device, nullptr);
    // Reached with no device, or with a device but no context; Close releases whatever was opened.
    if (!m.context) {
        m.Close();
        host.GetLog().InfoOnce("no-audio-device", "No audio device: running muted");
        return;
    }
    ALCint rate = 0;
    alcGetIntegerv(m.device, ALC_FREQUENCY, 1, &rate);
    m.frequency = rate;
    m.SetUpContext();
}

// The object comes back even when no context could be made; it is then muted. The entry points are
// looked up without a device, as none is open yet.
std::unique_ptr<OpenAlAudio> OpenAlAudio::Loopback(host::Host& host, int frequency) {
    auto impl = std::make_unique<Impl>(host);
    Impl& m = *impl;
    m.loopback = true;
    m.frequency = frequency;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
        auto open = Proc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
        auto supported = Proc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
        m.renderSamples = Proc<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
        m.device = open && supported && m.renderSamples ? open(nullptr) : nullptr;
        if (m.device && supported(m.device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE) {
            std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                              ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency};
            // Plain stereo panning: renders stay comparable from machine to machine.
            if (alcIsExtensionPresent(m.device, "ALC_SOFT_HRTF") == ALC_TRUE)
                attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
            attributes.push_back(0);
            m.context = alcCreateContext(m.device, attributes.data());
        }
    }
    if (!m.context) {
        m.Close();
        host.GetLog().ErrorOnce("no-audio-loopback",
                                "OpenAL loopback rendering is not available: running muted");
    } else {
        m.SetUpContext();
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(impl)));
}

OpenAlAudio::~OpenAlAudio() {
    impl_->Close();
}

void OpenAlAudio::Mix(const host::AudioMix& mix) {
    if (impl_->Open()) impl_->Mix(mix);
}

bool OpenAlAudio::Muted() const {
    return !impl_->Open();
}

bool OpenAlAudio::IsLoopback() const {
    return impl_->loopback;
}

int OpenAlAudio::Frequency() const {
    return impl_->frequency;
}

// Each call advances the output by `frames`; 100 frames fill 200 floats, left and right in turn.
std::vector<float> OpenAlAudio::Render(int frames) {
    if (!impl_->Open() || !impl_->loopback || frames <= 0) return {};
    impl_->MakeCurrent();
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    impl_->renderSamples(impl_->device, out.data(), frames);
    return out;
}

std::size_t OpenAlAudio::SourceCount() const {
    return impl_->sourceCount;
}

std::size_t OpenAlAudio::BufferCount() const {
    return impl_->buffers.size();
}

}  // namespace engine

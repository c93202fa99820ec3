/*
 * Plays decoded sound files through OpenAL. A file is decoded whole into a SampleSource,
 * AdrOpenSound copies its samples into an OutputStream, and the first Play uploads them to an
 * OpenAL buffer with a source to play it. Settings made before that are only stored, then applied
 * together by ApplySettings; later ones go straight to the source. OpenAL calls act on the current
 * context, so a stream first makes its own device's context current.
 */
#include "platform/Audio.h"

#include "platform/FileSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <sndfile.h>

namespace platform {

struct AudioDevice::Handles {
    ALCdevice* device { nullptr };
    ALCcontext* context { nullptr };
};

namespace {

// About 25 minutes at 44.1 kHz: sounds are decoded whole into memory.
constexpr sf_count_t kMaxFrames = sf_count_t(1) << 26;

}

AudioDevice::AudioDevice()
    : m_handles(std::make_unique<Handles>())
{
}

// OpenAL dictates the order: a context should not be current when it is destroyed, and a device
// does not close while it still has contexts. Either handle may be null, when opening failed or
// nothing was played.
AudioDevice::~AudioDevice()
{
    if (alcGetCurrentContext() == m_handles->context)
        alcMakeContextCurrent(nullptr);
    if (m_handles->context)
        alcDestroyContext(m_handles->context);
    if (m_handles->device)
        alcCloseDevice(m_handles->device);
}

bool AudioDevice::MakeContext()
{
    Handles& handles = *m_handles;
    if (handles.context)
        return true;
    if (handles.device)
        handles.context = alcCreateContext(handles.device, nullptr);
    if (!handles.context)
        return false;
    // A context that can't be made current is destroyed and forgotten, so the next Play starts
    // over instead of finding a half-ready one.
    if (!alcMakeContextCurrent(handles.context)) {
        alcDestroyContext(handles.context);
        handles.context = nullptr;
        return false;
    }
    // Sounds are not placed in space; the position only pans them.
    alDistanceModel(AL_NONE);
    return true;
}

std::shared_ptr<AudioDevice> AdrOpenDevice(const std::string& name, const std::string&)
{
    std::shared_ptr<AudioDevice> device(new AudioDevice());
    AudioDevice::Handles& handles = device->GetHandles();
    handles.device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!handles.device)
        return nullptr;
    return device;
}

std::unique_ptr<SampleSource> AdrOpenSampleSource(const std::string& filename, int)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(ToNativePath(filename).c_str(), SFM_READ, &info);
    if (!file)
        return nullptr;
    std::unique_ptr<SampleSource> source;
    // The frame limit is checked before the resize below, so a header can't ask for a huge buffer.
    // Stereo just under the limit takes nearly 256 MB: 2^26 frames of 2 channels at 2 bytes.
    if ((info.channels == 1 || info.channels == 2) && info.samplerate > 0 && info.frames >= 0 && info.frames < kMaxFrames) {
        source.reset(new SampleSource());
        source->m_channels = info.channels;
        source->m_sampleRate = info.samplerate;
        source->m_samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        sf_count_t read = sf_readf_short(file, source->m_samples.data(), info.frames);
        // The decoder may deliver fewer frames than the header declares: 1000 stereo frames
        // reserve 2000 samples, and 900 read leave 1800. The rest would otherwise play as silence.
        source->m_samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
        if (read <= 0)
            source = nullptr;
    }
    sf_close(file);
    return source;
}

std::unique_ptr<OutputStream> AdrOpenSound(const std::shared_ptr<AudioDevice>& device,
    const std::unique_ptr<SampleSource>& source, bool)
{
    if (!device || !source || source->GetSamples().empty())
        return nullptr;
    std::unique_ptr<OutputStream> stream(new OutputStream());
    stream->m_device = device;
    stream->m_channels = source->GetChannelCount();
    stream->m_sampleRate = source->GetSampleRate();
    // A copy, so the source may be destroyed afterwards and several streams can be opened from
    // one.
    stream->m_samples = source->GetSamples();
    return stream;
}

// The source goes first because OpenAL refuses to delete a buffer that is still attached to one.
// m_device is released only after this body, so the context still exists for these calls.
OutputStream::~OutputStream()
{
    if (!m_source && !m_buffer)
        return;
    MakeCurrent();
    if (m_source) {
        alSourceStop(m_source);
        alDeleteSources(1, &m_source);
    }
    if (m_buffer)
        alDeleteBuffers(1, &m_buffer);
}

bool OutputStream::MakeSource()
{
    if (m_source)
        return true;
    if (m_samples.empty() || !m_device->MakeContext() || !MakeCurrent())
        return false;
    // Clears an error left by earlier calls, so the checks below see only their own.
    alGetError();
    if (!m_buffer) {
        alGenBuffers(1, &m_buffer);
        if (alGetError() != AL_NO_ERROR) {
            m_buffer = 0;
            return false;
        }
        ALenum format = m_channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(m_buffer, format, m_samples.data(), static_cast<ALsizei>(m_samples.size() * sizeof(int16_t)),
            m_sampleRate);
        if (alGetError() != AL_NO_ERROR)
            return false;
    }
    alGenSources(1, &m_source);
    // The buffer is kept, so the next Play retries just the source.
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return false;
    }
    // The library holds its own copy now.
    std::vector<int16_t>().swap(m_samples);
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    ApplySettings();
    return true;
}

bool OutputStream::MakeCurrent() const
{
    ALCcontext* context = m_device->GetHandles().context;
    if (!context)
        return false;
    return alcGetCurrentContext() == context || alcMakeContextCurrent(context);
}

void OutputStream::ApplySettings()
{
    alSourcef(m_source, AL_GAIN, m_volume);
    ApplyPan();
    alSourcef(m_source, AL_PITCH, m_pitch);
    alSourcei(m_source, AL_LOOPING, m_repeat ? AL_TRUE : AL_FALSE);
}

// A pan of 0.6 gives the position (0.6, 0, -0.8), at distance 1 like the other pans. The clamp in
// SetPan keeps the value under the root from going negative. A centred stereo sound is left
// unplaced and keeps its own two channels.
void OutputStream::ApplyPan()
{
    // On the unit circle in front of the listener: -1 hard left, 1 hard right.
    alSource3f(m_source, AL_POSITION, m_pan, 0.0f, -std::sqrt(1.0f - m_pan * m_pan));
    // Stereo sources are only placed when they are mixed down first.
    if (m_channels == 2 && alIsExtensionPresent("AL_SOFT_source_spatialize"))
        alSourcei(m_source, AL_SOURCE_SPATIALIZE_SOFT, m_pan == 0.0f ? AL_FALSE : AL_TRUE);
}

// Starts from the beginning unless it is playing already.
void OutputStream::Play()
{
    if (!MakeSource() || !MakeCurrent())
        return;
    if (!IsPlaying())
        alSourcePlay(m_source);
}

void OutputStream::Stop()
{
    if (!m_source || !MakeCurrent())
        return;
    alSourceStop(m_source);
    alSourceRewind(m_source);
}

bool OutputStream::IsPlaying() const
{
    if (!m_source || !MakeCurrent())
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OutputStream::SetVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_source && MakeCurrent())
        alSourcef(m_source, AL_GAIN, m_volume);
}

void OutputStream::SetPan(float pan)
{
    m_pan = std::clamp(pan, -1.0f, 1.0f);
    if (m_source && MakeCurrent())
        ApplyPan();
}

void OutputStream::SetPitchShift(float shift)
{
    m_pitch = std::clamp(shift, 0.5f, 2.0f);
    if (m_source && MakeCurrent())
        alSourcef(m_source, AL_PITCH, m_pitch);
}

void OutputStream::SetRepeat(bool repeat)
{
    m_repeat = repeat;
    if (m_source && MakeCurrent())
        alSourcei(m_source, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
}

}

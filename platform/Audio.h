#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The audio library: an output device, sample sources decoded from WAV and Ogg Vorbis files, and sounds
// (output streams) with volume, pan, pitch and repeat. OpenAL Soft plays, libsndfile decodes.
namespace platform {

class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    struct Handles;
    Handles& GetHandles() { return *m_handles; }
    // The mixer's context is made when the first sound plays: a device that plays nothing costs no voices.
    bool MakeContext();

private:
    friend std::shared_ptr<AudioDevice> AdrOpenDevice(const std::string&, const std::string&);
    AudioDevice();

    std::unique_ptr<Handles> m_handles;
};

// A whole file decoded to 16-bit samples, channels interleaved.
class SampleSource {
public:
    int GetChannelCount() const { return m_channels; }
    int GetSampleRate() const { return m_sampleRate; }
    int64_t GetFrameCount() const { return m_channels ? static_cast<int64_t>(m_samples.size()) / m_channels : 0; }
    const std::vector<int16_t>& GetSamples() const { return m_samples; }

private:
    friend std::unique_ptr<SampleSource> AdrOpenSampleSource(const std::string&, int);

    int m_channels { 0 };
    int m_sampleRate { 0 };
    std::vector<int16_t> m_samples;
};

// Keeps its device open while it lives.
class OutputStream {
public:
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // 0 silent .. 1 full.
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    // -1 left .. 1 right.
    void SetPan(float pan);
    float GetPan() const { return m_pan; }
    // 1 the file's own speed and pitch.
    void SetPitchShift(float shift);
    float GetPitchShift() const { return m_pitch; }
    void SetRepeat(bool repeat);
    bool GetRepeat() const { return m_repeat; }

private:
    friend std::unique_ptr<OutputStream> AdrOpenSound(const std::shared_ptr<AudioDevice>&, const std::unique_ptr<SampleSource>&, bool);
    OutputStream() = default;
    // The buffer and source are made on the first Play; until then the samples wait here.
    bool MakeSource();
    bool MakeCurrent() const;
    void ApplySettings();
    void ApplyPan();

    std::shared_ptr<AudioDevice> m_device;
    std::vector<int16_t> m_samples;
    int m_sampleRate { 0 };
    uint32_t m_buffer { 0 };
    uint32_t m_source { 0 };
    int m_channels { 0 };
    float m_volume { 1.0f };
    float m_pan { 0.0f };
    float m_pitch { 1.0f };
    bool m_repeat { false };
};

// An empty name opens the default device. The parameters ("name=value,...") are accepted and not needed here.
std::shared_ptr<AudioDevice> AdrOpenDevice(const std::string& name, const std::string& parameters);
// The file's format is detected from its contents when format is 0; null when it cannot be read.
std::unique_ptr<SampleSource> AdrOpenSampleSource(const std::string& filename, int format);
// Sounds are decoded into memory; streaming is not offered.
std::unique_ptr<OutputStream> AdrOpenSound(const std::shared_ptr<AudioDevice>& device,
    const std::unique_ptr<SampleSource>& source, bool streaming);

}

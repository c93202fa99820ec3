/*
 * Plays one audio file through a stack of voices, so that a sound can start again before its
 * previous start has ended. Open sets the file, and PushSound opens a voice on the manager's
 * device with the stored settings. Play then picks an idle voice, while Stop and the volume, pan,
 * pitch and repeat setters act on the whole stack. File and settings outlive the voices, so the
 * stack can be emptied and filled again.
 */
#include "sound/AudiereSound.h"

#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "sound/AudiereSoundManager.h"

#include <utility>

AudiereSound::AudiereSound(const IntrusivePtr<AudiereSoundManager>& manager)
    : m_manager(manager)
{
}

// The clone opens its own voices from the file, and PushSound needs the settings copied here
// first. Sound() starts it in group 0, whatever the group of the source.
AudiereSound::AudiereSound(const AudiereSound& source)
    : Sound()
    , m_manager(source.m_manager)
    , m_lastStart(source.m_lastStart)
    , m_holdDelay(source.m_holdDelay)
    , m_volume(source.m_volume)
    , m_pan(source.m_pan)
    , m_verticalPan(source.m_verticalPan)
    , m_pitch(source.m_pitch)
    , m_file(source.m_file)
{
    for (size_t i = 0; i < source.m_voices.size(); ++i)
        PushSound();
}

void AudiereSound::Open(const std::string& path)
{
    m_voices.clear();
    m_file = path;
    PushSound();
}

void AudiereSound::PushSound()
{
    // Without a device there is nothing to open a voice on, and the manager has said so.
    if (m_manager && !m_manager->GetDevice())
        return;
    std::unique_ptr<platform::OutputStream> voice;
    if (m_manager) {
        std::unique_ptr<platform::SampleSource> source = platform::AdrOpenSampleSource(MakeResourcePath(m_file), 0);
        voice = platform::AdrOpenSound(m_manager->GetDevice(), source, false);
    }
    // A failed open costs only this voice: the stack stays shorter than asked for.
    if (!voice) {
        std::lock_guard lock(GlobalLog::Instance()->GetLock());
        IntrusivePtr<Log> log = GlobalLog::Instance()->GetLog();
        LogSection section(log, SourceSectionName(std::source_location::current()) + ": ", "", true);
        *log << LogLevelError << "Failed to create Audiere sound object from file \"" << m_file << "\"." << EndLine;
        return;
    }
    // A new voice takes the settings the others have, not the library's defaults.
    voice->SetVolume(m_volume);
    voice->SetPan(m_pan);
    voice->SetPitchShift(m_pitch);
    voice->SetRepeat(m_repeat);
    m_voices.push_back(std::move(voice));
}

bool AudiereSound::Play()
{
    int64_t now = Application::Instance()->GetTimer()->GetTime();
    // With a last start at 1000 and a delay of 200, calls up to 1199 are refused and 1200 may
    // play. Refused calls leave m_lastStart alone, so they do not extend the wait.
    if (m_lastStart + m_holdDelay > now)
        return false;
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices) {
        if (voice->IsPlaying())
            continue;
        voice->Play();
        m_lastStart = now;
        return true;
    }
    return false;
}

bool AudiereSound::Stop()
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices)
        voice->Stop();
    return true;
}

bool AudiereSound::IsPlaying()
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices) {
        if (voice->IsPlaying())
            return true;
    }
    return false;
}

void AudiereSound::SetVolume(float volume)
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices)
        voice->SetVolume(volume);
    // Kept even when there are no voices, for PushSound to give to later ones.
    m_volume = volume;
}

void AudiereSound::SetPan(float pan)
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices)
        voice->SetPan(pan);
    m_pan = pan;
}

void AudiereSound::SetVerticalPan(float)
{
    LogLine(LogLevelError) << "Audiere does not support vertical pan.";
}

void AudiereSound::SetPitch(float pitch)
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices)
        voice->SetPitchShift(pitch);
    m_pitch = pitch;
}

void AudiereSound::SetRepeat(bool repeat)
{
    for (const std::unique_ptr<platform::OutputStream>& voice : m_voices)
        voice->SetRepeat(repeat);
    m_repeat = repeat;
}

void AudiereSound::SetStackSize(int size)
{
    if (size != 0 && m_file.empty()) {
        LogLine(LogLevelError) << "Trying to set stack size of empty sound.";
        return;
    }
    if (size == 0) {
        m_voices.clear();
        return;
    }
    // Grows only: with 3 voices, a size of 5 asks for two more and a size of 2 changes nothing.
    // The counter moves on even when PushSound adds nothing, so a file that fails to open cannot
    // loop forever.
    for (int count = GetStackSize(); count < size; ++count)
        PushSound();
}

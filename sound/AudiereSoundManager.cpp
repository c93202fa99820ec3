/*
 * Opens one audio device and makes sounds that keep a pointer to this manager, through which they
 * reach the device for each voice they open.
 */
#include "sound/AudiereSoundManager.h"

#include "core/log/LogLine.h"
#include "sound/AudiereSound.h"

AudiereSoundManager::AudiereSoundManager()
    : m_device(platform::AdrOpenDevice("", "global=1"))
{
    if (!m_device)
        LogLine(LogLevelError) << "Failed to create Audiere audio device. There is no audio device: sound is off.";
}

IntrusivePtr<Sound> AudiereSoundManager::CloneSound(const IntrusivePtr<Sound>& sound)
{
    // A sound of another class gives null, as a null one does.
    auto* source = dynamic_cast<AudiereSound*>(sound.Get());
    if (!source)
        return nullptr;
    IntrusivePtr<AudiereSound> clone(new AudiereSound(*source));
    return clone;
}

IntrusivePtr<Sound> AudiereSoundManager::LoadSound(const std::string& path)
{
    IntrusivePtr<AudiereSound> sound(new AudiereSound(this));
    // A file that does not open still gives a sound, with an empty stack.
    sound->Open(path);
    return sound;
}

/*
 * Finds sounds by path in the shared repository; when none is found, repeating and stopping do
 * nothing and the playing check answers false.
 */
#include "support/SoundCheck.h"

#include "sound/SoundRepository.h"

void KeepPlayingOnceStarted(const std::string& path)
{
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->SetRepeat(true);
}

bool IsSoundPlaying(const std::string& path)
{
    IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path);
    return sound && sound->IsPlaying();
}

void StopSound(const std::string& path)
{
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->Stop();
}

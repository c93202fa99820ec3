/*
 * Keeps one current item playing and moves to another when it falls silent, while a fade drives
 * the volume by the game's timer. Play and Stop switch the stopped flag, and Execute does nothing
 * while it is set, so a fade does not advance then either. Each item's loudness is the playlist
 * volume times the item's own factor.
 */
#include "sound/Playlist.h"

#include "core/app/Application.h"

#include <cstdlib>

Playlist::Playlist()
    : Task("PlayList")
{
}

void Playlist::Play()
{
    if (m_playOnce && !m_items.empty())
        m_current = static_cast<size_t>(std::rand()) % m_items.size();
    else if (m_current == kNoItem && !m_items.empty())
        m_current = 0;
    if (m_current != kNoItem)
        m_items[m_current].sound->Play();
    m_stopped = false;
}

void Playlist::Stop()
{
    if (m_current != kNoItem)
        m_items[m_current].sound->Stop();
    m_stopped = true;
}

void Playlist::SetVolume(float volume)
{
    if (volume == m_volume)
        return;
    for (const Item& item : m_items)
        item.sound->SetVolume(volume * item.factor);
    m_volume = volume;
}

void Playlist::StartFade(bool active, int64_t start, int64_t end, float startVolume, float endVolume, bool stopAtEnd)
{
    m_fadeActive = active;
    m_fadeStart = start;
    m_fadeEnd = end;
    m_fadeStartVolume = startVolume;
    m_fadeEndVolume = endVolume;
    m_stopAtFadeEnd = stopAtEnd;
}

void Playlist::EndFade()
{
    if (!m_fadeActive)
        return;
    // Jumps to the final volume first, because StopAfterFade judges by the volume reached.
    SetVolume(m_fadeEndVolume);
    m_fadeActive = false;
    StopAfterFade();
}

void Playlist::StopAfterFade()
{
    if (m_stopAtFadeEnd && m_volume <= kSilentVolume)
        Stop();
}

void Playlist::AddItem(const IntrusivePtr<Sound>& sound)
{
    // The volume the sound comes with becomes its factor: 0.8 in a playlist at 0.5 plays at 0.4.
    // It must be read before the next line overwrites it.
    float factor = sound->GetVolume();
    sound->SetVolume(m_volume * factor);
    m_items.push_back({ sound, factor });
}

void Playlist::Execute()
{
    if (m_stopped)
        return;
    if (m_current != kNoItem && !m_items[m_current].sound->IsPlaying()) {
        if (m_playOnce) {
            m_stopped = true;
            return;
        }
        if (m_items.size() >= 2) {
            // Draws until the item differs from the last one, which would never end with a single
            // item; that one is simply repeated, as (0 + 1) % 1 is 0.
            size_t previous = m_current;
            while (m_current == previous)
                m_current = static_cast<size_t>(std::rand()) % m_items.size();
        } else {
            m_current = (m_current + 1) % m_items.size();
        }
        m_items[m_current].sound->Play();
    }
    if (!m_fadeActive)
        return;
    int64_t now = Application::Instance()->GetTimer()->GetTime();
    if (now <= m_fadeStart) {
        SetVolume(m_fadeStartVolume);
    } else if (now >= m_fadeEnd) {
        SetVolume(m_fadeEndVolume);
        m_fadeActive = false;
        StopAfterFade();
    } else {
        // The branches above leave only times strictly between start and end, so the divisor is
        // positive. From 1.0 to 0.2 over 1000 to 3000, time 1500 gives a share of 0.25 and a
        // volume of 0.8.
        float share = static_cast<float>(now - m_fadeStart) / static_cast<float>(m_fadeEnd - m_fadeStart);
        SetVolume(m_fadeStartVolume + (m_fadeEndVolume - m_fadeStartVolume) * share);
    }
}

/*
 * Hands out shared sounds and playlists from two maps keyed by path, and fills the maps on demand
 * or from a preload list. Sounds come from the manager, while playlists are read from XML and
 * registered as tasks so that they advance by themselves. Because the objects are shared, a volume
 * or group set through one path lookup is heard by every holder of that object. SetVolume walks
 * both maps, so it reaches only what has been cached.
 */
#include "sound/SoundRepository.h"

#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "core/util/file/File.h"
#include "core/util/xml/XMLLoader.h"
#include "sound/AudiereSoundManager.h"

namespace {

// The document element of a description file read straight from the disk; null when there is none.
IntrusivePtr<XMLElement> ReadDocument(const std::string& path, std::string& name)
{
    IntrusivePtr<File> file = MakeCounted<File>();
    if (!file->Open(MakeResourcePath(path), File::kModeRead))
        return nullptr;
    XMLLoader loader { IntrusivePtr<BaseFile>(file) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The loader's result is a wrapper: the document element is its first child, and its tag name
    // is handed back through name.
    if (!root || root->children.empty())
        return nullptr;
    name = root->children.front().first;
    return root->children.front().second;
}

}

SoundRepository::SoundRepository()
    : m_manager(MakeCounted<AudiereSoundManager>())
{
}

IntrusivePtr<Sound> SoundRepository::LoadUncached(const std::string& path)
{
    IntrusivePtr<Sound> sound = m_manager->LoadSound(path);
    if (!sound)
        LogLine(LogLevelError) << "Failed to load sound from \"" << path << "\"!";
    return sound;
}

IntrusivePtr<Sound> SoundRepository::GetSound(const std::string& path)
{
    auto cached = m_sounds.find(path);
    if (cached != m_sounds.end())
        return cached->second;
    // A null result is not cached, so the next request tries again.
    IntrusivePtr<Sound> sound = LoadUncached(path);
    if (sound)
        m_sounds[path] = sound;
    return sound;
}

// Takes either child elements or a bare path as the element's text; the text counts only when no
// source child gave a path. The volume is set on the cached sound itself, so the latest
// description of a path decides for all its users, with 1.0 when it names no volume.
IntrusivePtr<Sound> SoundRepository::LoadSoundElement(const XMLElement& element)
{
    std::string path;
    float volume = 1.0f;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "source")
            path = child.second->text;
        else if (child.first == "volume")
            volume = ParseFloat(child.second->text);
    }
    if (path.empty())
        path = element.text;
    if (path.empty())
        return nullptr;
    IntrusivePtr<Sound> sound = GetSound(path);
    if (sound)
        sound->SetVolume(volume);
    return sound;
}

IntrusivePtr<Playlist> SoundRepository::GetPlaylist(const std::string& path)
{
    auto cached = m_playlists.find(path);
    if (cached != m_playlists.end())
        return cached->second;
    std::string rootName;
    IntrusivePtr<XMLElement> document = ReadDocument(path, rootName);
    if (!document)
        return nullptr;
    if (rootName != "playlist") {
        LogLine(LogLevelError) << "Error reading playlist file \"" << path << "\" - root item must be <playlist>";
        return nullptr;
    }
    IntrusivePtr<Playlist> playlist = MakeCounted<Playlist>();
    for (const XMLElement::Child& child : document->children) {
        if (child.first == "sound") {
            // LoadSoundElement has already set the described volume, which AddItem then reads as
            // the item's factor.
            if (IntrusivePtr<Sound> sound = LoadSoundElement(*child.second))
                playlist->AddItem(sound);
        } else if (child.first == "playonce") {
            // An empty <playonce/> means yes.
            playlist->SetPlayOnce(child.second->text.empty() || ToBool(child.second->text));
        }
    }
    // The early return for cached paths keeps a playlist from being added as a task twice.
    m_playlists[path] = playlist;
    Application::Instance()->GetTaskManager()->AddTask(playlist, 0);
    return playlist;
}

// Children are read in order and apply to the sound opened by <source>, so <source> must come
// first: a <stack> before it ends the call with false and caches nothing. Without a <source> the
// element's text is the path, and the sound keeps its default settings.
bool SoundRepository::PreloadSound(const XMLElement& element)
{
    IntrusivePtr<Sound> sound;
    std::string path;
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "source") {
            path = text;
            sound = m_manager->LoadSound(path);
            continue;
        }
        if (!sound)
            return false;
        if (child.first == "group")
            sound->SetGroup(StringToInt(text));
        else if (child.first == "stack")
            sound->SetStackSize(StringToInt(text));
        else if (child.first == "holddelay")
            sound->SetHoldDelay(StringToInt(text));
    }
    if (!sound) {
        path = element.text;
        if (path.empty())
            return false;
        sound = m_manager->LoadSound(path);
        if (!sound)
            return false;
    }
    // Replaces a sound already cached under the path; those who hold the earlier one keep it, and
    // later volume changes by group no longer reach it.
    m_sounds[path] = sound;
    return true;
}

// Follows the same order rule as PreloadSound, but goes through GetPlaylist, so a playlist that is
// already cached is reused and gets the new group.
bool SoundRepository::PreloadPlaylist(const XMLElement& element)
{
    IntrusivePtr<Playlist> playlist;
    std::string path;
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "source") {
            path = text;
            playlist = GetPlaylist(path);
            continue;
        }
        if (!playlist)
            return false;
        if (child.first == "group")
            playlist->SetGroup(StringToInt(text));
    }
    if (!playlist) {
        path = element.text;
        if (path.empty())
            return false;
        playlist = GetPlaylist(path);
        if (!playlist)
            return false;
    }
    m_playlists[path] = playlist;
    // So that the music volume reaches the sounds of music playlists.
    for (const Playlist::Item& item : playlist->GetItems())
        item.sound->SetGroup(playlist->GetGroup());
    return true;
}

bool SoundRepository::LoadPreloadList(const std::string& path)
{
    std::string rootName;
    IntrusivePtr<XMLElement> document = ReadDocument(path, rootName);
    if (!document)
        return false;
    if (rootName != "preload") {
        LogLine(LogLevelError) << "Error reading preload file \"" << path << "\" - root item must be <preload>";
        return false;
    }
    bool allLoaded = true;
    // The preload call stands to the left of && so that one failure does not skip the remaining
    // entries.
    for (const XMLElement::Child& child : document->children) {
        if (child.first == "sound")
            allLoaded = PreloadSound(*child.second) && allLoaded;
        else if (child.first == "playlist")
            allLoaded = PreloadPlaylist(*child.second) && allLoaded;
    }
    return allLoaded;
}

// Looks in the cached sounds first, then the cached playlists, and only then opens the path as a
// sound and at last as a playlist. True means that something was found under the path, not that it
// is audible: the result of Play is ignored.
bool SoundRepository::PlayByName(const std::string& path)
{
    auto sound = m_sounds.find(path);
    if (sound != m_sounds.end()) {
        sound->second->Play();
        return true;
    }
    auto playlist = m_playlists.find(path);
    if (playlist != m_playlists.end()) {
        playlist->second->Play();
        return true;
    }
    // A path that opens no voice may name a playlist not loaded yet: it must not be cached as a silent sound.
    // Without a device no sound opens a voice, and nothing plays either way.
    IntrusivePtr<Sound> loaded = LoadUncached(path);
    if (loaded && (loaded->GetStackSize() > 0 || !m_manager->CanPlay())) {
        m_sounds[path] = loaded;
        loaded->Play();
        return true;
    }
    if (IntrusivePtr<Playlist> list = GetPlaylist(path)) {
        list->Play();
        return true;
    }
    if (!loaded)
        return false;
    // Neither a voice nor a playlist came of the path. Caching the silent sound lets later calls
    // end at the first lookup instead of trying the file again.
    m_sounds[path] = loaded;
    loaded->Play();
    return true;
}

void SoundRepository::SetVolume(float volume, int32_t group)
{
    for (const auto& [path, sound] : m_sounds) {
        if (sound->GetGroup() == group)
            sound->SetVolume(volume);
    }
    for (const auto& [path, playlist] : m_playlists) {
        if (playlist->GetGroup() != group)
            continue;
        // The fade has to end first, or the next Execute would overwrite the new volume. With a
        // group volume of 0.5, an item of factor 0.8 is set to 0.5 by the first loop if it shares
        // the group, and to 0.4 by the last one.
        playlist->EndFade();
        playlist->SetVolume(volume);
        // The loop above gave the items the bare group volume; an unchanged playlist volume would leave it so.
        for (const Playlist::Item& item : playlist->GetItems())
            item.sound->SetVolume(volume * item.factor);
    }
}

// Unlike PlayByName, this treats the path as a sound only and never looks for a playlist.
void PlaySound(const std::string& path)
{
    if (Singleton<SoundRepository>::IsDestroyed())
        return;
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->Play();
}

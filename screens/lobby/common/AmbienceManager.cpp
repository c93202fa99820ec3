/*
 * Supplies the lobby's ambience: music, the picture behind an area, callouts pointing at a spot
 * and rising copies of a node. The manager holds the current playlist and backdrop, and a change
 * lets the old one fade out while the new one fades in. Callouts are handed to the caller without
 * being put into the scene, whereas backdrops and rising copies are registered at the scene's
 * root. The visual effects are key frames on the node's own clock, with a lifetime where the node
 * is to end by itself.
 */
#include "screens/lobby/common/AmbienceManager.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "sound/SoundRepository.h"

#include <array>
#include <cstdio>

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr size_t kPathSize = 64;

// From the point to the panel's edge, and the pointer's length beyond it.
constexpr float kCalloutGap = 37.0f;
constexpr float kPointerShift = 12.0f;
constexpr float kCalloutStartScale = 1.5f;
constexpr float kFlyUpDepth = 0.001f;
constexpr int32_t kFlyUpBlend = 1;
// About two thirds of full opacity, 170 of 255, from which the copy fades to clear.
constexpr uint8_t kFlyUpAlpha = 170;
// The copy grows from its top left corner and rises by half its growth in height (of the results' 16-pixel numbers),
// staying centred on the source's line: it passes over no line beside it.
constexpr float kFlyUpScale = 1.5f;
constexpr float kFlyUpRise = 4.0f;

// The pointer's corners by side, the tip first.
const std::array<std::array<Vector2, 3>, 4> kPointers = { {
    { Vector2(0, -20), Vector2(-12, -32), Vector2(12, -32) },
    { Vector2(0, 20), Vector2(-12, 32), Vector2(12, 32) },
    { Vector2(19, 0), Vector2(31, -12), Vector2(31, 12) },
    { Vector2(-19, 0), Vector2(-31, 12), Vector2(-31, -12) },
} };

IntrusivePtr<SceneNode> SpawnAreaTemplate(const char* format, int16_t area)
{
    char path[kPathSize];
    std::snprintf(path, sizeof(path), format, static_cast<int32_t>(area));
    return NodeTemplateCache::Instance()->Spawn(path, 0);
}

IntrusivePtr<Keyframe> ColorKeyframe(int64_t time, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(color);
    return keyframe;
}

// Does nothing while no scene graph is current.
void RegisterAtRoot(const IntrusivePtr<SceneNode>& node)
{
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(node, true, true);
}

// The text's top-left corner for the side; false for a side without a table entry.
bool CalloutTextPosition(int32_t side, const Vector2& size, int32_t shift, Vector2& position)
{
    // Positions are relative to the point the callout shows. A text of 100 by 20 above it starts
    // at (-50, -57), so its lower edge ends 37 over the point.
    switch (side) {
    case AmbienceManager::kAbove:
        position = Vector2(-size.x / 2, -size.y - kCalloutGap);
        break;
    case AmbienceManager::kBelow:
        position = Vector2(-size.x / 2, kCalloutGap);
        break;
    case AmbienceManager::kRight:
        position = Vector2(kCalloutGap, -size.y / 2);
        return true;
    case AmbienceManager::kLeft:
        position = Vector2(-size.x - kCalloutGap, -size.y / 2);
        return true;
    default:
        return false;
    }
    // Above and below, a shift moves the text so that the pointer sits at one of its ends.
    float sideways = size.x / 2 - kPointerShift;
    // For a width of 100 the text moves by 50 - 12 = 38. A positive shift puts it from -88 to 12,
    // with the pointer 12 from its right end; a negative one mirrors this. Callouts to the left
    // and right have returned already and ignore the shift.
    if (shift > 0)
        position.x -= sideways;
    else if (shift < 0)
        position.x += sideways;
    return true;
}

IntrusivePtr<SceneNode> CreatePointer(int32_t side)
{
    auto pointer = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(1, 1, 1, 1);
    geometry.SetColor(AmbienceManager::kCalloutColor);
    // The side is the index into the table, so the table's rows must keep the order of the side
    // constants. Another side keeps the geometry as Init made it.
    if (side >= 0 && side < static_cast<int32_t>(kPointers.size())) {
        const std::array<Vector2, 3>& corners = kPointers[side];
        // The tip twice makes the quad a triangle.
        if (side == AmbienceManager::kAbove || side == AmbienceManager::kBelow)
            geometry.vertexOffsets = { corners[1], corners[2], corners[0], corners[0] };
        else
            geometry.vertexOffsets = { corners[0], corners[0], corners[1], corners[2] };
    }
    pointer->SetGeometry(geometry);
    return pointer;
}

}

AmbienceManager::~AmbienceManager()
{
    m_backdrop = nullptr;
    m_music = nullptr;
}

// Returns true only when a different playlist was started. An unknown path leaves the current
// music playing.
bool AmbienceManager::PlayMusic(const std::string& path)
{
    IntrusivePtr<Playlist> playlist = SoundRepository::Instance()->GetPlaylist(path);
    // The comparison is by object: asking again for the running playlist neither restarts it nor
    // fades it.
    if (!playlist || playlist == m_music)
        return false;
    float volume = Config::Instance()->data->musicVolume;
    Application* application = Application::Instance();
    int64_t now = application->GetTimer()->GetTime();
    if (m_music) {
        if (application->IsActive()) {
            m_music->StartFade(true, now, now + kMusicFadeMs, volume, 0.0f, true);
            // Silenced before Play, so that it is not heard at an earlier volume before its fade
            // begins.
            playlist->SetVolume(0.0f);
            playlist->StartFade(true, now, now + kMusicFadeMs, 0.0f, volume, false);
        } else {
            // The focus gain brings the configured volumes back.
            m_music->Stop();
            playlist->SetVolume(0.0f);
        }
    }
    // With no music before it, the playlist starts without a fade at the volume it already has.
    playlist->Play();
    m_music = playlist;
    return true;
}

// A negative area only removes the current backdrop, and at once; any other change crosses the two
// pictures over kBackdropFadeMs.
void AmbienceManager::ShowAreaBackground(int32_t layer, int16_t area, bool fog)
{
    if (m_backdrop) {
        // A fade-in may still be under way, and its key frame towards opaque would work against
        // the fade-out.
        m_backdrop->ClearKeyframes();
        if (area < 0) {
            m_backdrop->Kill(true);
        } else {
            m_backdrop->AddKeyframe(ColorKeyframe(m_backdrop->Now() + kBackdropFadeMs, kClearWhite));
            // The lifetime equals the fade, so the old node ends just as it has become clear.
            m_backdrop->SetLifetime(kBackdropFadeMs);
        }
        m_backdrop = nullptr;
    }
    if (area < 0)
        return;
    // When the area has no template, the old backdrop still fades out and none takes its place.
    IntrusivePtr<SceneNode> backdrop = SpawnAreaTemplate(kBackdropTemplate, area);
    if (!backdrop)
        return;
    if (fog) {
        if (IntrusivePtr<SceneNode> haze = SpawnAreaTemplate(kFogTemplate, area))
            backdrop->Attach(haze);
    }
    backdrop->SetLayer(layer, true);
    // Starts clear, so the picture does not flash up before its key frame brings it to opaque.
    backdrop->SetAlpha(0);
    backdrop->AddKeyframe(ColorKeyframe(backdrop->Now() + kBackdropFadeMs, kOpaqueWhite));
    RegisterAtRoot(backdrop);
    m_backdrop = backdrop;
}

// The node's origin is the point being shown, so the caller only has to place the callout there.
// Without fadeIn it comes back at full size and without key frames.
IntrusivePtr<SceneNode> AmbienceManager::CreateHintCallout(
    const std::string& text, int32_t side, int32_t shift, bool fadeIn)
{
    auto callout = MakeCounted<SceneNode>();
    // Without a clock the pop-in would stay at its first key frame, clear.
    callout->SetTimer(Application::Instance()->GetTimer(), true, true);
    Vector2 size;
    IntrusivePtr<SceneNode> panel = CreateTextNode(text, size, nullptr, kCalloutBoxPicture);
    Vector2 position;
    // A side without a table entry leaves the panel where CreateTextNode put it.
    if (!CalloutTextPosition(side, size, shift, position))
        position = Vector2(panel->GetPosition().x, panel->GetPosition().y);
    panel->SetPosition(position.x, position.y, -1.0f);
    callout->Attach(panel);
    callout->Attach(CreatePointer(side));
    callout->SetLayer(kCalloutLayer, true);
    // The pop-in shrinks from 1.5 times the size to normal while it turns from clear to opaque
    // over kCalloutGrowMs. Both keys count from the callout's own clock, which is why the timer is
    // set before.
    if (fadeIn) {
        int64_t now = callout->Now();
        callout->SetUniformScale(0.0f);
        IntrusivePtr<Keyframe> start = ColorKeyframe(now, kClearWhite);
        start->SetUniformScale(kCalloutStartScale);
        callout->AddKeyframe(start);
        IntrusivePtr<Keyframe> end = ColorKeyframe(now + kCalloutGrowMs, kOpaqueWhite);
        end->SetUniformScale(1.0f);
        callout->AddKeyframe(end);
    }
    return callout;
}

// Animates a clone of the whole tree and leaves the source itself untouched. Returns null without
// a source or when the clone is not a SceneNode.
IntrusivePtr<SceneNode> AmbienceManager::PlayFlyUpEffect(const IntrusivePtr<SceneNode>& source)
{
    if (!source)
        return nullptr;
    IntrusivePtr<SceneNode> copy(dynamic_cast<SceneNode*>(source->CloneTree(true).Get()));
    if (!copy)
        return nullptr;
    int64_t now = copy->Now();
    // The copy is registered at the root and not under the source's parent, so it needs the world
    // position to appear over the source.
    Vector3 position = source->GetWorldPosition();
    // The small offset keeps the copy from lying at exactly the source's depth.
    position.z += kFlyUpDepth;
    copy->SetPositionVec(position, true);
    copy->SetBlendMode(kFlyUpBlend, true);
    copy->SetAlpha(kFlyUpAlpha);
    IntrusivePtr<Keyframe> end = ColorKeyframe(now + kFlyUpMs, kClearWhite);
    end->SetUniformScale(kFlyUpScale);
    // A copy starting at y = 100 ends at 96; x and depth stay the same.
    end->SetPosition(Vector3(position.x, position.y - kFlyUpRise, position.z));
    copy->AddKeyframe(end);
    // Ends the copy when its fade does, so callers need not remove it.
    copy->SetLifetime(kFlyUpMs);
    RegisterAtRoot(copy);
    return copy;
}

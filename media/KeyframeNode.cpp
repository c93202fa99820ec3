/*
 * Moves a node between timed key frames, with one track for each channel. Update starts a track at
 * the latest key frame reached that has the channel, finds the first later one that has it, and
 * sets the value in between. RefreshChannels decides which tracks drive the node after the map of
 * key frames was edited. Tracks copy their start values, so key frames already reached can be
 * dropped.
 */
#include "media/KeyframeNode.h"

#include <algorithm>

namespace {

constexpr int kChannelCount = 4;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The part of the span passed at now, not clamped: from 1000 to 2000, now 1250 gives 0.25. An
// empty span counts as completed.
float SpanFraction(int64_t now, int64_t start, int64_t end)
{
    int64_t span = end - start;
    if (span == 0)
        return 1.0f;
    return static_cast<float>(static_cast<double>(now - start) / static_cast<double>(span));
}

// Each byte moves by itself; the span must not be 0.
uint32_t InterpolateColor(uint32_t from, uint32_t to, int64_t elapsed, int64_t span)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int64_t a = (from >> shift) & 0xFF;
        int64_t b = (to >> shift) & 0xFF;
        // Multiplying before the integer division keeps the progress: 200 to 100 at 250 of 1000
        // gives 200 - 25 = 175. The clamp keeps a byte from spilling into its neighbour.
        int64_t value = std::clamp<int64_t>(a + (b - a) * elapsed / span, 0, 255);
        result |= static_cast<uint32_t>(value) << shift;
    }
    return result;
}

}

// The tracks come along too, so a copy made in mid-move goes on from the same place.
KeyframeNode::KeyframeNode(const KeyframeNode& other)
    : VisualNode(other)
    , m_lastApplied(other.m_lastApplied)
    , m_positionTrack(other.m_positionTrack)
    , m_rotationTrack(other.m_rotationTrack)
    , m_scaleTrack(other.m_scaleTrack)
    , m_colorTrack(other.m_colorTrack)
{
    // Copies move on their own clocks: each gets key frames of its own.
    for (const auto& [time, keyframe] : other.m_keyframes)
        m_keyframes.emplace(time, MakeCounted<Keyframe>(*keyframe));
}

void KeyframeNode::Update()
{
    int64_t now = Now();
    // Every track not started yet starts now, used or not: a key frame added later moves from here.
    if (m_positionTrack.startTime == 0)
        m_positionTrack.Start(now, GetPosition());
    if (m_rotationTrack.startTime == 0)
        m_rotationTrack.Start(now, GetRotation());
    if (m_scaleTrack.startTime == 0)
        m_scaleTrack.Start(now, GetScale());
    if (m_colorTrack.startTime == 0)
        m_colorTrack.Start(now, GetGeometry().colors[0]);

    // Borrowed from the map, so no key frame may be erased until these have been read.
    const Keyframe* nextPosition = nullptr;
    const Keyframe* nextRotation = nullptr;
    const Keyframe* nextScale = nullptr;
    const Keyframe* nextColor = nullptr;
    int known = 0;
    // The map runs in ascending time, so the first later key frame with a channel is that
    // channel's target.
    auto learn = [&known](const Keyframe* keyframe, bool has, const Keyframe*& next) {
        if (has && !next) {
            next = keyframe;
            ++known;
        }
    };
    for (const auto& [time, keyframe] : m_keyframes) {
        if (time <= m_lastApplied) {
            keyframe->SetApplied(true);
        } else if (time > now) {
            learn(keyframe.Get(), keyframe->HasPosition(), nextPosition);
            learn(keyframe.Get(), keyframe->HasRotation(), nextRotation);
            learn(keyframe.Get(), keyframe->HasScale(), nextScale);
            learn(keyframe.Get(), keyframe->HasColor(), nextColor);
            if (known == kChannelCount)
                break;
        } else {
            // Several may fall due in one Update: with key frames at 100 and 200 and now at 250, a
            // channel in both starts from 200.
            StartTracksAt(*keyframe);
            m_lastApplied = time;
            keyframe->SetApplied(true);
        }
    }

    // Without a target the track writes its start value on each Update, over a position set
    // elsewhere. Between key frames at 1000 and 2000, now 1500 makes t 0.5.
    if (m_positionTrack.active) {
        Vector3 value = m_positionTrack.startValue;
        if (nextPosition) {
            float t = SpanFraction(now, m_positionTrack.startTime, nextPosition->GetTime());
            value = value + (nextPosition->GetPosition() - value) * t;
        }
        SetPositionVec(value, true);
    }
    if (m_rotationTrack.active) {
        float value = m_rotationTrack.startValue;
        if (nextRotation)
            value += (nextRotation->GetRotation() - value)
                * SpanFraction(now, m_rotationTrack.startTime, nextRotation->GetTime());
        SetRotation(value, true);
    }
    if (m_scaleTrack.active) {
        Vector2 value = m_scaleTrack.startValue;
        if (nextScale)
            value = value
                + (nextScale->GetScale() - value) * SpanFraction(now, m_scaleTrack.startTime, nextScale->GetTime());
        SetScaleVec(value, true);
    }
    // A target at the start time would make the span 0; the colour then stays.
    if (m_colorTrack.active) {
        if (!nextColor)
            SetAllColors(m_colorTrack.startValue);
        else if (nextColor->GetTime() != m_colorTrack.startTime)
            SetAllColors(InterpolateColor(m_colorTrack.startValue, nextColor->GetColor(), now - m_colorTrack.startTime,
                nextColor->GetTime() - m_colorTrack.startTime));
    }

    if (NeedsPurge())
        PurgeKeyframes();
    VisualNode::Update();
}

IntrusivePtr<HierarchyNode> KeyframeNode::Clone(bool) const
{
    auto copy = MakeCounted<KeyframeNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}

// A start time of 0 means not started and a last applied time of -1 means none applied. Both are
// marks, not times, and must not shift.
void KeyframeNode::ShiftTime(int64_t delta, bool recursive)
{
    if (m_lastApplied != -1)
        m_lastApplied += delta;
    for (int64_t* start :
        { &m_positionTrack.startTime, &m_rotationTrack.startTime, &m_scaleTrack.startTime, &m_colorTrack.startTime }) {
        if (*start != 0)
            *start += delta;
    }
    // Map keys can't change in place. One delta for all keeps them distinct, and each stays equal
    // to its key frame's own time.
    std::map<int64_t, IntrusivePtr<Keyframe>> shifted;
    for (const auto& [time, keyframe] : m_keyframes) {
        keyframe->SetTime(time + delta);
        shifted.emplace(time + delta, keyframe);
    }
    m_keyframes = std::move(shifted);
    VisualNode::ShiftTime(delta, recursive);
}

void KeyframeNode::AddKeyframe(const IntrusivePtr<Keyframe>& keyframe)
{
    if (!keyframe)
        return;
    // A new time gets a null slot here. If another key frame is stored, its object stays and takes
    // the new contents, so holders of it see the change and channels missing from the new one are
    // lost.
    IntrusivePtr<Keyframe>& stored = m_keyframes[keyframe->GetTime()];
    if (stored && stored != keyframe)
        *stored = *keyframe;
    else
        stored = keyframe;
    if (stored->GetTime() <= GetLastUpdate())
        ApplyNow(*stored);
    RefreshChannels();
}

IntrusivePtr<Keyframe> KeyframeNode::FindKeyframe(int64_t time) const
{
    auto found = m_keyframes.find(time);
    return found == m_keyframes.end() ? nullptr : found->second;
}

void KeyframeNode::RefreshChannels()
{
    m_positionTrack.active = false;
    m_rotationTrack.active = false;
    m_scaleTrack.active = false;
    m_colorTrack.active = false;
    for (const auto& [time, keyframe] : m_keyframes) {
        m_positionTrack.active |= keyframe->HasPosition();
        m_rotationTrack.active |= keyframe->HasRotation();
        m_scaleTrack.active |= keyframe->HasScale();
        m_colorTrack.active |= keyframe->HasColor();
    }
    // An unused track forgets its start, so the next Update starts it from the node's present
    // value instead of an old one.
    if (!m_positionTrack.active)
        m_positionTrack.startTime = 0;
    if (!m_rotationTrack.active)
        m_rotationTrack.startTime = 0;
    if (!m_scaleTrack.active)
        m_scaleTrack.startTime = 0;
    if (!m_colorTrack.active)
        m_colorTrack.startTime = 0;
}

void KeyframeNode::ClearChannel(int channel)
{
    for (const auto& [time, keyframe] : m_keyframes) {
        switch (channel) {
        case kChannelPosition:
            keyframe->ClearPosition();
            break;
        case kChannelScale:
            keyframe->ClearScale();
            break;
        case kChannelRotation:
            keyframe->ClearRotation();
            break;
        case kChannelColor:
            keyframe->ClearColor();
            break;
        default:
            break;
        }
    }
    // Drops key frames left without a channel, but applied ones as well.
    PurgeKeyframes();
}

void KeyframeNode::PurgeKeyframes()
{
    std::erase_if(m_keyframes, [](const auto& entry) { return entry.second->IsApplied() || entry.second->IsEmpty(); });
}

void KeyframeNode::ClearKeyframes()
{
    m_keyframes.clear();
    m_positionTrack = {};
    m_rotationTrack = {};
    m_scaleTrack = {};
    m_colorTrack = {};
    // With the old mark, Update would only tick off new key frames up to it, without starting
    // tracks.
    m_lastApplied = -1;
}

bool KeyframeNode::HasPendingKeyframes() const
{
    int64_t now = Now();
    return std::any_of(m_keyframes.begin(), m_keyframes.end(), [now](const auto& entry) { return entry.first > now; });
}

// Only the alpha byte moves between t1 and t2; the others are full, so a tint is replaced: alpha
// 0x80 gives 0x80FFFFFF. With equal times the second key frame overwrites the first.
void KeyframeNode::FadeAlpha(bool enable, int64_t t1, int64_t t2, uint8_t a1, uint8_t a2)
{
    if (enable) {
        auto first = MakeCounted<Keyframe>(t1);
        first->SetColor((static_cast<uint32_t>(a1) << 24) | kWhite);
        AddKeyframe(first);
        auto second = MakeCounted<Keyframe>(t2);
        second->SetColor((static_cast<uint32_t>(a2) << 24) | kWhite);
        AddKeyframe(second);
    } else {
        ClearChannel(kChannelColor);
    }
    RefreshChannels();
}

void KeyframeNode::AnimateScale(bool enable, int64_t t1, int64_t t2, const Vector2& s1, const Vector2& s2)
{
    if (enable) {
        auto first = MakeCounted<Keyframe>(t1);
        first->SetScale(s1);
        AddKeyframe(first);
        auto second = MakeCounted<Keyframe>(t2);
        second->SetScale(s2);
        AddKeyframe(second);
    } else {
        ClearChannel(kChannelScale);
    }
    RefreshChannels();
}

// A channel the key frame lacks runs on through it, from its older start to its own target.
void KeyframeNode::StartTracksAt(const Keyframe& keyframe)
{
    int64_t time = keyframe.GetTime();
    if (keyframe.HasPosition())
        m_positionTrack.Start(time, keyframe.GetPosition());
    if (keyframe.HasRotation())
        m_rotationTrack.Start(time, keyframe.GetRotation());
    if (keyframe.HasScale())
        m_scaleTrack.Start(time, keyframe.GetScale());
    if (keyframe.HasColor())
        m_colorTrack.Start(time, keyframe.GetColor());
}

void KeyframeNode::ApplyNow(const Keyframe& keyframe)
{
    // Otherwise the next Update would work from the old start and undo the values set below.
    StartTracksAt(keyframe);
    if (keyframe.HasPosition())
        SetPositionVec(keyframe.GetPosition(), true);
    if (keyframe.HasRotation())
        SetRotation(keyframe.GetRotation(), true);
    if (keyframe.HasScale())
        SetScaleVec(keyframe.GetScale(), true);
    if (keyframe.HasColor())
        SetAllColors(keyframe.GetColor());
}

void KeyframeNode::SetAllColors(uint32_t color)
{
    SpriteGeometry geometry = GetGeometry();
    geometry.SetColor(color);
    SetGeometry(geometry);
}

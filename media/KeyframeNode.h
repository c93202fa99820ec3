#pragma once

#include "media/Keyframe.h"
#include "media/VisualNode.h"

#include <cstdint>
#include <map>

// The key-frame layer of a node: position, rotation, scale and colour interpolated between timed key frames.
class KeyframeNode : public VisualNode {
public:
    enum EChannel {
        kChannelPosition = 0,
        kChannelScale = 1,
        kChannelRotation = 2,
        kChannelColor = 3,
    };

    KeyframeNode() = default;
    KeyframeNode(const KeyframeNode& other);

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;
    void ShiftTime(int64_t delta, bool recursive) override;

    // A key frame at a time that already has one overwrites that one's contents; a past one applies at once.
    void AddKeyframe(const IntrusivePtr<Keyframe>& keyframe);
    IntrusivePtr<Keyframe> FindKeyframe(int64_t time) const;
    // A track is active exactly when some key frame has its channel.
    void RefreshChannels();
    // Leaves the tracks' active flags alone.
    void ClearChannel(int channel);
    // Drops applied and empty key frames.
    void PurgeKeyframes();
    void ClearKeyframes();
    bool HasPendingKeyframes() const;
    // Absolute times.
    void FadeAlpha(bool enable, int64_t t1, int64_t t2, uint8_t a1, uint8_t a2);
    void AnimateScale(bool enable, int64_t t1, int64_t t2, const Vector2& s1, const Vector2& s2);

    size_t GetKeyframeCount() const { return m_keyframes.size(); }
    int64_t GetLastApplied() const { return m_lastApplied; }

private:
    template <typename T> struct Track {
        int64_t startTime { 0 };
        T startValue {};
        bool active { false };

        void Start(int64_t time, const T& value)
        {
            startTime = time;
            startValue = value;
        }
    };

    void StartTracksAt(const Keyframe& keyframe);
    void ApplyNow(const Keyframe& keyframe);
    void SetAllColors(uint32_t color);

    std::map<int64_t, IntrusivePtr<Keyframe>> m_keyframes;
    int64_t m_lastApplied { -1 };
    Track<Vector3> m_positionTrack;
    Track<float> m_rotationTrack;
    Track<Vector2> m_scaleTrack;
    Track<uint32_t> m_colorTrack;
};

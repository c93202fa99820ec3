#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector3.h"
#include "media/SceneNode.h"
#include "model/world/BirdKind.h"

#include <cstdint>

// One ambient bird (or firefly) over the battle map: a body and its shadow under a steered mover. Times are the
// game timer's.
class Bird : public Object {
public:
    static constexpr const char* kTemplate = "/-object/effect/birdanimation.xml";
    static constexpr int32_t kFramesPerKind = 4;
    static constexpr int32_t kBodyLayer = 6;
    static constexpr int32_t kShadowLayer = 3;
    static constexpr float kBodyDepth = -100.0f;
    static constexpr uint32_t kShadowColor = 0x20404040;
    static constexpr int64_t kStepTime = 50;
    // Flapping goes on at least this long past the glide's end before the next glide may begin.
    static constexpr int64_t kFlapTime = 2000;
    static constexpr int64_t kScaredRetargetTime = 5000;
    static constexpr float kSteering = 5.0f;
    static constexpr float kScaredSteering = 10.0f;
    static constexpr float kScaredSpeed = 1.5f;
    static constexpr float kBobbing = 0.1f;
    static constexpr int32_t kFirstCallSpread = 60000;
    static constexpr int64_t kCallPause = 300000;
    static constexpr int32_t kCallPauseSeconds = 60;

    // The kind must be an index of the bird kind table.
    Bird(int32_t kind, const CellPoint& cell);
    // The mover leaves the map with the body and the shadow.
    ~Bird() override;

    CellPoint GetCell() const;
    bool IsRetargetDue() const;
    // A scared bird flies faster, turns harder, stops gliding and picks its next target sooner.
    void FlyTo(const CellPoint& cell, bool scared);
    // Flaps or glides, turns, bobs and calls; runs at most once every step time.
    void Update();

    int32_t GetKind() const { return m_kind; }
    const BirdKind& GetKindRecord() const { return *m_record; }
    int64_t GetGlideUntil() const { return m_glideUntil; }
    int64_t GetNextRetarget() const { return m_nextRetarget; }
    int64_t GetNextSound() const { return m_nextSound; }
    const Vector3& GetOrigin() const { return m_origin; }
    // Body and shadow are null when the template could not be read.
    const IntrusivePtr<SceneNode>& GetBody() const { return m_body; }
    const IntrusivePtr<SceneNode>& GetShadow() const { return m_shadow; }
    const IntrusivePtr<SceneNode>& GetMover() const { return m_mover; }
    int64_t GetPhase() const { return m_phase; }

private:
    IntrusivePtr<SceneNode> SpawnFigure(int64_t now) const;
    bool IsFlapping() const;
    void Flap();
    void Glide(int64_t now);
    void Call(int64_t now);

    int32_t m_kind { 0 };
    const BirdKind* m_record { nullptr };
    int64_t m_lastUpdate { 0 };
    int64_t m_glideUntil { 0 };
    int64_t m_nextRetarget { 0 };
    int64_t m_nextSound { 0 };
    Vector3 m_origin;
    IntrusivePtr<SceneNode> m_body;
    IntrusivePtr<SceneNode> m_shadow;
    IntrusivePtr<SceneNode> m_mover { MakeCounted<SceneNode>() };
    // Birds bob out of step with one another.
    int64_t m_phase { 0 };
};

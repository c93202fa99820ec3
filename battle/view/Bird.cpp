/*
 * Flies one ambient bird across the map as a body and shadow attached to a shared mover, which
 * carries position and velocity. FlyTo sets the mover's speed, its attractor and the deadline
 * after which IsRetargetDue asks for a new target. Update, called repeatedly, reads the resulting
 * velocity to turn both figures and runs the flap, glide and call timers. Flapping has no field of
 * its own: it is read back from the body's animation.
 */
#include "battle/view/Bird.h"

#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/NodeTemplateCache.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Apart enough that two birds spawned together never bob in step.
constexpr int64_t kPhaseStep = 1618;
// From the heading angle to the rotation of the sheet's head-up birds.
constexpr float kFacingTurn = std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float>;
int64_t s_lastPhase = 0;

// 0.9 .. 1.1 in steps of a five-thousandth.
double DrawSpeedFactor()
{
    // rand() % 1000 ends at 999, so the top value is 0.9 + 0.1998 = 1.0998.
    return 0.9 + 0.2 * (std::rand() % 1000) / 1000;
}

// Changes a copy of the animation and writes it back; rewind parks a stopped figure on its kind's
// first frame. Null figures are skipped, so callers need no check.
void SetPlaying(const IntrusivePtr<SceneNode>& node, bool playing, bool rewind)
{
    if (!node)
        return;
    SpriteAnimation animation = node->GetAnimation();
    animation.playing = playing;
    if (rewind)
        animation.currentFrame = animation.firstFrame;
    node->SetAnimation(animation);
}

}

Bird::Bird(int32_t kind, const CellPoint& cell)
    : m_kind(kind)
    , m_record(GetBirdKind(kind))
    , m_phase(s_lastPhase += kPhaseStep)
{
    // The height, speed and sound are read through m_record, so an unknown kind falls back to kind
    // 0.
    if (!m_record) {
        LogLine(LogLevelError) << "Bird: no bird kind " << kind;
        m_kind = 0;
        m_record = GetBirdKind(0);
    }
    const int64_t now = GameNow();
    m_nextSound = now + std::rand() % kFirstCallSpread;
    MapView* view = MapView::Instance();
    const Vector3 point = view->CellToScreen(cell, false);
    m_origin = Vector3(point.x, point.y, 0);

    m_body = SpawnFigure(now);
    if (m_body) {
        m_body->SetPosition(0, m_record->height, kBodyDepth);
        m_body->SetLayer(kBodyLayer, true);
        m_mover->Attach(m_body);
    }
    m_shadow = SpawnFigure(now);
    if (m_shadow) {
        m_shadow->SetLayer(kShadowLayer, true);
        m_shadow->SetPosition(0, 0, 0);
        m_shadow->SetColorRecursive(kShadowColor, true);
        m_mover->Attach(m_shadow);
    }
    m_mover->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    m_mover->SetPositionVec(m_origin, true);
    m_mover->SetVelocity(Vector3(m_record->speed, 0, 0));
    if (view->GetRoot())
        view->GetRoot()->Attach(m_mover);
}

Bird::~Bird()
{
    m_mover->Kill(true);
}

IntrusivePtr<SceneNode> Bird::SpawnFigure(int64_t now) const
{
    IntrusivePtr<SceneNode> figure = NodeTemplateCache::Instance()->Spawn(kTemplate, now);
    if (!figure)
        return nullptr;
    SpriteAnimation animation = figure->GetAnimation();
    // Kinds lie back to back on the sheet, four frames each: kind 2 plays frames 8 to 11.
    animation.firstFrame = kFramesPerKind * m_kind;
    animation.lastFrame = animation.firstFrame + kFramesPerKind - 1;
    figure->SetAnimation(animation);
    return figure;
}

CellPoint Bird::GetCell() const
{
    const MapView* view = MapView::Instance();
    // The mover's position is relative to the map root, so the root's scale is applied before the
    // lookup; without a root the scale is 1.
    const float scale = view->GetRoot() ? view->GetRoot()->GetScale().x : 1.0f;
    const Vector3& position = m_mover->GetPosition();
    return view->ScreenToCell(Vector2(position.x * scale, position.y * scale), false);
}

bool Bird::IsRetargetDue() const
{
    return GameNow() > m_nextRetarget;
}

void Bird::FlyTo(const CellPoint& cell, bool scared)
{
    const int64_t now = GameNow();
    const Vector3 target = MapView::Instance()->CellToScreen(cell, false);
    double speed = m_record->speed * DrawSpeedFactor();
    if (scared)
        speed *= kScaredSpeed;
    const float velocity = static_cast<float>(speed);

    Vector3 motion = m_mover->GetVelocity();
    // SetLength keeps the heading and changes just the speed; the attractor then bends the flight
    // toward the target.
    motion.SetLength(velocity);
    m_mover->SetVelocity(motion);
    // An old attractor would keep pulling toward the former target.
    m_mover->ClearPointAttractors();
    m_mover->AddPointAttractor({ .point = Vector3(target.x, target.y, 0),
        .strength = velocity * (scared ? kScaredSteering : kSteering),
        .turnToFace = false,
        .killDistance = -1,
        .relative = true });

    const double factor = DrawSpeedFactor();
    if (!scared) {
        m_nextRetarget = now + static_cast<int64_t>(m_record->retargetTime * factor);
        return;
    }
    m_nextRetarget = now + static_cast<int64_t>(kScaredRetargetTime * factor);
    // Ending the glide now lets the next Update step flap and holds off a new glide for kFlapTime.
    m_glideUntil = now;
}

void Bird::Update()
{
    const int64_t now = GameNow();
    if (now - m_lastUpdate < kStepTime)
        return;
    m_lastUpdate = now;

    // A glide lasts until m_glideUntil. Flapping then runs at least 2000 ms past it, after which
    // each step has a one in three chance to glide, so birds change at different moments.
    if (!IsFlapping() && now > m_glideUntil)
        Flap();
    else if (IsFlapping() && now > m_glideUntil + kFlapTime && std::rand() % 3 == 0)
        Glide(now);

    const float facing = m_mover->GetVelocity().HeadingAngle() + kFacingTurn;
    if (m_body)
        m_body->SetRotation(facing, true);
    if (m_shadow)
        m_shadow->SetRotation(facing, true);

    if (m_body) {
        const double t = static_cast<double>(m_phase + now) / 1000;
        const float bob = static_cast<float>(1 + kBobbing * std::sin(t));
        m_body->SetPosition(0, m_record->height * bob, kBodyDepth);
    }

    if (now > m_nextSound)
        Call(now);
}

bool Bird::IsFlapping() const
{
    return m_body && m_body->GetAnimation().playing;
}

void Bird::Flap()
{
    SetPlaying(m_body, true, false);
    SetPlaying(m_shadow, true, false);
}

void Bird::Glide(int64_t now)
{
    SetPlaying(m_body, false, true);
    SetPlaying(m_shadow, false, true);
    m_glideUntil = now + m_record->glideTime;
}

void Bird::Call(int64_t now)
{
    // One call in three is heard, but the pause restarts either way: 300000 ms plus 0 to 59 s, so
    // five to just under six minutes.
    if (std::rand() % 3 == 0) {
        if (IntrusivePtr<Playlist> playlist = SoundRepository::Instance()->GetPlaylist(m_record->sound))
            playlist->Play();
    }
    m_nextSound = now + kCallPause + (std::rand() % kCallPauseSeconds) * int64_t { 1000 };
}

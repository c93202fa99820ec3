/*
 * Builds a unit's body as one root node with the look, team marker, health bar, status icons and
 * effects below it, and moves that root over the map. SetCell is the centre: from the old cell,
 * the new cell and instantMove it decides whether the unit turns, walks, appears, jumps or fades
 * out, and calls SetPose, SetFaded and PlayAfterimage to show it. Selection, highlight and icons
 * are dropped and built again on a change. A periodic task animates the look until the destructor
 * removes it.
 */
#include "battle/view/VisualUnit.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/object/Singleton.h"
#include "core/task/TaskManager.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextRun.h"
#include "media/CreateBarNode.h"
#include "model/lobby/ClanData.h"
#include "sound/SoundRepository.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kDirectionOfJump = 7;
constexpr int32_t kDirectionNotGiven = -1;
const Vector3 kEffectsPosition(0, 0, -100);
const Vector3 kHealthBarPosition(0, -76, -10);
const Vector3 kStatusPosition(0, -93, -1000);
constexpr int32_t kAdditiveBlend = 1;
constexpr int64_t kHitFlashTime = 200;
constexpr int64_t kJumpGlowTime = 2000;
constexpr float kJumpGlowScale = 1.1f;
constexpr int64_t kJumpCloneGlide = 500;
constexpr int64_t kJumpCloneLifetime = 300;
constexpr uint32_t kJumpCloneColor = 0x55FFFFFF;
const Vector3 kJumpCloneOffsets[] = { { -70, 0, 0 }, { 70, 0, 0 }, { 0, -90, 0 } };
constexpr uint32_t kIconTextColor = 0xFFFFFFFF;
constexpr uint32_t kIconShadowColor = 0xFF000000;
constexpr float kBonusLabelBottom = -85.0f;
constexpr float kStatusLevel = 0.001f;
// Any value outside the alignment modes leaves that axis as it is.
constexpr int kKeepVertical = -1;

// The clan features whose armed state shows its small icon over the selected unit.
constexpr size_t kLabelledFeatures[] = { ClanFeatures::kConcentration, ClanFeatures::kRetaliation,
    ClanFeatures::kMarauder };

// A row of small icons in font 0, centred on the origin across.
IntrusivePtr<SceneNode> IconRow(const std::string& text)
{
    auto row = MakeCounted<SceneNode>();
    LayoutTextRun(nullptr, text, row.Get(), kIconTextColor, kIconShadowColor, Font::kNoShadow, true);
    return row;
}

IntrusivePtr<Keyframe> ColorKeyframe(int64_t time, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(color);
    return keyframe;
}

}

VisualUnit::VisualUnit(const UnitFaceSet& faceSet, const OutfitInfo& appearance, bool male)
    : m_appearance(appearance)
    , m_faces(MakeCounted<UnitFaceManager>(faceSet, male))
    , m_node(MakeCounted<SceneNode>())
    , m_faceNode(MakeCounted<SceneNode>())
    , m_male(male)
{
    m_faces->SetTargetNode(m_faceNode);
    m_node->Attach(m_faceNode);
    // Gives 0, 2, 4 or 6, so new units start in one of four even directions; a random 7 gives 6.
    m_faces->SetPose((std::rand() % 4) * 2, UnitFaceManager::kStanding);
    SetAppearance(m_appearance);

    m_effectsNode = MakeCounted<SceneNode>();
    m_effectsNode->SetPositionVec(kEffectsPosition, true);
    m_teamColorNode = NodeTemplateCache::Instance()->Spawn(kTeamColorPath, 0);
    m_healthBarNode = MakeCounted<SceneNode>();
    m_healthBarNode->SetPositionVec(kHealthBarPosition, true);
    m_statusNode = MakeCounted<SceneNode>();
    m_statusNode->SetPositionVec(kStatusPosition, true);
    m_node->Attach(m_effectsNode);
    if (m_teamColorNode)
        m_node->Attach(m_teamColorNode);
    m_node->Attach(m_healthBarNode);
    m_node->Attach(m_statusNode);

    m_node->SetLayer(kLayer, true);
    m_node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    MapView::Instance()->GetRoot()->Attach(m_node);

    // The cell equals the initial m_cell, so this takes the same-cell branch: the pose is set
    // again, but nothing moves or fades and moveStart stays 0. The zero alpha below is what hides
    // the unit until its first placement.
    SetCell(CellPoint(-1, -1), kDirectionNotGiven);
    m_node->SetAlpha(0);

    m_faceTask = MakeCounted<FaceUpdateTask>(m_faces);
    Application::Instance()->GetTaskManager()->AddTask(m_faceTask, kFaceUpdatePeriod);
}

VisualUnit::~VisualUnit()
{
    // At shutdown the application can be destroyed before the last unit, and then there is no task
    // manager to ask.
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_faceTask);
    KillNode(m_teamColorNode);
    PlaySound(kEliminatedSound);
    for (IntrusivePtr<SceneNode>* part :
        { &m_selectorNode, &m_highlightNode, &m_healthBarNode, &m_statusNode, &m_effectsNode, &m_faceNode })
        KillNode(*part);
    // The body lingers a second; the scene graph then drops it.
    m_node->SetLifetime(kLingerTime);
}

void VisualUnit::SetCell(const CellPoint& cell, int32_t direction)
{
    if (direction == kDirectionNotGiven)
        direction = kNoDirection;
    // The same cell again means a turn only. The animation and a step in progress go on, and
    // instantMove stays set for the next real change of cell.
    if (cell == m_cell) {
        FacePose pose = m_faces->GetPose();
        pose.direction = direction;
        SetPose(pose);
        return;
    }
    const int64_t now = m_node->Now();
    if (cell.x < 0) {
        // No new position is set, so the unit fades out where it stood; one already off the map
        // has nothing to fade.
        if (m_cell.x >= 0)
            SetFaded(true);
    } else {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        const Vector3 target(point.x, point.y, -point.y);
        if (m_cell.x >= 0 && !instantMove) {
            SetPose({ direction, UnitFaceManager::kWalking });
            // Drops what is left of the previous step, so a second move during the first heads
            // straight for the new cell. A step begun at 5000 arrives at 5290.
            m_node->ClearKeyframes();
            auto step = MakeCounted<Keyframe>(now + kStepTime);
            step->SetPosition(target);
            m_node->AddKeyframe(step);
        } else {
            m_node->SetPositionVec(target, true);
            SetFaded(false);
            SetPose({ instantMove ? kDirectionOfJump : direction, UnitFaceManager::kStanding });
            // Follows SetPose because the afterimage clones the look as it is at that moment;
            // earlier it would show the old pose.
            if (instantMove)
                PlayAfterimage(kAfterimageJump);
        }
    }
    moveStart = now;
    m_cell = cell;
    // The jump request holds for one change of cell; the next one walks again unless the flag is
    // set anew.
    instantMove = false;
    if (IsPlaced())
        lastValidCell = cell;
}

void VisualUnit::SetPose(const FacePose& pose)
{
    if (pose.animation == UnitFaceManager::kWalking)
        walkStart = Application::Instance()->GetGameTimer()->GetTime();
    m_faces->SetPose(pose.direction, pose.animation);
    // Applies the pose now instead of at the next run of the face task, up to 20 ms later.
    m_faces->Update(true);
}

void VisualUnit::SetAppearance(const OutfitInfo& appearance)
{
    m_faces->SetAppearance(appearance);
    m_faces->Update(true);
}

void VisualUnit::SetColor(uint32_t color)
{
    if (!m_teamColorNode)
        return;
    teamColor = color;
    m_teamColorNode->SetColor(color);
}

void VisualUnit::SetShadowColor(uint32_t color)
{
    m_faces->SetShadowColor(color);
}

void VisualUnit::SetHealthBar(float fraction)
{
    m_healthBarNode->DetachAll();
    m_healthBarNode->Attach(CreateBarNode(true, kHealthBarWidth, kHealthBarHeight, fraction));
    // The bar was attached after the layers were set, so the layer is applied again to reach it.
    m_healthBarNode->SetLayer(m_healthBarNode->GetLayer(), true);
}

void VisualUnit::UpdateStatusIcons(const GameUnit& unit, bool overloaded)
{
    m_statusNode->DetachAll();
    std::string text;
    if (overloaded)
        text += "#{overload_small}";
    if (unit.status.poison > 0)
        text += "#{poison_small}";
    // Blindness and shock are compared with a small threshold, so a remainder such as 0.0005
    // counts as gone. Poison shows from anything above zero.
    if (unit.status.blindness > kStatusLevel)
        text += "#{blind_small}";
    if (unit.status.shock > kStatusLevel)
        text += "#{shock_small}";
    if (text.empty())
        return;
    IntrusivePtr<SceneNode> row = IconRow(text);
    row->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, kKeepVertical, false);
    m_statusNode->Attach(row);
    m_statusNode->SetLayer(kLayer, true);
}

void VisualUnit::SetSelected(bool selected)
{
    // The old marker goes even when the unit stays selected, so selecting again rebuilds the label
    // for the clan feature armed now. Arming another feature later does not change the label by
    // itself.
    KillNode(m_selectorNode);
    if (!selected)
        return;
    m_selectorNode = NodeTemplateCache::Instance()->Spawn(kSelectorPath, 0);
    if (!m_selectorNode)
        return;
    m_selectorNode->SetLayer(kSelectorLayer, true);
    m_node->Attach(m_selectorNode);
    const int32_t armed = BattleController::Instance()->armedClanFeature;
    for (const size_t feature : kLabelledFeatures) {
        if (static_cast<int32_t>(feature) != armed)
            continue;
        IntrusivePtr<SceneNode> label = IconRow(ClanFeatures::FormatIcon(feature, false));
        label->AlignAt(Vector2(0, kBonusLabelBottom), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignBottom,
            false);
        label->SetLayer(kLayer, true);
        m_selectorNode->Attach(label);
    }
}

void VisualUnit::SetHighlight(int32_t kind)
{
    if (m_highlightNode) {
        m_highlightNode->Kill(true);
        if (HierarchyNode* parent = m_highlightNode->GetParent())
            parent->Detach(m_highlightNode, true);
        m_highlightNode = nullptr;
    }
    // With two paths, kinds 0 and 1 go on; -1 or 2 stops here with the old highlight already
    // removed.
    if (kind < 0 || kind >= static_cast<int32_t>(kHighlightPaths.size()))
        return;
    m_highlightNode = NodeTemplateCache::Instance()->Spawn(kHighlightPaths[static_cast<size_t>(kind)], 0);
    if (!m_highlightNode)
        return;
    m_highlightNode->SetLayer(kHighlightLayer, true);
    m_node->Attach(m_highlightNode);
}

IntrusivePtr<SceneNode> VisualUnit::CloneLook() const
{
    auto clone = DynamicPtrCast<SceneNode>(m_faceNode->CloneTree(true));
    if (!clone)
        return nullptr;
    // Clones share the unit's timer, which lets PlayAfterimage take the time once from the first
    // clone and use it for the key frames of the others.
    clone->SetTimer(m_node->GetTimer(), true, true);
    clone->SetBlendMode(kAdditiveBlend, true);
    return clone;
}

void VisualUnit::PlayAfterimage(int32_t kind)
{
    if (kind != kAfterimageHit && kind != kAfterimageJump)
        return;
    IntrusivePtr<SceneNode> glow = CloneLook();
    if (!glow)
        return;
    const int64_t now = glow->Now();
    const Vector3 place = m_faceNode->GetPosition();
    if (kind == kAfterimageHit) {
        glow->AddKeyframe(ColorKeyframe(now + kHitFlashTime, kFadedColor));
        glow->SetLifetime(kHitFlashTime);
        m_effectsNode->Attach(glow);
        return;
    }
    glow->SetUniformScale(kJumpGlowScale);
    IntrusivePtr<Keyframe> settle = ColorKeyframe(now + kJumpGlowTime, kFadedColor);
    settle->SetUniformScale(1.0f);
    glow->AddKeyframe(settle);
    glow->SetLifetime(kJumpGlowTime);
    m_effectsNode->Attach(glow);
    for (const Vector3& offset : kJumpCloneOffsets) {
        IntrusivePtr<SceneNode> clone = CloneLook();
        if (!clone)
            continue;
        clone->SetColor(kJumpCloneColor);
        clone->SetPositionVec(place + offset, true);
        IntrusivePtr<Keyframe> back = ColorKeyframe(now + kJumpCloneGlide, kShownColor);
        back->SetPosition(place);
        clone->AddKeyframe(back);
        // Shorter than the glide on purpose of the effect: at 300 of 500 ms the clone is removed,
        // three fifths of the way through, before it reaches the look's own place or full colour.
        clone->SetLifetime(kJumpCloneLifetime);
        m_effectsNode->Attach(clone);
    }
}

void VisualUnit::SetFaded(bool faded)
{
    // Only the colour channel is cleared, so a fade does not stop a walking step.
    m_node->ClearChannel(KeyframeNode::kChannelColor);
    // The fade starts from the colour the node has now, not from the last colour key frame.
    m_node->RefreshChannels();
    m_node->AddKeyframe(ColorKeyframe(m_node->Now() + kFadeTime, faded ? kFadedColor : kShownColor));
}

/*
 * Turns a face set and an outfit into a layered figure and redraws it under a target node as the
 * pose asks. BuildLayers collects one piece per layer from the face elements and hands them to a
 * new animation. FillSlot draws item pieces into that animation alone, so rebuilding the layers
 * drops them and SetAppearance has to draw them again. The pose, target and colour setters only
 * mark the look dirty; Update picks a frame, and Rebuild replaces the nodes and clears the mark.
 */
#include "model/world/UnitFaceManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/NodeTemplateCache.h"
#include "rules/PrototypeRepository.h"
#include "rules/UnitFaceRepository.h"
#include "rules/WeaponProto.h"
#include "sound/SoundRepository.h"

#include <utility>
#include <vector>

namespace {

constexpr float kLayerDepthStep = -0.01f;
constexpr float kFigureLift = -45.0f;
constexpr float kFigureDepth = -0.1f;
constexpr int32_t kPartSlots = static_cast<int32_t>(UnitFaceSet::kPlaces);
// Hair of these groups has no substitute under a hat.
constexpr int32_t kPlainHairGroups[] = { 100, 200 };
// Weapon 1's attachments are drawn second, fourth, third, first, fifth.
constexpr size_t kAttachmentOrder[] = { 1, 3, 2, 0, 4 };

IntrusivePtr<PackedNodeSet> PieceSet(const std::string& visual)
{
    return UnitFaceRepository::Instance()->GetNodes().GetSet(visual, 0);
}

// Colour 0 counts as plain too; SubstituteHair looks its replacement up by this colour.
bool IsPlainHair(const UnitFaceElement& hair)
{
    if (hair.color == 0)
        return true;
    for (int32_t group : kPlainHairGroups) {
        if (hair.group == group)
            return true;
    }
    return false;
}

}

bool IsFaceDirection(int32_t direction)
{
    if (direction >= 0 && direction < static_cast<int32_t>(kFaceDirectionFrames.size()))
        return true;
    LogLine(LogLevelWarning) << "Invalid unit face direction";
    return false;
}

UnitFaceManager::UnitFaceManager(const UnitFaceSet& faces, bool male)
    : m_male(male)
{
    m_faces.Assign(faces);
    SetElements();
    m_dirty = true;
}

void UnitFaceManager::SetPose(int32_t direction, int32_t animation)
{
    if (!IsFaceDirection(direction))
        return;
    FacePose pose { direction, animation };
    if (pose == m_pose)
        return;
    // A frame of -1 makes ChooseFrame start the walk or action from its beginning. A mere turn
    // keeps the frame and start time, so a walk goes on mid-cycle in the new direction.
    if (animation != m_pose.animation && animation != kStanding) {
        m_walkStart = 0;
        m_frame = -1;
    }
    m_pose = pose;
    m_dirty = true;
}

void UnitFaceManager::SetTargetNode(const IntrusivePtr<SceneNode>& node)
{
    m_target = node;
    m_dirty = true;
}

void UnitFaceManager::SetShadowColor(uint32_t argb)
{
    m_shadowColor = argb;
    m_dirty = true;
}

void UnitFaceManager::SetTint(uint32_t argb)
{
    m_tint = argb;
    m_dirty = true;
}

void UnitFaceManager::SetElements()
{
    BuildLayers(nullptr);
}

void UnitFaceManager::SetElements(const std::set<int32_t>& filter)
{
    LayerSet layers;
    for (int32_t layer : filter) {
        if (MultiLayerAnimation::IsLayerIndex(layer))
            layers.set(static_cast<size_t>(layer));
    }
    // An empty filter draws no layer, unlike a null one, which draws them all.
    BuildLayers(&layers);
}

// Slots are walked upward, so a later slot's piece replaces an earlier one on the same layer
// unless that one is locked. The filter limits only what the animation gets; m_layers keeps the
// full result.
void UnitFaceManager::BuildLayers(const LayerSet* filter)
{
    m_layers = {};
    m_hidden.reset();
    m_locked.reset();
    std::vector<std::pair<int32_t, int32_t>> swaps;
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    for (int32_t slot = 0; slot < kPartSlots; ++slot) {
        uint16_t id = m_faces.GetElement(slot);
        if (id == 0)
            continue;
        IntrusivePtr<UnitFaceElement> element = repository->FindElement(id);
        if (!element) {
            LogLine(LogLevelWarning) << "Invalid face element id: " << int32_t { id };
            continue;
        }
        for (const UnitFacePart& part : element->parts) {
            if (!MultiLayerAnimation::IsLayerIndex(part.type)) {
                LogLine(LogLevelWarning) << "Invalid face element layer: " << part.type;
                continue;
            }
            if (MultiLayerAnimation::IsLayerIndex(part.swaptype) && !m_locked[static_cast<size_t>(part.type)]
                && !m_locked[static_cast<size_t>(part.swaptype)])
                swaps.emplace_back(part.type, part.swaptype);
            PlacePart(slot, part);
        }
    }
    // Swaps wait until all slots are placed, because a later slot may still fill either layer. If
    // one of the two is empty, nothing moves.
    for (const auto& [a, b] : swaps) {
        auto& first = m_layers[static_cast<size_t>(a)];
        auto& second = m_layers[static_cast<size_t>(b)];
        if (first && second)
            std::swap(first, second);
    }
    std::vector<IntrusivePtr<PackedNodeSet>> drawn(kLayers);
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (m_layers[i] && !m_hidden[i] && (!filter || (*filter)[i]))
            drawn[i] = m_layers[i];
    }
    m_animation = MakeCounted<MultiLayerAnimation>(std::move(drawn), repository->GetLayerOrder(), kLayerDepthStep);
}

// An empty visual hides its layer, and the layer then stays undrawn even if another slot has a
// piece for it. Only hair emptied by a slot other than its own gets a substitute first.
void UnitFaceManager::PlacePart(int32_t slot, const UnitFacePart& part)
{
    const auto layer = static_cast<size_t>(part.type);
    if (!part.visual.empty()) {
        if (m_locked[layer])
            return;
        m_layers[layer] = PieceSet(part.visual);
        m_locked[layer] = part.locked;
        return;
    }
    if (slot == kHairSlot || part.type != kHairLayer) {
        m_hidden.set(layer);
        return;
    }
    // Another element, such as a hat, asks to replace the hair.
    IntrusivePtr<PackedNodeSet> substitute = SubstituteHair();
    if (!substitute) {
        m_hidden.set(layer);
        return;
    }
    m_layers[layer] = substitute;
}

// Takes the first part of the first element in the gender's group that has the worn hair's colour.
// Null makes PlacePart hide the hair layer.
IntrusivePtr<PackedNodeSet> UnitFaceManager::SubstituteHair() const
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    IntrusivePtr<UnitFaceElement> hair = repository->FindElement(m_faces.GetElement(kHairSlot));
    if (!hair || IsPlainHair(*hair))
        return nullptr;
    IntrusivePtr<UnitFaceElement> substitute
        = repository->FindFirstMatching(m_male ? kMaleHairGroup : kFemaleHairGroup, hair->color);
    if (!substitute || substitute->parts.empty() || substitute->parts.front().visual.empty())
        return nullptr;
    return PieceSet(substitute->parts.front().visual);
}

bool UnitFaceManager::FillSlot(uint16_t itemProtoId)
{
    if (itemProtoId == 0 || !m_animation)
        return false;
    IntrusivePtr<StuffProto> item = PrototypeRepository::Instance()->FindStuff(itemProtoId);
    if (!item)
        return false;
    uint16_t faceId = m_male ? item->faceidMale : item->faceidFemale;
    if (faceId == 0)
        return false;
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    const bool armor = item->GetKind() == StuffProto::kKindArmor;
    // An undershirt other than a default one keeps the armour from being drawn at all.
    if (armor) {
        IntrusivePtr<UnitFaceElement> undershirt = repository->FindElement(m_faces.GetElement(kUndershirtSlot));
        if (undershirt && !undershirt->isDefault)
            return false;
    }
    IntrusivePtr<UnitFaceElement> element = repository->FindElement(faceId);
    if (!element) {
        LogLine(LogLevelWarning) << "UnitFaceManager::FillSlot(): invalid face element id: " << int32_t { faceId };
        return false;
    }
    // Read before the loop, because the loop may itself fill or empty the head layer.
    const bool skipHead = armor && m_animation->GetLayer(kHeadLayer);
    bool changed = false;
    for (const UnitFacePart& part : element->parts) {
        if (!MultiLayerAnimation::IsLayerIndex(part.type))
            continue;
        if (skipHead && (part.type == kHairLayer || part.type == kHeadLayer))
            continue;
        const auto layer = static_cast<size_t>(part.type);
        if (part.visual.empty()) {
            m_hidden.set(layer);
            m_animation->SetLayer(part.type, nullptr);
            continue;
        }
        // Hidden marks outlast the call, so a layer emptied by the face or an earlier item stays
        // closed to later items.
        if (!m_hidden[layer]) {
            m_animation->SetLayer(part.type, PieceSet(part.visual));
            changed = true;
        }
    }
    return changed;
}

// The order matters: the layers are reset first, then weapon 1, its attachments and the armour
// follow, each replacing earlier pieces on a shared layer. The style stays 0 when the weapon
// itself changes no layer.
void UnitFaceManager::SetAppearance(const OutfitInfo& outfit)
{
    SetElements();
    m_dirty = true;
    m_style = 0;
    const OutfitInfo::Weapon& weapon = outfit.weapons[0];
    if (FillSlot(weapon.protoId)) {
        auto* proto = dynamic_cast<WeaponProto*>(PrototypeRepository::Instance()->FindStuff(weapon.protoId).Get());
        if (proto)
            m_style = proto->faceanimationclass;
    }
    for (size_t part : kAttachmentOrder)
        FillSlot(weapon.parts[part]);
    if (FillSlot(outfit.armorProtoId))
        m_dirty = true;
    m_outfit = outfit;
}

// In direction 3 the walk ends at frame 20, so styles 0 to 3 stand at 21, 22, 24 and 26. Any other
// style shows the last walking frame.
int32_t UnitFaceManager::StandingFrame(int32_t last) const
{
    static constexpr int32_t kStandingOffsets[] = { 1, 2, 4, 6 };
    if (m_style < 0 || m_style >= static_cast<int32_t>(std::size(kStandingOffsets)))
        return last;
    return last + kStandingOffsets[m_style];
}

// Direction 3 gives 23, 23, 25 and 27 for styles 0 to 3; direction 7's walk begins at 28, so a
// larger offset would run into it.
int32_t UnitFaceManager::ActionFrame(int32_t last) const
{
    static constexpr int32_t kActionOffsets[] = { 3, 3, 5, 7 };
    if (m_style < 0 || m_style >= static_cast<int32_t>(std::size(kActionOffsets)))
        return last;
    return last + kActionOffsets[m_style];
}

bool UnitFaceManager::ChooseFrame(int64_t now)
{
    const FaceDirectionFrames frames = kFaceDirectionFrames[static_cast<size_t>(m_pose.direction)];
    switch (m_pose.animation) {
    case kStanding:
        m_frame = StandingFrame(frames.last);
        return true;
    case kWalking: {
        if (m_frame < 0) {
            m_frame = frames.first;
            m_walkStart = now;
            return true;
        }
        // Direction 5 walks through frames 0 to 7: at 950 after the start the step is 9, and 9 % 8
        // gives frame 1.
        const int64_t step = (now - m_walkStart) / kWalkFrameTime;
        const auto frame = static_cast<int32_t>(frames.first + step % (frames.last - frames.first + 1));
        if (frame == m_frame)
            return false;
        m_frame = frame;
        if (frame % 4 == 1 && m_stepSound)
            SoundRepository::Instance()->PlayByName(kStepSound);
        return true;
    }
    case kAction:
        // The action shares m_walkStart: begun at 1000, it still holds at 1500 and ends on the
        // first call after that. SetPose then marks the look dirty, so the next Update draws the
        // standing frame.
        if (m_frame >= 0) {
            if (now > m_walkStart + kActionTime)
                SetPose(m_pose.direction, kStanding);
            return false;
        }
        m_walkStart = now;
        m_frame = ActionFrame(frames.last);
        return true;
    default:
        return m_dirty;
    }
}

// A standing figure is redrawn only when dirty, so a different withShadow alone changes nothing.
// Without a target the mark stays set until one is given.
void UnitFaceManager::Update(bool withShadow)
{
    if (!m_target || !m_animation || (m_pose.animation == kStanding && !m_dirty))
        return;
    if (!ChooseFrame(Application::Instance()->GetGameTimer()->GetTime()))
        return;
    Rebuild(withShadow);
}

void UnitFaceManager::Rebuild(bool withShadow)
{
    m_target->DetachAll();
    IntrusivePtr<SceneNode> figure = m_animation->BuildFrame(m_frame);
    figure->SetPosition(0.0f, kFigureLift, kFigureDepth);
    // Tinted before the shadow is attached, since the recursive colour would otherwise reach the
    // shadow too.
    if (m_tint != kNoTint)
        figure->SetColorRecursive(m_tint, true);
    if (withShadow) {
        if (IntrusivePtr<SceneNode> shadow = NodeTemplateCache::Instance()->Spawn(kShadowPath, 0)) {
            shadow->SetColor(m_shadowColor);
            figure->Attach(shadow);
        }
    }
    m_target->Attach(figure);
    figure->SetLayer(m_target->GetLayer(), true);
    m_dirty = false;
}

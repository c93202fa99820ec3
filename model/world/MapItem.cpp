/*
 * Keeps one map object's state, the obstacles of that state and the scene nodes that show it.
 * SetState is the centre: it checks the state with the prototype, refills the cell matrix and,
 * when visualsOn is set, replaces the nodes on the canvas. Setting visualsOn alone draws nothing
 * until the next SetState, and without a canvas no nodes are made. Hit points are stored at any
 * time and drawn once a destructible has a bar holder, whose presence also decides whether
 * destruction is played at the end. Hints are built on request from the type, state and hit
 * points.
 */
#include "model/world/MapItem.h"

#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "media/CreateBarNode.h"
#include "media/Keyframe.h"
#include "model/world/MapCanvas.h"
#include "sound/Sound.h"
#include "sound/SoundRepository.h"

#include <algorithm>

namespace {

// Has the same colour channels as the opaque value, so a fade between the two changes only the
// opacity.
constexpr uint32_t kTransparent = 0x00FFFFFF;
constexpr uint32_t kMapItemOpaque = 0xFFFFFFFF;
constexpr int32_t kFadeTime = 100;
constexpr float kGroundDepth = -1000.0f;
constexpr float kBarHolderX = 0.0f;
constexpr float kBarHolderY = -71.0f;
constexpr float kBarHolderZ = -10.0f;
constexpr float kMapItemBarWidth = 24.0f;
constexpr float kBarHeight = 2.0f;
constexpr int32_t kBarLayer = 5;
constexpr int32_t kMapItemEffectLayer = 6;
constexpr int32_t kFlashTime = 200;
constexpr int32_t kFlashBlendMode = 1;
constexpr uint32_t kHintColor = 0xFFFFFFFF;
constexpr int32_t kHintShadowType = 1;
constexpr uint32_t kHintShadowColor = 0xFF000000;
constexpr uint32_t kHitPointTextColor = 0xFF000000;
constexpr float kHitPointLineRise = 14.0f;
constexpr float kHitPointBarWidth = 122.0f;
constexpr float kHitPointBarDepth = 0.001f;

void MoveBy(SceneNode& node, const Vector3& offset)
{
    node.SetPositionVec(node.GetPosition() + offset, true);
}

// Invisible until the delay has passed, fading in over its last 100 ms.
void FadeIn(KeyframeNode& node, int32_t delay)
{
    int64_t now = node.Now();
    node.ClearKeyframes();
    node.SetColor(kTransparent);
    // With now 1000 and delay 300 the node is held transparent until 1200 and is opaque at 1300. A
    // delay of 100 or less needs no hold, and the fade takes all of it.
    if (delay > kFadeTime) {
        auto hidden = MakeCounted<Keyframe>(now + delay - kFadeTime);
        hidden->SetColor(kTransparent);
        node.AddKeyframe(hidden);
    }
    auto shown = MakeCounted<Keyframe>(now + delay);
    shown->SetColor(kMapItemOpaque);
    node.AddKeyframe(shown);
}

}

MapItem::MapItem(const CellPoint& cell, const IntrusivePtr<MapObjectProto>& prototype)
    : cell(cell)
    , m_prototype(prototype)
{
    SetState(0, 0);
}

MapItem::~MapItem()
{
    // A bar holder exists only while a destructible is drawn in a state above 0, so other items
    // vanish silently. The test must precede ClearVisuals, which resets the holder.
    if (m_barHolder && m_destructionEffect)
        PlayDestructionEffect();
    ClearVisuals();
}

void MapItem::PlayDestructionEffect() const
{
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kBrokenSound))
        sound->Play();
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(kBrokenEffect, 0);
    canvas->PlaceNode(cell, effect, 0, kMapItemEffectLayer);
}

bool MapItem::SetState(int8_t state, int32_t delay)
{
    if (!m_prototype || !m_prototype->IsValidState(state)) {
        LogLine(LogLevelWarning) << "Invalid MapItemState: " << int32_t(state);
        return false;
    }
    // An element may have fewer states than the item's type allows; it then uses the record of the
    // state being left. Going from 1 to 2, an element with two states keeps states[1].
    int8_t fallback = m_state >= 0 ? m_state : 0;
    m_state = state;
    if (visualsOn) {
        // Old nodes go first: BuildPicture makes a bar holder only when there is none, and its
        // count of built pictures starts again at 0.
        ClearVisuals();
        BuildDecorations();
    }
    // A state change refills the item's own matrix; one someone else holds is left as it was.
    if (m_cellMatrix && m_cellMatrix->GetRefCount() == 1)
        m_cellMatrix->Fill(0);
    else
        m_cellMatrix = MakeCounted<Matrix<int32_t>>(GetWidth(), GetHeight());
    int32_t built = 0;
    for (const IntrusivePtr<MapElementProto>& element : m_prototype->elements) {
        const MapElementState& record = element->states[element->HasState(state) ? state : fallback];
        // Only an element beyond the 16-bit footprint lies outside.
        if (m_cellMatrix->IsInside(element->x, element->y)) {
            int32_t& value = m_cellMatrix->At(element->x, element->y);
            // Elements may share a cell. The higher obstacle wins, but -1 replaces whatever is
            // there, so order matters: 2 then 1 leaves 2, 2 then -1 leaves -1, and -1 then 1
            // leaves 1.
            if (value < record.obstacle || record.obstacle == -1)
                value = record.obstacle;
        }
        if (visualsOn)
            BuildPicture(*element, record, delay, built);
    }
    return true;
}

void MapItem::BuildDecorations()
{
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    Vector3 point = canvas->CellToScreen(cell, false);
    m_coverNode = m_prototype->CreateCoverNode();
    if (m_coverNode) {
        // Added to the position the prototype's node came with, so its own offset is kept. The
        // cover's depth follows its screen row as the pictures' does, while the ground node gets
        // one fixed depth for every row.
        MoveBy(*m_coverNode, Vector3(point.x, point.y, -point.y));
        canvas->GetRoot()->Attach(m_coverNode);
    }
    m_groundNode = m_prototype->CreateGroundNode();
    if (m_groundNode) {
        MoveBy(*m_groundNode, Vector3(point.x, point.y, kGroundDepth));
        canvas->GetRoot()->Attach(m_groundNode);
    }
}

void MapItem::BuildPicture(MapElementProto& element, const MapElementState& record, int32_t delay, int32_t& built)
{
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    IntrusivePtr<SceneNode> node = record.CreateNode();
    if (!node)
        return;
    // Written once into the shared prototype. Only elements that yield a node are counted, so the
    // number equals the picture's index in m_pictures for this build.
    if (element.visualIndex == -1)
        element.visualIndex = static_cast<int16_t>(built);
    ++built;
    m_pictures.push_back(MakeCounted<ItemData>(node));
    Vector3 point = canvas->CellToScreen(cell + CellPoint(element.x, element.y), false);
    node->SetPosition(point.x, point.y, element.zofs - point.y);
    if (delay != 0)
        FadeIn(*node, delay);
    // Only the first picture of a standing destructible carries the bar. SetHitPoints is called
    // again here because an earlier call, made without a holder, could only store the value.
    if (!m_barHolder && m_prototype->type == MapObjectProto::kTypeDestructible && m_state > 0) {
        m_barHolder = MakeCounted<SceneNode>();
        m_barHolder->SetPosition(kBarHolderX, kBarHolderY, kBarHolderZ);
        node->Attach(m_barHolder);
        SetHitPoints(m_hp);
    }
    canvas->GetRoot()->Attach(node);
}

void MapItem::SetHitPoints(int16_t hitPoints)
{
    m_hp = hitPoints;
    // The value is already stored, so a later holder can show it. A maximum of 0 has to stop here,
    // before the division.
    if (!m_barHolder || !m_prototype || m_prototype->hp == 0)
        return;
    m_barHolder->DetachAll();
    float fraction = static_cast<float>(m_hp) / static_cast<float>(m_prototype->hp);
    m_barHolder->Attach(CreateBarNode(true, kMapItemBarWidth, kBarHeight, fraction));
    m_barHolder->SetLayer(kBarLayer, true);
}

bool MapItem::IsBag() const
{
    return m_prototype && m_prototype->name == kBagName;
}

int32_t MapItem::GetChestKind() const
{
    if (!m_prototype)
        return 0;
    if (m_prototype->name == kChestName)
        return 1;
    return m_prototype->name == kSecondChestName ? 2 : 0;
}

std::string MapItem::BuildHintText() const
{
    if (!m_prototype)
        return "";
    int32_t type = m_prototype->type;
    // For these two types state 0 means the object is gone, so it gets no hint.
    bool removable = type == MapObjectProto::kTypeContainer || type == MapObjectProto::kTypeDestructible;
    if (removable && m_state == 0)
        return "";
    // Bags and chests are containers told apart by name, so their branches must stand before the
    // general container one. Types without a branch have no hint, whatever their title.
    std::string line;
    if (type == MapObjectProto::kTypeDoor)
        line = Text(m_state == 1 ? "hint.door_opened" : "hint.door_closed");
    else if (type == MapObjectProto::kTypeContainer && IsBag())
        line = Text("hint.temp_container");
    else if (type == MapObjectProto::kTypeContainer && GetChestKind() != 0)
        line = Text(m_state == 2 ? "hint.chest_opened" : "hint.chest_closed");
    else if (type == MapObjectProto::kTypeContainer)
        line = Text(m_state == 2 ? "hint.container_opened" : "hint.container_closed");
    else if (type == MapObjectProto::kTypeDestructible)
        line = Text("hint.destructable") + "\n#[*0]#{hpbar}";
    else
        return "";
    std::string text;
    if (!m_prototype->title.empty())
        text += LanguageResources::Instance()->GetText(m_prototype->title) + "\n";
    if (!enabled)
        text += Text("hint.action_fail") + "\n";
    return text + line;
}

IntrusivePtr<SceneNode> MapItem::BuildHint(const std::string& extra) const
{
    std::string text = BuildHintText();
    // Extra text alone never makes a hint. Text that is not empty also means there is a prototype,
    // which the lines below rely on.
    if (text.empty())
        return nullptr;
    text += extra;
    auto hint = MakeCounted<SceneNode>();
    BuildTextBlock(text, hint, 0, kHintColor, kHintShadowType, kHintShadowColor);
    if (m_prototype->type == MapObjectProto::kTypeDestructible)
        AddHitPointLine(*hint);
    return hint;
}

std::string MapItem::BuildHitPointText() const
{
    int32_t maximum = m_prototype ? m_prototype->hp : 0;
    // With a maximum of 50, stored points of 70 give 50 and the initial -1 gives 0. The inner max
    // keeps the upper bound from falling below 0, which std::clamp does not allow.
    int32_t current = std::clamp<int32_t>(m_hp, 0, std::max(maximum, 0));
    return FormatText(Text("hint.unithinthp"), { current, maximum });
}

// The hit points as a number over a bar, on the hint's bottom line.
void MapItem::AddHitPointLine(SceneNode& hint) const
{
    int32_t maximum = m_prototype->hp;
    int32_t current = std::clamp<int32_t>(m_hp, 0, std::max(maximum, 0));
    Vector2 min;
    Vector2 max;
    // Measured before the number and bar are attached, so that they do not shift the line they are
    // placed on.
    hint.GetBounds(min, max, true, false);
    Vector2 point((min.x + max.x) / 2, max.y - kHitPointLineRise);

    Vector2 size;
    IntrusivePtr<SceneNode> text = CreateTextNode(BuildHitPointText(), size);
    if (text) {
        text->SetColorRecursive(kHitPointTextColor, true);
        text->AlignAt(point, SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
        Vector3 position = text->GetPosition();
        text->SetPosition(position.x, position.y, -1);
        hint.Attach(text);
    }
    IntrusivePtr<SceneNode> bar = NodeTemplateCache::Instance()->Spawn(kHitPointBar, 0);
    if (!bar)
        return;
    SpriteGeometry geometry = bar->GetGeometry();
    // At 25 of 50 points the bar is 61 wide. Its position below is worked out from the full width,
    // so it stays the same as the points drop.
    geometry.width = maximum > 0 ? kHitPointBarWidth * static_cast<float>(current) / static_cast<float>(maximum) : 0;
    bar->SetGeometry(geometry);
    bar->SetPosition(point.x - kHitPointBarWidth / 2, point.y, kHitPointBarDepth);
    hint.Attach(bar);
}

void MapItem::PlayHitFlash()
{
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    for (const IntrusivePtr<ItemData>& picture : m_pictures) {
        auto flash = DynamicPtrCast<SceneNode>(picture->node->CloneTree(true));
        if (!flash)
            continue;
        flash->SetPositionVec(picture->node->GetPosition() + Vector3(0, 0, -1), true);
        flash->SetBlendMode(kFlashBlendMode, true);
        auto fade = MakeCounted<Keyframe>(flash->Now() + kFlashTime);
        fade->SetColor(kTransparent);
        flash->AddKeyframe(fade);
        // The item keeps no reference to the flash and ClearVisuals does not reach it, so it gets
        // a lifetime equal to its fade.
        flash->SetLifetime(kFlashTime);
        canvas->GetRoot()->Attach(flash);
    }
}

void MapItem::ClearVisuals()
{
    // State, hit points, cell matrix and visualsOn are left alone, so the next SetState can draw
    // the item again.
    for (IntrusivePtr<SceneNode>* node : { &m_coverNode, &m_groundNode, &m_barHolder }) {
        if (*node)
            (*node)->Kill(true);
        *node = nullptr;
    }
    for (const IntrusivePtr<ItemData>& picture : m_pictures)
        picture->node->Kill(true);
    m_pictures.clear();
}

#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "media/SceneNode.h"
#include "model/world/MapObjectProto.h"

#include <cstdint>
#include <string>
#include <vector>

// One object standing on the battle map: a prototype at a cell in one of its states, with the obstacles of
// that state and the nodes that draw it.
class MapItem : public Object {
public:
    // A picture built for the current state, with its see-through state now and at the previous refresh.
    class ItemData : public Object {
    public:
        explicit ItemData(const IntrusivePtr<SceneNode>& node)
            : node(node)
        {
        }

        int32_t seeThrough { 0 };
        int32_t previousSeeThrough { 0 };
        IntrusivePtr<SceneNode> node;
    };

    static constexpr const char* kBagName = "bag";
    static constexpr const char* kChestName = "container-chest";
    static constexpr const char* kSecondChestName = "container-chest2";
    static constexpr const char* kBrokenSound = "/sound/armorbroken.ogg";
    static constexpr const char* kBrokenEffect = "/-object/effect/manikin-die.xml";
    static constexpr const char* kHitPointBar = "/-object/status/hpbar-indicator.xml";

    MapItem(const CellPoint& cell, const IntrusivePtr<MapObjectProto>& prototype);
    ~MapItem() override;

    // False, with a log line, for a state the prototype does not have.
    bool SetState(int8_t state, int32_t delay);
    int8_t GetState() const { return m_state; }
    void SetHitPoints(int16_t hitPoints);
    bool IsBag() const;
    // 1 and 2 for the two chests, 0 otherwise.
    int32_t GetChestKind() const;
    // Empty when the item has no hint.
    std::string BuildHintText() const;
    // The extra text ends the hint's text.
    IntrusivePtr<SceneNode> BuildHint(const std::string& extra = "") const;
    // The current hit points, clamped to 0 .. maximum, over the maximum.
    std::string BuildHitPointText() const;
    void PlayHitFlash();
    void ClearVisuals();
    // The item leaves with its map, not by the battle: its last release plays no destruction effect.
    void SkipDestructionEffect() { m_destructionEffect = false; }

    int16_t GetWidth() const { return m_prototype ? m_prototype->width : 0; }
    int16_t GetHeight() const { return m_prototype ? m_prototype->height : 0; }
    // Whether the footprint covers the local offset.
    bool Covers(int32_t dx, int32_t dy) const { return dx >= 0 && dx < GetWidth() && dy >= 0 && dy < GetHeight(); }
    const IntrusivePtr<MapObjectProto>& GetPrototype() const { return m_prototype; }
    const IntrusivePtr<Matrix<int32_t>>& GetCellMatrix() const { return m_cellMatrix; }
    const std::vector<IntrusivePtr<ItemData>>& GetPictures() const { return m_pictures; }
    const IntrusivePtr<SceneNode>& GetCoverNode() const { return m_coverNode; }
    const IntrusivePtr<SceneNode>& GetGroundNode() const { return m_groundNode; }
    const IntrusivePtr<SceneNode>& GetBarHolder() const { return m_barHolder; }
    int16_t GetHitPoints() const { return m_hp; }

    CellPoint cell;
    int64_t id { 0 };
    bool visualsOn { false };
    bool enabled { true };
    // When the last refresh found something behind the item; 0 for none.
    int64_t seeThroughTime { 0 };

private:
    void BuildDecorations();
    void BuildPicture(MapElementProto& element, const MapElementState& record, int32_t delay, int32_t& built);
    void AddHitPointLine(SceneNode& hint) const;
    void PlayDestructionEffect() const;

    IntrusivePtr<MapObjectProto> m_prototype;
    IntrusivePtr<Matrix<int32_t>> m_cellMatrix;
    int16_t m_hp { -1 };
    IntrusivePtr<SceneNode> m_coverNode;
    IntrusivePtr<SceneNode> m_groundNode;
    IntrusivePtr<SceneNode> m_barHolder;
    std::vector<IntrusivePtr<ItemData>> m_pictures;
    int8_t m_state { -1 };
    bool m_destructionEffect { true };
};

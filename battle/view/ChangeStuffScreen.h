#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StatBonus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Set when the next fill for a map container shows the container help.
inline bool ContainerHelpPending = false;

// The battle screen that exchanges items between the acting unit (left side, 0) and a map container or a team-mate
// (right side, 1). Moves change the client's containers only; both go to the server when the screen goes away.
class ChangeStuffScreen : public GUIScreen {
public:
    static constexpr int32_t kNoSlot = -1;
    static constexpr int32_t kSides = 2;
    static constexpr const char* kLayoutPath = "/-gui/changestuffscreen.xml";
    static constexpr const char* kGetSound = "/sound/stuffget.ogg";
    static constexpr const char* kPutSound = "/sound/stuffput.ogg";
    static constexpr int32_t kGridColumns = 2;
    static constexpr int32_t kGridRows = 6;
    static constexpr float kCellWidth = 130;
    static constexpr float kCellHeight = 65;
    static constexpr int32_t kDragLayer = 15;
    static constexpr int32_t kCloseLockMs = 500;
    static constexpr uint32_t kCaptionColor = 0xFFFFFFFF;
    static constexpr uint32_t kFullCountColor = 0xFFFF7711;
    static constexpr uint8_t kGridIconFlags = 5;
    // Slot frame pictures by equipped slot: armour, first weapon, second weapon.
    static constexpr std::array<const char*, Unit::kEquipSlots> kSlotFrames = { "/-object/slotstuff-armor.xml",
        "/-object/slotstuff-weapon1.xml", "/-object/slotstuff-weapon2.xml" };

    // A help callout for the text, its pointer on the given side; the top layers install it.
    static inline std::function<IntrusivePtr<SceneNode>(const std::string& text, int32_t side)> onHintCalloutRequested;

    // The flag is false during a battle.
    explicit ChangeStuffScreen(bool tutorial = false);
    ~ChangeStuffScreen() override;

    void ProcessInput() override;

    // The acting unit's team slot, the team-mate's slot (-1 for a map container) and the container to exchange with.
    void Fill(int32_t actingSlot, int32_t otherSlot, const IntrusivePtr<GameContainer>& container);
    void RefreshSide(int32_t side);
    void TakeOrDrop(int32_t side, int32_t position);
    void QuickMove(int32_t side, int32_t position);
    void CancelDrag();
    void MoveAll(int32_t side);
    // The icon follows the cursor; none removes it and forgets the dragged item.
    void SetDragItem(const IntrusivePtr<Stuff>& item);
    // The equipped slot 0..2 of the side's unit that holds the item; -1 for none.
    int32_t FindEquippedSlot(int64_t itemId, int32_t side) const;

    void OnGridPress(int32_t side, int32_t position);
    void OnGridRelease(int32_t side, int32_t position);
    void OnGridRightClick(int32_t side, int32_t position);
    void OnMoveAllClick(const IntrusivePtr<GUIComponent>& button);
    void OnSortClick(const IntrusivePtr<GUIComponent>& button);
    void OnPackAmmoClick(const IntrusivePtr<GUIComponent>& button);
    void OnNextUnitClick() { }
    void OnPortraitClick() { }
    void OnPortraitMouseIn() { }

    bool IsTutorial() const { return m_tutorial; }
    int32_t GetActingSlot() const { return m_actingSlot; }
    int32_t GetOtherSlot() const { return m_otherSlot; }
    const IntrusivePtr<GameContainer>& GetContainer() const { return m_containers[1]; }
    const IntrusivePtr<GameContainer>& GetSideContainer(int32_t side) const { return m_containers[Index(side)]; }
    const IntrusivePtr<GUIGrid>& GetGrid(int32_t side) const { return m_grids[Index(side)]; }
    int32_t GetMaxWeight(int32_t side) const { return m_maxWeights[Index(side)]; }
    const IntrusivePtr<Stuff>& GetDragItem() const { return m_dragItem; }
    const IntrusivePtr<SceneNode>& GetDragIcon() const { return m_dragIcon; }
    const IntrusivePtr<SceneNode>& GetRightNode() const { return m_rightNode; }
    const IntrusivePtr<UnitFaceManager>& GetFace(int32_t side) const { return m_faces[Index(side)]; }
    const IntrusivePtr<SceneNode>& GetFaceNode(int32_t side) const { return m_faceNodes[Index(side)]; }

private:
    static size_t Index(int32_t side) { return side == 0 ? 0 : 1; }
    void BuildGrid(int32_t side, const char* frameName);
    void BindPortrait(const IntrusivePtr<GUIComponent>& portrait);
    void ShowTeamPortraits();
    void TakeSideStats();
    void ShowRightSide(const IntrusivePtr<GameContainer>& container);
    void RefreshBoth();
    void RefreshLabels(int32_t side);
    void RefreshFace(int32_t side);
    void RefreshHelp();
    // A drag in progress is given up, its item back in place.
    void EndDrag();
    void AttachFace(const IntrusivePtr<UnitFaceManager>& face, IntrusivePtr<SceneNode>& node,
        const IntrusivePtr<Unit>& unit, const IntrusivePtr<GameContainer>& container,
        const IntrusivePtr<GUIComponent>& portrait);
    IntrusivePtr<SceneNode> MakeCallout(const char* key, int32_t pointerSide) const;
    // A component's own layer, or the screen's when it has none.
    int32_t LayerOf(const GUIComponent& component) const;

    bool m_tutorial { false };
    std::array<IntrusivePtr<Unit>, kSides> m_units;
    std::array<IntrusivePtr<GameContainer>, kSides> m_containers;
    std::array<int32_t, kSides> m_maxWeights {};
    std::array<IntrusivePtr<GUIGrid>, kSides> m_grids;
    std::array<StatBonus, kSides> m_sideStats {};
    int16_t m_level { 0 };
    int32_t m_actingSlot { kNoSlot };
    int32_t m_otherSlot { kNoSlot };
    IntrusivePtr<SceneNode> m_helpCallout;
    bool m_openHelpShown { false };
    // The cursor relative to the window's centre.
    int32_t m_mouseX { 0 };
    int32_t m_mouseY { 0 };
    bool m_rightWasDown { false };
    IntrusivePtr<Stuff> m_dragItem;
    int32_t m_dragIndex { kNoSlot };
    int32_t m_dragSide { kNoSlot };
    IntrusivePtr<SceneNode> m_dragIcon;
    std::array<Unit::EquipSlots, kSides> m_equipped {};
    std::array<IntrusivePtr<GUIComponent>, kSides> m_portraits;
    IntrusivePtr<GUIComponent> m_unitSelector;
    std::array<IntrusivePtr<UnitFaceManager>, kSides> m_faces;
    std::array<IntrusivePtr<SceneNode>, kSides> m_faceNodes;
    std::array<IntrusivePtr<SceneNode>, Unit::kEquipSlots> m_teamFaces;
    IntrusivePtr<SceneNode> m_rightNode;
    std::array<IntrusivePtr<GUIComponent>, kSides> m_moveButtons;
    std::array<IntrusivePtr<GUIComponent>, kSides> m_overweightMarks;
    std::array<IntrusivePtr<GUIComponent>, kSides> m_weightLabels;
    std::array<IntrusivePtr<GUIComponent>, kSides> m_countLabels;
    std::array<IntrusivePtr<GUIComponent>, kSides> m_packButtons;
    std::array<bool, kSides> m_overweight {};
    // The cell of the last left press, side and position; side -1 for none.
    int32_t m_pressSide { kNoSlot };
    int32_t m_pressPosition { kNoSlot };
    Vector3 m_firstPortraitAt;
    bool m_firstPortraitKnown { false };
};

#pragma once

#include "core/task/Task.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"
#include "model/world/GameUnit.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "model/world/UnitFigure.h"

#include <array>
#include <cstdint>

// The body of a battle unit on the map: its composed look, the team colour marker, the health bar, the status
// icons, the selection marker, a cell highlight and its afterimages. It walks, jumps, turns and fades.
class VisualUnit : public UnitFigure {
public:
    // Keeps the look's animation going.
    class FaceUpdateTask : public Task {
    public:
        explicit FaceUpdateTask(const IntrusivePtr<UnitFaceManager>& faces)
            : Task("FaceUpdateTask")
            , m_faces(faces)
        {
        }

        void Execute() override { m_faces->Update(true); }

    private:
        IntrusivePtr<UnitFaceManager> m_faces;
    };

    static constexpr int32_t kLayer = 4;
    static constexpr int32_t kSelectorLayer = 2;
    static constexpr int32_t kHighlightLayer = 3;
    static constexpr int32_t kNoHighlight = -1;
    static constexpr int64_t kFaceUpdatePeriod = 20;
    static constexpr int64_t kStepTime = 290;
    static constexpr int64_t kFadeTime = 200;
    static constexpr int64_t kLingerTime = 1000;
    static constexpr float kHealthBarWidth = 24.0f;
    static constexpr float kHealthBarHeight = 2.0f;
    static constexpr uint32_t kShownColor = 0xFFFFFFFF;
    static constexpr uint32_t kFadedColor = 0x00FFFFFF;
    static constexpr const char* kTeamColorPath = "/-object/status/teamcolor.xml";
    static constexpr const char* kSelectorPath = "/-object/status/selector.xml";
    static constexpr std::array<const char*, 2> kHighlightPaths { "/-object/status/highlight_unit.xml",
        "/-object/damagedcell.xml" };
    static constexpr const char* kEliminatedSound = "/sound/unit_eliminated.ogg";

    VisualUnit(const UnitFaceSet& faceSet, const OutfitInfo& appearance, bool male);
    ~VisualUnit() override;

    void SetCell(const CellPoint& cell, int32_t direction) override;
    void SetPose(const FacePose& pose);
    void SetAppearance(const OutfitInfo& appearance);
    void SetColor(uint32_t color) override;
    void SetShadowColor(uint32_t color) override;
    uint32_t GetShadowColor() const override { return m_faces->GetShadowColor(); }
    void SetHealthBar(float fraction) override;
    void UpdateStatusIcons(const GameUnit& unit, bool overloaded);
    void SetSelected(bool selected);
    // Kind 0 the unit's own highlight, 1 a damaged cell; -1 only removes.
    void SetHighlight(int32_t kind);
    void PlayAfterimage(int32_t kind) override;
    void SetFaded(bool faded);
    bool IsPlaced() const { return m_cell.x >= 0 && m_cell.y >= 0; }

    const CellPoint& GetCell() const { return m_cell; }
    const OutfitInfo& GetAppearance() const { return m_appearance; }
    bool IsMale() const { return m_male; }
    UnitFaceManager& GetFaces() const { return *m_faces; }
    const IntrusivePtr<SceneNode>& GetNode() const override { return m_node; }
    const IntrusivePtr<SceneNode>& GetFaceNode() const { return m_faceNode; }
    const IntrusivePtr<SceneNode>& GetTeamColorNode() const { return m_teamColorNode; }
    const IntrusivePtr<SceneNode>& GetSelectorNode() const { return m_selectorNode; }
    const IntrusivePtr<SceneNode>& GetHighlightNode() const { return m_highlightNode; }
    const IntrusivePtr<SceneNode>& GetHealthBarNode() const { return m_healthBarNode; }
    const IntrusivePtr<SceneNode>& GetStatusNode() const { return m_statusNode; }
    const IntrusivePtr<SceneNode>& GetEffectsNode() const { return m_effectsNode; }
    const IntrusivePtr<FaceUpdateTask>& GetFaceTask() const { return m_faceTask; }

    // A callout the battle controller hangs on the unit; only kept here.
    IntrusivePtr<SceneNode> hint;
    // Game-timer time of the last walking pose.
    int64_t walkStart { 0 };
    // Node-timer time of the last SetCell.
    int64_t moveStart { 0 };
    CellPoint lastValidCell { -1, -1 };

private:
    // A ghost of the look, added over it.
    IntrusivePtr<SceneNode> CloneLook() const;

    OutfitInfo m_appearance;
    IntrusivePtr<UnitFaceManager> m_faces;
    IntrusivePtr<SceneNode> m_node;
    IntrusivePtr<FaceUpdateTask> m_faceTask;
    IntrusivePtr<SceneNode> m_faceNode;
    bool m_male { true };
    CellPoint m_cell { -1, -1 };
    IntrusivePtr<SceneNode> m_teamColorNode;
    IntrusivePtr<SceneNode> m_selectorNode;
    IntrusivePtr<SceneNode> m_highlightNode;
    IntrusivePtr<SceneNode> m_healthBarNode;
    IntrusivePtr<SceneNode> m_statusNode;
    IntrusivePtr<SceneNode> m_effectsNode;
};

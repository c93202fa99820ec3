#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "rules/PercProto.h"
#include "rules/StatManager.h"

#include <cstdint>
#include <functional>

// A row of the picker: the perk and whether the owner can take it now.
struct PerkRow {
    IntrusivePtr<PercProto> perk;
    bool takeable { false };
};

// A copy of the perk's icon; null without one.
IntrusivePtr<SceneNode> CreatePerkIconNode(const PercProto& perk);

// Category first, then the takeable rows, then the id.
bool ComparePerkRows(const PerkRow& left, const PerkRow& right);

// Where the player picks the next perk of a unit or a clan: the perks the manager could take next, grouped by
// category, those it can take now in colour. OK hands the chosen perk to the callback; the manager stays as it is.
class PercAddScreen : public GUIScreen {
public:
    using Callback = std::function<void(int16_t id)>;

    static constexpr const char* kLayoutPath = "/-gui/percaddscreen.xml";
    static constexpr int32_t kListRows = 7;
    static constexpr float kRowWidth = 290;
    static constexpr float kRowHeight = 64;
    static inline const Vector3 kListPosition { -5, 238, -2 };
    static constexpr uint32_t kTakeableColour = 0xFFFF8822;
    static constexpr uint32_t kOtherColour = 0xFFAAAAAA;
    static constexpr const char* kSeparatorTexture = "/texture/gui/screen/dot.png";

    // The first visible row of the last picker, for the next one.
    static inline int32_t scrollMemory { 0 };

    PercAddScreen(const IntrusivePtr<StatManager>& manager, uint16_t level, int16_t freePoints);
    ~PercAddScreen() override;

    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    void OnSelectionChanged();
    void ShowPerkInfo(int16_t id);
    // The button's tag 0 moves the selection up, any other down; the selection stays in view.
    void OnScrollButtonClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);
    // True when the selected perk went to the callback.
    bool ChooseSelected();
    void OnOkClick(const IntrusivePtr<GUIComponent>& button, int32_t x, int32_t y);

    const IntrusivePtr<GUIGrid>& GetList() const { return m_list; }
    int32_t GetFirstRow() const;
    int16_t GetSelectedPerk() const;
    bool CanTake(int16_t id) const;

private:
    void ShowTitle();
    void BuildList();
    IntrusivePtr<SceneNode> MakeRowNode(const PerkRow& row, bool separated) const;
    void ScrollToRow(int32_t row);

    IntrusivePtr<StatManager> m_manager;
    uint16_t m_level { 0 };
    IntrusivePtr<GUIComponent> m_infoPanel;
    IntrusivePtr<GUIComponent> m_okButton;
    IntrusivePtr<GUIComponent> m_closeButton;
    IntrusivePtr<GUIComponent> m_listParent;
    IntrusivePtr<GUIGrid> m_list;
    int16_t m_freePoints { 0 };
    Callback m_callback;
};

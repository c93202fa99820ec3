/*
 * Shows the own player's fresh awards as icons and throws sparkles over them until OK is clicked.
 * The constructor loads the layout and fills the slots; if loading fails, it leaves the handler
 * unbound and the slots unset. Each input pass then checks the clock and may start a burst, which
 * finds its targets by the captions that the fill has set.
 */
#include "screens/lobby/AwardScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"
#include "media/SceneGraph.h"
#include "screens/lobby/common/AwardTexts.h"

#include <cstdlib>
#include <string>

namespace {

// A sparkle lands within this distance of the award's centre, in front of it.
constexpr float kSparkleSpread = 20.0f;
constexpr int32_t kSparkleSteps = 1000;
constexpr float kSparkleDepth = -200.0f;
// One shown award in this many sparkles at a burst.
constexpr int32_t kSparkleOdds = 3;

// Maps a draw linearly and downwards: 0 gives 20, 500 gives 0 and 999 gives -19.96, so -20 itself
// is never reached.
float SparkleOffset(int32_t draw)
{
    return kSparkleSpread - 2.0f * kSparkleSpread * static_cast<float>(draw) / static_cast<float>(kSparkleSteps);
}

}

AwardScreen::AwardScreen()
{
    name = ScreenNames[kAwardScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kAwardScreen];
    SetHandler("okbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnOk(); });
    FillSlots();
}

void AwardScreen::FillSlots()
{
    IntrusivePtr<Player> player = GameClient::Instance()->ownPlayer;
    // Counts slots apart from award kinds, so icons close up: if only kinds 1 and 4 have icons,
    // they take slots 0 and 1, while their hints still use 1 and 4.
    size_t output = 0;
    for (size_t i = 0; i < kAwardKindCount; ++i) {
        m_slots[i] = GetComponent("award" + std::to_string(i));
        if (m_slots[i])
            m_slots[i]->SetVisible(false);
    }
    if (!player)
        return;
    for (size_t i = 0; i < kAwardKindCount; ++i) {
        const uint8_t level = player->awards.fresh[i];
        const auto index = static_cast<int32_t>(i);
        // A level past the table's has no icon and takes no slot.
        const std::string icon = AwardIconMarkup(index, level, false);
        if (icon.empty())
            continue;
        if (const IntrusivePtr<GUIComponent>& slot = m_slots[output]) {
            slot->SetCaption(icon);
            slot->SetHint(AwardTooltipText(index, level, false, false) + AwardProgressText(player, index));
            slot->SetVisible(true);
        }
        // Advances even when the layout lacks this slot, so that award is not shown and the next
        // one tries the following slot.
        ++output;
    }
}

void AwardScreen::OnOk()
{
    SceneGraph::Instance()->KillLayers(GetLayer(), kTopEffectLayer);
    Close(nullptr);
}

void AwardScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    const int64_t now = CoreNow();
    if (now < LastStarTime + kStarPeriodMs)
        return;
    LastStarTime = now;
    BurstStars(now);
}

void AwardScreen::BurstStars(int64_t now)
{
    // One node serves the whole burst: it is moved to each chosen slot and triggered there.
    IntrusivePtr<SceneNode> star = NodeTemplateCache::Instance()->Spawn(kStarPath, now);
    if (!star)
        return;
    star->SetLayer(GetLayer(), true);
    for (const IntrusivePtr<GUIComponent>& slot : m_slots) {
        if (!slot || slot->GetCaption().empty() || std::rand() % kSparkleOdds != 0)
            continue;
        const int32_t r1 = std::rand() % kSparkleSteps;
        const int32_t r2 = std::rand() % kSparkleSteps;
        const Vector3 offset(SparkleOffset(r1), SparkleOffset(r2), kSparkleDepth);
        star->SetPositionVec(slot->GetWorldPosition() + offset, true);
        star->TriggerSpawn(0, false);
    }
}

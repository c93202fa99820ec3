// The unit storage's slot machine on page 1: the artefact slot with its rank, price and chances, the pay mode, the
// try sent as a chat command, the reels and the result.
#include "screens/team/UnitStorageScreen.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/WidgetParts.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "model/lobby/StuffHint.h"
#include "rules/StuffProto.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kArtGrenadeClass = 6;
constexpr uint16_t kArtModeratorFlag = Player::kFlagTopModerator;
// The share of the price taken off per level of the clan's kNobility feature: level 5 takes off a
// tenth.
constexpr double kClanDiscountStep = 0.02;
// The two pay modes are also indexes into kPayModeKeys and m_paySwitches, and the number goes into
// the gamble command as it stands, so the values must stay 0 and 1.
constexpr int32_t kPayMoney = 0;
constexpr int32_t kPayCoin = 1;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kAffordableCostColor = 0xFFFFFF55;
constexpr uint32_t kTooDearCostColor = 0xFFFF0000;
constexpr uint32_t kLossTint = 0xFFFF0000;

constexpr const char* kEmptyArtSlotHintKey = "Screen.Inventory.slothint_art";
constexpr const char* kCanPayHintKey = "Screen.PreGame.start";
constexpr const char* kCannotPayHintKey = "Screen.Shop.notenoughtmoney";
constexpr std::array<const char*, 2> kPayModeKeys
    = { "Screen.Inventory.gamble_bymoney", "Screen.Inventory.gamble_bycoin" };
constexpr const char* kCoinCountMarkup = "x\n#[^]#[@2]#{^35}#{gamblecoin}";
constexpr const char* kTickedSwitch = "#{checkbox}#{<-32}#{btn_ok}";
constexpr const char* kUntickedSwitch = "#{checkbox}";
constexpr const char* kMoneyMarkupOfCost = "#{ec}";
constexpr const char* kCoinMarkupOfCost = "#{gamblecoin}";

// By outcome: loss, draw, win.
constexpr std::array<const char*, 3> kOutcomeSounds = { "/sound/sm/slotmachine-lost.ogg",
    "/sound/sm/slotmachine-draw.ogg", "/sound/sm/slotmachine-win.ogg" };
constexpr const char* kStartSound = "/sound/sm/slotmachine-start.ogg";
constexpr const char* kSpinSound = "/sound/sm/slotmachine-spin.ogg";
constexpr const char* kStopSound = "/sound/sm/slotmachine-stop.ogg";
constexpr const char* kStarEffect = "/-object/effect/gui/star.xml";
constexpr const char* kSheetEffect = "/-object/effect/gui/sheetappears.xml";
constexpr const char* kDroppedStarsEffect = "/-object/effect/gui/droppedstarts.xml";
constexpr const char* kAuraEffect = "/-object/effect/gui/aura.xml";

constexpr int32_t kLightsOff = 0;
constexpr int32_t kLightsStill = 1;
constexpr int32_t kLightsRunning = 2;
// The frame that shows a light unlit; SetArchLights stops the animation on it.
constexpr int32_t kDarkLightFrame = 2;

constexpr float kGaugeHeight = 95;
// At 6 pixels per rank the 95 pixels are full from rank 16 on, as 16 * 6 = 96 is cut to 95.
constexpr float kGaugePixelsPerRank = 6;
constexpr float kGaugeX = 57;
constexpr float kGaugeY = 187;
constexpr float kGaugeZ = -1;

constexpr int32_t kEffectLayer = 10;
constexpr int32_t kSheetLayer = 50;
constexpr int64_t kCostFlightMs = 500;
constexpr float kCostFlightRise = 40;
constexpr int32_t kStartStars = 6;
constexpr int64_t kStartStarStepMs = 100;
constexpr int32_t kStartStarSpread = 40;
constexpr float kStartStarX = -280;
constexpr float kStartStarY = 80;
constexpr int32_t kWinStars = 10;
constexpr int64_t kWinStarStepMs = 150;
constexpr int32_t kWinStarWidth = 140;
constexpr int32_t kWinStarHeight = 70;

constexpr int64_t kBlinkMs = 200;
constexpr int64_t kReelRevolutionMs = 1500;
// The reels stop one after another within this time before the deadline.
constexpr int64_t kStopWindowMs = 1500;
// The pause between the last reel's stop and the result, so that the stop can be seen before the
// page changes.
constexpr int64_t kLastStopToResultMs = 200;
constexpr int64_t kSpinTickMs = 50;

constexpr float kHighlightWidth = 332;
constexpr float kHighlightHeight = 16;
constexpr float kHighlightX = -81;
constexpr float kHighlightZ = 0.01f;
constexpr int64_t kHighlightMs = 2000;
// White with an alpha of zero: fading to it changes only the opacity of the highlight, not its
// colour.
constexpr uint32_t kHighlightFaded = 0x00FFFFFF;
constexpr int64_t kDroppedStarsMs = 350;
constexpr float kDroppedStarsSpeed = 600;
constexpr int64_t kAuraMs = 1500;

// The time of the last spin tick, shared by every storage screen.
int64_t LastSpinTick = 0;

const Player* ArtOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

// Without an own player the balance counts as 0, so a try that costs anything is not affordable.
int64_t OwnMoney()
{
    const Player* player = ArtOwnPlayer();
    return player ? player->GetCoins(0) : 0;
}

// Where the reels' strip stands this long after the start: one revolution per 1500 ms, counted from the start so that
// no frame's fraction of a pixel is lost.
int64_t ReelTravel(int64_t sinceStart)
{
    return sinceStart * UnitStorageScreen::kReelStrip / kReelRevolutionMs;
}

// An effect node of the data tree on the layer at the world position; a spawner fires after the delay (queued), any
// other node shows at once.
void StartEffect(const char* path, int32_t layer, const Vector3& position, int64_t delay)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(path, 0);
    // A template that cannot be spawned costs only the effect; the gamble itself goes on.
    if (!effect)
        return;
    effect->SetPositionVec(position, true);
    effect->SetLayer(layer, true);
    if (effect->HasPrototype()) {
        effect->TriggerSpawn(delay, true);
        return;
    }
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(effect, true, true);
}

// An effect riding on a label for its lifetime, tinted unless the tint is 0.
void StartLabelEffect(const IntrusivePtr<GUIComponent>& label, const char* path, int64_t lifetime,
    const Vector3& velocity, uint32_t tint)
{
    if (!label || !label->GetNode())
        return;
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(path, 0);
    if (!effect)
        return;
    effect->SetLayer(kEffectLayer, true);
    effect->SetLifetime(lifetime);
    effect->SetVelocity(velocity);
    if (tint != 0)
        effect->SetColorRecursive(tint, true);
    label->GetNode()->Attach(effect);
    effect->TriggerSpawn(0, false);
}

// A component that is missing or has no node gives a default vector, so callers can start an
// effect without checking first.
Vector3 WorldPositionOf(const IntrusivePtr<GUIComponent>& component)
{
    return component && component->GetNode() ? component->GetNode()->GetWorldPosition() : Vector3();
}

}

// The item must pass every test: an ordinary prototype, not on the market, armour or a weapon
// outside the grenade class, and already modified. The moderator flag waives only the last of
// these, so even a moderator cannot put in a grenade or an item that is on sale.
bool UnitStorageScreen::CanUseArtSlot(const IntrusivePtr<Stuff>& item) const
{
    if (!item || !item->GetPrototype() || item->GetPrototype()->special != 0)
        return false;
    if (GameClient::Instance()->IsOnMarket(item->id))
        return false;
    const int32_t kind = item->GetPrototype()->GetKind();
    if (kind != StuffProto::kKindArmor && kind != StuffProto::kKindWeapon)
        return false;
    if (kind == StuffProto::kKindWeapon && item->GetWeaponType() == kArtGrenadeClass)
        return false;
    const Player* player = ArtOwnPlayer();
    return item->IsModified() || (player && (player->flags & kArtModeratorFlag) != 0);
}

// Puts the item into the slot and derives everything shown around it, or empties the slot for
// null. A refused item returns false before anything is written, so the previous one stays in
// place.
bool UnitStorageScreen::SetArtSlot(const IntrusivePtr<Stuff>& item)
{
    if (item && !CanUseArtSlot(item))
        return false;
    m_artItem = item;
    // The rank is kept as a number of its own because the item's level changes with the answer:
    // GetOutcome compares the two. Setting the slot anew during a spin would make the outcome a
    // draw.
    m_artRank = item ? item->modifications.GetLevel() : int16_t { 0 };

    std::array<float, kChanceRows> chances {};
    // Cost and chances start at zero, so an empty slot shows dark lights and no price without a
    // case of its own.
    m_tryCost = 0;
    if (item) {
        item->GetGambleTerms(m_tryCost, chances[0], chances[1], chances[2]);
        const IntrusivePtr<ClanData>& clan = GameClient::Instance()->clanData;
        const int8_t level = clan ? clan->features.GetLevel(ClanFeatures::kNobility) : int8_t { 0 };
        // The discounted price is cut to a whole number, not rounded: 999 at level 5 is 999 * 0.9
        // = 899.1, so 899.
        if (level != 0)
            m_tryCost = static_cast<int32_t>(m_tryCost * (1.0 - kClanDiscountStep * level));
    }
    for (size_t row = 0; row < kChanceRows; ++row) {
        const IntrusivePtr<GUIComponent>& label = m_chanceLabels[row];
        if (!label)
            continue;
        // Chances are fractions and are rounded half up to whole percents: 0.125 gives floor(12.5
        // + 0.5) = 13.
        const auto percent = static_cast<int32_t>(std::floor(chances[row] * 100 + 0.5f));
        SetCaptionOf(label->FindChild("value", false), std::to_string(percent) + "%");
        label->SetVisible(item != nullptr);
    }
    SetArchLights(m_tryCost != 0 ? kLightsStill : kLightsOff);
    SetArtRankGauge(m_artRank);
    UpdateMoney();

    if (m_nameLabel) {
        m_nameLabel->SetCaptionColor(kWhite, false);
        m_nameLabel->SetCaption(item ? item->modifications.GetNameText() : "");
    }
    if (m_rankLabel) {
        const uint32_t top = item ? item->GetNameColor() : kWhite;
        m_rankLabel->SetCaptionGradient(top, top, kWhite, kWhite, false);
        m_rankLabel->SetCaption(item ? std::to_string(m_artRank) : "");
    }
    // Money needs a known price within the balance, while a coin pays for any try, whatever the
    // price. Both sides read the mode and the coin count that UpdatePayMode stored.
    const bool canPay = (Shared.payMode == kPayMoney && m_tryCost != 0 && m_tryCost <= OwnMoney())
        || (Shared.payMode == kPayCoin && m_coinCount > 0);
    for (const IntrusivePtr<GUIComponent>& button : m_startButtons) {
        if (!button)
            continue;
        // An empty slot disables the buttons but leaves their hint alone; with an item the hint
        // says whether the try can be paid for.
        button->SetEnabled(item && canPay);
        if (item)
            button->SetHint(Text(canPay ? kCanPayHintKey : kCannotPayHintKey));
    }

    IntrusivePtr<SceneNode> node = item ? item->CreateIconNode(nullptr, m_playerLevel, kIconFlags) : nullptr;
    PlaceInSlot(m_artSlot, m_artNode, node);
    if (m_artSlot) {
        m_artSlot->SetHint(item ? BuildStuffHint(item, nullptr, nullptr, m_playerLevel, nullptr, true, false)
                                : Text(kEmptyArtSlotHintKey));
    }
    // The picture of the empty slot gives way to the item's icon. ShowGambleResult still uses its
    // position for the win effect while it is hidden.
    if (m_artIcon)
        m_artIcon->SetVisible(!item);
    return true;
}

// Shows the lower part of the gauge's texture. Height, anchor and texture offset must change
// together, or the fill would slide or stretch: rank 10 is 60 pixels high and starts at texture
// row 35. Ranks below 0 show nothing, and ranks beyond the top show the full gauge.
void UnitStorageScreen::SetArtRankGauge(int16_t rank)
{
    if (!m_rankGauge || !m_rankGauge->GetNode())
        return;
    const IntrusivePtr<SceneNode>& node = m_rankGauge->GetNode();
    const float shown = std::clamp(kGaugePixelsPerRank * rank, 0.0f, kGaugeHeight);
    SpriteGeometry geometry = node->GetGeometry();
    geometry.height = shown;
    geometry.anchorY = shown;
    geometry.displayHeight = shown;
    geometry.textureY = kGaugeHeight - shown;
    node->SetGeometry(geometry);
    node->SetPosition(kGaugeX, kGaugeY, kGaugeZ);
}

void UnitStorageScreen::SetArchLights(int32_t mode)
{
    for (size_t i = 0; i < kArchLights; ++i) {
        const IntrusivePtr<SceneNode>& light = m_archLights[i];
        if (!light)
            continue;
        SpriteAnimation animation = light->GetAnimation();
        const bool lit = mode == kLightsStill || mode == kLightsRunning;
        // Each light starts on a frame given by its index, so neighbours differ and the pattern
        // seems to travel once the animations play. Still lights keep the same frames without
        // playing, and any other mode is dark.
        animation.currentFrame = lit ? static_cast<int32_t>(i) % kArchLightFrames : kDarkLightFrame;
        animation.playing = mode == kLightsRunning;
        light->SetAnimation(animation);
    }
}

// Treats the mode as a wish and stores what can really be used: money when there are no coins,
// otherwise a coin when the money is short. With a price of 300, a balance of 200 and two coins,
// asking for money still gives the coin mode; without the coins it stays money and the price turns
// red.
void UnitStorageScreen::UpdatePayMode(int32_t mode)
{
    const bool enoughMoney = m_tryCost <= OwnMoney();
    int32_t total = 0;
    m_coinCount = m_storage ? m_storage->CountProto(kGambleCoinProto, total) : 0;
    if (m_coinCount == 0)
        mode = kPayMoney;
    else if (!enoughMoney)
        mode = kPayCoin;
    Shared.payMode = mode;

    // A switch can be pressed only when it would change something: it is not the current mode and
    // its means of payment is there.
    if (const IntrusivePtr<GUIComponent>& money = m_paySwitches[kPayMoney])
        money->SetEnabled(mode != kPayMoney && enoughMoney);
    if (const IntrusivePtr<GUIComponent>& coin = m_paySwitches[kPayCoin])
        coin->SetEnabled(mode != kPayCoin && m_coinCount > 0);
    SetCaptionOf(m_coinLabel, std::to_string(m_coinCount) + kCoinCountMarkup);
    for (size_t i = 0; i < m_paySwitches.size(); ++i)
        SetCaptionOf(m_paySwitches[i], static_cast<int32_t>(i) == mode ? kTickedSwitch : kUntickedSwitch);
    if (m_payPanel) {
        m_payPanel->SetVisible(m_tryCost > 0);
        m_payPanel->SetCaption(Text(kPayModeKeys[mode == kPayCoin ? 1 : 0]));
    }
    if (m_tryCostLabel) {
        const uint32_t top = enoughMoney ? kAffordableCostColor : kTooDearCostColor;
        m_tryCostLabel->SetCaptionGradient(top, top, kWhite, kWhite, false);
        std::string cost;
        if (mode == kPayCoin)
            cost = kCoinMarkupOfCost;
        else if (m_tryCost != 0)
            cost = std::to_string(m_tryCost) + kMoneyMarkupOfCost;
        m_tryCostLabel->SetCaption(cost);
    }
}

// Sends the try and starts the spin; the result comes later through ShowGambleResult. Nothing
// happens while a spin is running, which a non-zero m_spinDeadline marks, or without an item.
void UnitStorageScreen::StartGamble()
{
    // An item still held by the cursor goes back first, before the page is disabled and input
    // suspended.
    if (m_heldItem)
        ReturnHeldItem();
    if (Shared.artItemId == 0 || m_spinDeadline != 0 || !m_artItem)
        return;
    const std::string command = kGambleCommand + std::to_string(Shared.artItemId) + " " + std::to_string(Shared.payMode);
    // The command goes out before any state changes, so when it cannot be sent the page stays
    // usable and no spin begins.
    if (!SendChatText("", command, true))
        return;
    if (m_pages[kPageSlotMachine])
        m_pages[kPageSlotMachine]->SetEnabled(false);
    // Input stays suspended and the page disabled until ShowGambleResult is called with final set,
    // which undoes both.
    SetInputSuspended(true);
    const int64_t now = GameNow();
    m_spinStart = now;
    m_lastReelFrame = now;
    m_spinDeadline = now + kSpinTimeoutMs;
    // A target of -1 means that no answer has come yet; AnimateReels lets such a reel spin on even
    // near the deadline.
    m_reelTargets = { -1, -1, -1 };
    SetArchLights(kLightsRunning);

    if (m_tryCostLabel && m_tryCostLabel->GetNode()) {
        const IntrusivePtr<SceneNode>& label = m_tryCostLabel->GetNode();
        // A copy of the price rises 40 pixels and shrinks to nothing within its lifetime of 500
        // ms. It has to be cloned before the label's caption is emptied, or the copy would be
        // blank; UpdatePayMode writes the caption again.
        auto flight = DynamicPtrCast<SceneNode>(label->CloneTree(true));
        if (flight) {
            const Vector3 position = label->GetWorldPosition();
            flight->SetPositionVec(position, true);
            flight->SetLayer(kEffectLayer, true);
            flight->SetLifetime(kCostFlightMs);
            auto away = MakeCounted<Keyframe>(flight->Now() + kCostFlightMs);
            away->SetPosition(position - Vector3(0, kCostFlightRise, 0));
            away->SetUniformScale(0);
            flight->AddKeyframe(away);
            if (SceneGraph* graph = SceneGraph::Current())
                graph->RegisterNode(flight, true, true);
        }
        m_tryCostLabel->SetCaption("");
    }
    for (int32_t star = 0; star < kStartStars; ++star) {
        // Six stars, one every 100 ms from 0 to 500, each at a random place with x from -280 to
        // -241 and y from 80 to 119.
        const auto y = static_cast<float>(std::rand() % kStartStarSpread) + kStartStarY;
        const auto x = static_cast<float>(std::rand() % kStartStarSpread) + kStartStarX;
        StartEffect(kStarEffect, kEffectLayer, Vector3(x, y, 0), star * kStartStarStepMs);
    }
    PlaySound(kStartSound);
}

// Turns the change of level since the slot was set into an index: 0 loss, 1 draw, 2 win. Rank 5
// grown to 7 is clamped from 2 to 1 and gives 2. Without an item the level equals the rank, which
// is a draw.
int32_t UnitStorageScreen::GetOutcome() const
{
    const int32_t level = m_artItem ? m_artItem->modifications.GetLevel() : m_artRank;
    return std::clamp(level - m_artRank, -1, 1) + 1;
}

// Runs in two steps. With final false the answer is in, and the reels only get their targets and a
// nearer deadline. With final true the result is shown and the page released. Outside a spin
// either call merely refreshes the screen.
void UnitStorageScreen::ShowGambleResult(bool final)
{
    if (m_spinDeadline == 0 || !m_artItem) {
        Refresh();
        return;
    }
    // Read once at the top, because SetArtSlot overwrites the rank it is measured against. The
    // item must already carry its new level here.
    const int32_t outcome = GetOutcome();
    if (!final) {
        // Swaps the long wait for an answer for the shorter answered spin. Both count from the
        // start, so a deadline of start + kSpinTimeoutMs becomes start + kAnsweredSpinMs, however
        // long the answer took.
        m_spinDeadline -= kSpinTimeoutMs - kAnsweredSpinMs;
        // The one symbol all reels show for a win; if the losing symbol comes up, symbol 0 takes
        // its place.
        int32_t lucky = std::rand() % kSymbols;
        if (lucky == kLosingSymbol)
            lucky = 0;
        std::array<int32_t, kReels> symbols {};
        for (size_t reel = 0; reel < kReels; ++reel) {
            if (outcome == kOutcomeLoss) {
                symbols[reel] = kLosingSymbol;
            } else if (outcome == kOutcomeWin) {
                symbols[reel] = lucky;
            } else {
                // Only neighbours must differ, so 2, 4, 2 is a valid draw; three alike cannot come
                // out and look like a win or a loss.
                do
                    symbols[reel] = std::rand() % kSymbols;
                while (reel > 0 && symbols[reel] == symbols[reel - 1]);
            }
            m_reelTargets[reel] = ReelOffsetOf(symbols[reel]);
        }
        return;
    }

    PlaySound(kOutcomeSounds[static_cast<size_t>(outcome)]);
    if (outcome == kOutcomeWin)
        StartEffect(kSheetEffect, kSheetLayer, WorldPositionOf(m_artIcon), 0);
    // When no answer came, all targets are still -1 and count as alike, so a draw then gets random
    // symbols to rest on.
    const bool alike = m_reelTargets[0] == m_reelTargets[1] && m_reelTargets[1] == m_reelTargets[2];
    if (outcome == kOutcomeDraw && alike) {
        for (int32_t& target : m_reelTargets)
            target = ReelOffsetOf(std::rand() % kSymbols);
    }
    for (size_t reel = 0; reel < kReels; ++reel) {
        // Puts each reel exactly on its target, even one that was still turning. A negative target
        // leaves the reel where it stands.
        if (!m_reels[reel] || m_reelTargets[reel] < 0)
            continue;
        SpriteGeometry geometry = m_reels[reel]->GetGeometry();
        geometry.textureY = static_cast<float>(m_reelTargets[reel]);
        m_reels[reel]->SetGeometry(geometry);
    }
    // Zero ends the spin. It is cleared before Refresh, so that the refreshed screen no longer
    // counts as spinning.
    m_spinDeadline = 0;
    if (m_pages[kPageSlotMachine])
        m_pages[kPageSlotMachine]->SetEnabled(true);
    SetInputSuspended(false);
    Refresh();
    UpdateMoney();

    // The row of the outcome flashes: the win's row is the first, the loss's the last.
    const IntrusivePtr<GUIComponent>& row = m_chanceLabels[static_cast<size_t>(kOutcomeWin - outcome)];
    if (row && row->GetNode()) {
        // A white bar over the row fades out over the same 2000 ms as its lifetime, so it vanishes
        // just as it becomes fully transparent.
        IntrusivePtr<SceneNode> flash = MakeColorQuad(kHighlightWidth, kHighlightHeight, kWhite, false);
        flash->SetTimer(Application::Instance()->GetGameTimer(), true, false);
        flash->SetLifetime(kHighlightMs);
        flash->SetPosition(kHighlightX, 0, kHighlightZ);
        flash->SetLayer(row->GetNode()->GetLayer(), true);
        auto fade = MakeCounted<Keyframe>(flash->Now() + kHighlightMs);
        fade->SetColor(kHighlightFaded);
        flash->AddKeyframe(fade);
        row->GetNode()->Attach(flash);
    }
    if (outcome != kOutcomeDraw) {
        const uint32_t tint = outcome == kOutcomeLoss ? kLossTint : 0;
        // Two bursts leave the name in opposite directions, red for a loss and in their own
        // colours for a win.
        for (float direction : { 1.0f, -1.0f }) {
            StartLabelEffect(m_nameLabel, kDroppedStarsEffect, kDroppedStarsMs,
                Vector3(direction * kDroppedStarsSpeed, 0, 0), tint);
        }
        StartLabelEffect(m_rankLabel, kAuraEffect, kAuraMs, Vector3(), tint);
    }
    if (outcome == kOutcomeWin) {
        const Vector3 slot = WorldPositionOf(m_artSlot);
        for (int32_t star = 0; star < kWinStars; ++star) {
            // The stars scatter around the slot's centre, up to 70 pixels sideways and 35 up or
            // down, the last one after 1350 ms.
            const auto y = static_cast<float>(std::rand() % kWinStarHeight - kWinStarHeight / 2);
            const auto x = static_cast<float>(std::rand() % kWinStarWidth - kWinStarWidth / 2);
            StartEffect(kStarEffect, kEffectLayer, slot - Vector3(x, y, 0), star * kWinStarStepMs);
        }
    }
}

// Moves the running spin on by one frame; StartGamble must have set the start time, the last frame
// and the deadline. Reels stop in order, each on its target, and the deadline is pulled in once
// all of them stand.
void UnitStorageScreen::AnimateReels()
{
    const int64_t now = GameNow();
    // Rank and gauge blink together, 200 ms on and 200 ms off: at 1000 the quotient is 5 and they
    // are hidden, at 1200 it is 6 and they show.
    const bool rankShown = (now / kBlinkMs) % 2 == 0;
    SetArtRankGauge(rankShown ? m_artRank : int16_t { 0 });
    SetCaptionOf(m_rankLabel, rankShown ? std::to_string(m_artRank) : "");

    // The difference of two whole positions, so rounding does not add up over the frames and all
    // reels move by the same step.
    const auto step = static_cast<int32_t>(ReelTravel(now - m_spinStart) - ReelTravel(m_lastReelFrame - m_spinStart));
    m_lastReelFrame = now;
    const bool stopping = now + kStopWindowMs > m_spinDeadline;
    // Stays true only while every reel before the current one stands still, which keeps the reels
    // stopping in order. A reel that stops in this frame leaves it true, so the next may stop in
    // the same frame.
    bool chainOpen = true;
    bool spinning = false;
    for (size_t reel = 0; reel < kReels; ++reel) {
        const IntrusivePtr<SceneNode>& node = m_reels[reel];
        if (!node)
            continue;
        SpriteGeometry geometry = node->GetGeometry();
        const auto current = static_cast<int32_t>(std::lround(geometry.textureY));
        const int32_t target = m_reelTargets[reel];
        const bool mayStop = chainOpen && stopping && target >= 0;
        if (mayStop && current == target)
            continue;
        // A reel rarely lands on its target by itself, so it snaps there when this step would
        // reach past it: at 90 with a step of 20, a target of 100 is hit. Comparing for equality
        // alone would let it run on.
        if (mayStop && current <= target && target < current + step) {
            geometry.textureY = static_cast<float>(target);
            node->SetGeometry(geometry);
            PlaySound(kStopSound);
            continue;
        }
        geometry.textureY = static_cast<float>((current + step) % kReelStrip);
        node->SetGeometry(geometry);
        chainOpen = false;
        spinning = true;
    }
    // Once all reels stand, the result is due 200 ms later instead of at the full deadline. The
    // comparison only ever shortens the wait, so later frames do not push it back.
    if (!spinning && m_spinDeadline > now + kLastStopToResultMs)
        m_spinDeadline = now + kLastStopToResultMs;
    // The tick sounds at most once per 50 ms, whatever the frame rate.
    if (spinning && now - LastSpinTick > kSpinTickMs) {
        PlaySound(kSpinSound);
        LastSpinTick = now;
    }
}

// Passes the click on to the first start button, so both buttons start a try in the same way.
void UnitStorageScreen::OnStartGamble2Click()
{
    if (const IntrusivePtr<GUIComponent>& button = m_startButtons[0])
        button->Click(true);
}

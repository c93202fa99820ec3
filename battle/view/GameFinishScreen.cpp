/*
 * Runs the results screen after a battle: it counts the statistics up line by line, then fills an
 * experience gauge, and finally lets the player leave. The constructor loads the layout and Build
 * fills it from LastGameResult, queueing one Item per line. From then on Execute drives everything
 * by the clock: it takes one Item at a time through CountLine, calls StartExperience once the
 * queue is empty, and shows the buttons when m_doneTime is set. Incoming messages are paused
 * before the transition to this screen and must be released through CloseAndResume, whichever way
 * the screen ends.
 */
#include "battle/view/GameFinishScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "gui/FormatText.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TransitionScreen.h"
#include "gui/WidgetParts.h"
#include "media/SceneGraph.h"
#include "rules/GameRules.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kLabelType = 2;
constexpr int32_t kAlignLeft = 1;
constexpr int32_t kTabChange = 8;
constexpr float kStartScale = 3.0f;
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// The shadows fade in during the last 20 ms of a stamp, when the last piece is landing.
constexpr int64_t kShadowLead = 20;
constexpr float kRowWidth = 560.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kRowAnchorX = 10.0f;
constexpr uint32_t kRowColor = 0x66000000;
constexpr float kRowStep = 30.0f;
constexpr uint32_t kRowCaptionColor = 0xFFFFFF00;
constexpr float kNickWidth = 200.0f;
const Vector3 kRowIconsAt(395, 0, -1);
const Vector3 kModifierIconsAt(25, 0, -1);
const Vector3 kGaugeAt(0, 95, -20);
constexpr float kIconStep = 29.0f;
constexpr float kIconSize = 28.0f;
constexpr int32_t kIconBox = 26;
constexpr float kStatEffectShift = 10.0f;
constexpr float kLevelUpEffectX[] = { -100.0f, 0.0f, 100.0f };
constexpr float kLevelUpEffectZ = -100.0f;

// These are bit numbers, not masks: kNaked1 stands for 1 << 7, or 0x80. AddExpFactorIcons uses the
// same numbering to index ExpFactorNames, so the two must stay in step.
enum EFactor : int32_t {
    kNoobKill = 2,
    kEnemyNaked1 = 4,
    kEnemyNaked2 = 5,
    kEnemyNaked3 = 6,
    kNaked1 = 7,
    kNaked2 = 8,
    kNaked3 = 9,
    kBonusLevel = 11,
};

// The factor is a bit number from 0 to 15. With flags 0x0084, factors 2 and 7 are set and the
// others are not.
bool HasFactor(uint16_t flags, int32_t factor)
{
    return (flags & (1u << factor)) != 0;
}

// A scale of 0 or less leaves the keyframe's scale unset, so that only the colour is keyed; the
// shadows in StampText rely on this.
IntrusivePtr<Keyframe> StampKeyframe(int64_t time, float scale, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    if (scale > 0)
        keyframe->SetUniformScale(scale);
    keyframe->SetColor(color);
    return keyframe;
}

// Returns a separate list, so a caller can sort it without reordering the node's real children.
// Children that are not scene nodes are left out, and a node without attachments gives an empty
// list.
std::vector<IntrusivePtr<SceneNode>> ChildNodes(const HierarchyNode& node)
{
    std::vector<IntrusivePtr<SceneNode>> children;
    if (IntrusivePtr<HierarchyNode::Attachment> attached = node.GetChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : attached->Nodes()) {
            if (IntrusivePtr<SceneNode> scene = DynamicPtrCast<SceneNode>(child))
                children.push_back(scene);
        }
    }
    return children;
}

}

// Line and value both start hidden and are revealed by CountLine. The starting value of current
// decides whether a 0 is displayed: a target of 0 starts at -1, so 0 counts as an advance and is
// shown, while a positive target starts at 1, so a first computed 0 is not.
GameFinishScreen::Item::Item(const IntrusivePtr<GUIComponent>& line, int32_t lineTarget, int32_t lineKind)
    : component(line)
    , valueLabel(line->FindChild("value", true))
    , target(lineTarget)
    , kind(lineKind)
    , current(lineTarget > 0 ? 1 : -1)
{
    component->SetVisible(false);
    if (valueLabel)
        valueLabel->SetVisible(false);
}

// Durations are in whole seconds: 3725 gives 1:02:05, with hours unpadded. The same formatting
// serves the intermediate numbers of the count, not just the final one.
std::string GameFinishScreen::Item::Format(int32_t value) const
{
    char text[48];
    if (kind == kDuration)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", value / 3600, value / 60 % 60, value % 60);
    else if (kind == kMoney)
        std::snprintf(text, sizeof text, "%d#{ec}", value);
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

GameFinishScreen::GameFinishScreen()
{
    name = ScreenNames[kGameFinishScreen];
    const GameClient* client = GameClient::Instance();
    if (client->ownPlayer)
        m_shownLevel = client->ownPlayer->level;
    // Kept for ChooseNoExpMessage, which treats kind 0 as the tutorial.
    m_gameKind = BattleController::Instance()->GetGameParams().header.gametype;
    // BakeTextBlocks is a global switch, so its old value is kept and put back by both
    // OnCloseClick and the destructor. The destructor covers the ways out that involve no click,
    // such as the automatic close.
    m_savedBaking = BakeTextBlocks;
    BakeTextBlocks = false;
    // Set before the layout, so that even a screen without one closes by itself.
    m_startTime = CoreNow();
    if (!Load(kLayoutPath)) {
        LogLine(LogLevelWarning) << "GameFinishScreen: " << kLayoutPath
                                 << " did not load, the results close and messages flow again";
        CloseAndResume();
        return;
    }
    Build();
}

GameFinishScreen::~GameFinishScreen()
{
    // Build registers the hill node with the scene graph on its own, apart from the layout, so it
    // has to be ended here.
    if (m_hillNode)
        m_hillNode->Kill(true);
    BakeTextBlocks = m_savedBaking;
}

void GameFinishScreen::Build()
{
    GameClient* client = GameClient::Instance();
    GameResult& result = LastGameResult;
    client->SetPauseIncoming(true);

    m_pages = { GetComponent("page1"), GetComponent("page2") };
    m_levelUp = GetComponent("levelup");
    m_noExpMessage = GetComponent("noexpiriencemsg");
    m_okButton = GetComponent("okbutton");
    m_cancelButton = GetComponent("cancelbutton");
    SetHandler("okbutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnCloseClick();
    });
    SetHandler("cancelbutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnCloseClick();
    });
    SetHandler("panel", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OnPanelClick();
    });

    // The gain is capped in LastGameResult itself, before anything reads it. The counted line, the
    // gained total, the message choice and the gauge therefore all agree on the reduced figure;
    // moving this below the AddItem calls would make them differ.
    const IntrusivePtr<Tournament>& tournament = client->tournament;
    if (tournament && tournament->matchState.state == kTournamentMatch && result.experience > 0)
        result.experience = CapExperience(result.experience, OwnExperience(),
            tournament->settings.maxLevel);

    if (IntrusivePtr<GUIComponent> title = GetComponent("title")) {
        if (result.IsWin())
            title->SetCaption(Text("Screen.GameFinish.Win"));
        else if (result.IsLoss())
            title->SetCaption(Text("Screen.GameFinish.Lose"));
        else
            title->SetCaption(Text("Screen.GameFinish.Abort"));
    }
    if (result.IsWin())
        PlaySound(kWinSound);
    else if (result.IsLoss())
        PlaySound(kLoseSound);

    // The order of these calls is the order in which the lines appear, because Execute takes items
    // from the front of the queue. The elapsed time is converted from milliseconds to seconds for
    // the duration format.
    AddItem("unitskilled", result.unitsKilled, kNumber);
    AddItem("unitslost", result.unitsLost, kNumber);
    AddItem("damagetaken", result.damageTaken, kNumber);
    AddItem("damagegiven", result.damageGiven, kNumber);
    AddItem("elapsed", static_cast<int32_t>(result.elapsed / 1000), kDuration);
    AddItem("money", result.money, kMoney);
    AddItem("exp", result.experience, kNumber);

    if (m_noExpMessage)
        m_noExpMessage->SetVisible(false);
    const int16_t area = client->ownPlayer ? static_cast<int16_t>(client->ownPlayer->locationId) : 0;
    if (onAreaBackdropRequested)
        onAreaBackdropRequested(GetLayer(), area);

    // A battle that was neither won nor lost has no picture, and then no hill node is spawned
    // either, since the hill only serves to carry the picture.
    const char* picturePath = result.IsWin() ? kWinPicture : result.IsLoss() ? kLosePicture : nullptr;
    IntrusivePtr<SceneNode> picture = picturePath ? NodeTemplateCache::Instance()->Spawn(picturePath, 0) : nullptr;
    if (picture) {
        char hillPath[64];
        std::snprintf(hillPath, sizeof hillPath, kHillTemplate, area);
        m_hillNode = NodeTemplateCache::Instance()->Spawn(hillPath, 0);
        if (m_hillNode) {
            m_hillNode->Attach(picture);
            m_hillNode->SetLayer(GetLayer(), true);
            SceneGraph::Instance()->RegisterNode(m_hillNode, true, true);
        }
    }

    // The clock is restarted here so that the time spent loading and spawning does not use up the
    // still period or the automatic close delay.
    m_startTime = CoreNow();
    BuildParticipantList();

    if (IntrusivePtr<GUIComponent> modifiers = GetComponent("expmodifiers")) {
        const int32_t added
            = AddExpFactorIcons(*modifiers, kModifierIconsAt, result.expModifier & kShownModifiers, result.IsLoss());
        modifiers->SetVisible(added > 0);
    }
    if (IntrusivePtr<GUIComponent> gained = GetComponent("gameexp")) {
        if (IntrusivePtr<GUIComponent> value = gained->FindChild("value", true))
            value->SetCaption(std::to_string(result.experience));
    }
    m_tabs = GetObject<GUITab>("tabs");
    if (m_tabs) {
        // OnTabChange finds its way back to this object through the tabs' screen pointer, so the
        // screen must be set for the handler to have any effect. The tabs stay hidden until the
        // counting is over.
        m_tabs->SetScreen(this);
        m_tabs->SetVisible(false);
        m_tabs->SetHandler(kTabChange, &GameFinishScreen::OnTabChange);
    }
    ShowPage(0);
}

// A line that the layout lacks is skipped without a message, and the counting simply goes on with
// the next one.
void GameFinishScreen::AddItem(const char* lineName, int32_t target, int32_t kind)
{
    if (IntrusivePtr<GUIComponent> line = GetComponent(lineName))
        m_items.push_back(MakeCounted<Item>(line, target, kind));
}

void GameFinishScreen::BuildParticipantList()
{
    IntrusivePtr<GUIComponent> page = m_pages[1];
    IntrusivePtr<GUIComponent> listTitle = GetComponent("listtitle");
    int32_t rawExperience = 0;
    if (page && listTitle) {
        IntrusivePtr<SceneNode> background = MakeColorQuad(kRowWidth, kRowHeight, kRowColor, false);
        SpriteGeometry geometry = background->GetGeometry();
        geometry.anchorX = kRowAnchorX;
        geometry.anchorY = kRowHeight / 2;
        background->SetGeometry(geometry);
        const Vector3 titleAt = listTitle->GetPosition();
        // Rows start one step below the title and advance by 30 for each entry drawn: a title at y
        // 100 gives rows at 130, 160 and so on. Null entries are skipped before y moves, so they
        // leave no gap.
        float y = titleAt.y + kRowStep;
        for (const IntrusivePtr<GameResultItem>& row : LastGameResultItems) {
            if (!row)
                continue;
            const std::string nickLine = row->player ? row->player->FormatNickLine(0, kNickWidth, 0, 0) : "";
            IntrusivePtr<GUIComponent> line = GUIComponent::ConstructChild(*page, background, kLabelType);
            line->SetCursor(0);
            line->SetPosition(titleAt.x, y, -2);
            line->SetWidth(0);
            CaptionStyle& style = line->GetCaptionStyle();
            style.font = 0;
            style.horizontalAlign = kAlignLeft;
            line->SetCaptionColor(kRowCaptionColor, false);
            line->SetCaptionShadow(0, kBlack, false);
            line->SetCaption(nickLine + "#{!}#{^150}" + std::to_string(row->rowValue) + "#{^270}"
                + std::to_string(row->rawExperience));
            AddExpFactorIcons(*line, kRowIconsAt, row->marks, false);
            rawExperience += row->rawExperience;
            y += kRowStep;
        }
    }
    if (IntrusivePtr<GUIComponent> raw = GetComponent("rawexperience")) {
        if (IntrusivePtr<GUIComponent> value = raw->FindChild("value", true))
            value->SetCaption(std::to_string(rawExperience));
        // The sum is gathered while the rows are built, so it stays 0, and this component hidden,
        // when the page or the list title is absent.
        raw->SetVisible(rawExperience > 0);
    }
}

void GameFinishScreen::AddExpFactorIcon(GUIComponent& parent, const Vector3& position, int32_t factor)
{
    if (factor < 0 || factor >= static_cast<int32_t>(ExpFactorNames.size()))
        return;
    const std::string factorName = ExpFactorNames[static_cast<size_t>(factor)];
    IntrusivePtr<SceneNode> node;
    if (IntrusivePtr<Icon> icon = IconManager::Instance()->FindIcon("exp_" + factorName)) {
        node = icon->CreateNode(true);
        if (node) {
            SpriteGeometry geometry = node->GetGeometry();
            geometry.displayWidth = kIconSize;
            geometry.displayHeight = kIconSize;
            node->SetGeometry(geometry);
        }
    }
    // The holder is made even when no icon was found, so the hint can still be attached at that
    // place.
    IntrusivePtr<GUIComponent> holder = GUIComponent::ConstructChild(parent, node, kLabelType);
    holder->SetCursor(0);
    holder->SetPositionVec(position);
    holder->SetWidth(kIconBox);
    holder->SetHeight(kIconBox);
    holder->SetHint("#[*0]#{exp_" + factorName + "}\n" + Text("Screen.GameFinish.expfactor_" + factorName));
}

// The position is a copy that moves 29 to the right per icon. Starting at x 25, two set bits go to
// 25 and 54, and the lost icon follows at 83. The lost factor is not read from the mask: the loop
// stops before its number and addLost decides. Build hides the whole modifier block when the
// returned count is 0.
int32_t GameFinishScreen::AddExpFactorIcons(GUIComponent& parent, Vector3 position, uint16_t mask, bool addLost)
{
    int32_t added = 0;
    for (int32_t bit = 0; bit < kLostFactor; ++bit) {
        if (!HasFactor(mask, bit))
            continue;
        AddExpFactorIcon(parent, position, bit);
        position.x += kIconStep;
        ++added;
    }
    if (addLost) {
        AddExpFactorIcon(parent, position, kLostFactor);
        ++added;
    }
    return added;
}

// Drops the pieces of a caption into place one after another, from three times their size and
// transparent to normal size and opaque. The pieces are the children of the node's first child.
// With 4 pieces and a duration of 400 the step is 100, so they land at 100, 200, 300 and 400 ms.
void GameFinishScreen::StampText(const IntrusivePtr<SceneNode>& node, bool withShadows, int32_t duration)
{
    if (!node)
        return;
    std::vector<IntrusivePtr<SceneNode>> texts = ChildNodes(*node);
    if (texts.empty())
        return;
    std::vector<IntrusivePtr<SceneNode>> pieces = ChildNodes(*texts.front());
    if (pieces.empty())
        return;
    // Child order need not match reading order, so the pieces are sorted by x to land from left to
    // right.
    std::stable_sort(pieces.begin(), pieces.end(),
        [](const IntrusivePtr<SceneNode>& a, const IntrusivePtr<SceneNode>& b) {
            return a->GetPosition().x < b->GetPosition().x;
        });
    const int64_t now = CoreNow();
    const double step = static_cast<double>(duration) / static_cast<double>(pieces.size());
    double t = 0;
    for (const IntrusivePtr<SceneNode>& piece : pieces) {
        piece->SetAlpha(0);
        piece->SetUniformScale(kStartScale);
        // Holds a later piece large and invisible until its turn; without this keyframe it would
        // start changing at once. The first piece has t = 0 and needs no hold.
        if (t > 1)
            piece->AddKeyframe(StampKeyframe(now + static_cast<int64_t>(t), kStartScale, kClearWhite));
        t += step;
        piece->AddKeyframe(StampKeyframe(now + static_cast<int64_t>(t), 1.0f, kWhite));
        if (!withShadows)
            continue;
        std::vector<IntrusivePtr<SceneNode>> shadows = ChildNodes(*piece);
        if (shadows.empty())
            continue;
        // Each piece's first child is taken as its shadow. All shadows share the same two times,
        // so they appear together at the end instead of following their own piece.
        shadows.front()->AddKeyframe(StampKeyframe(now + duration - kShadowLead, 0, kClearWhite));
        shadows.front()->AddKeyframe(StampKeyframe(now + duration, 0, kBlack));
    }
}

// Returns a language key, or an empty string when there is nothing to explain. The order of the
// tests is the priority: a loss outranks every factor, and among wins kNoobKill without
// kBonusLevel comes first. A win with kNoobKill and kNaked1 gives LessExpirience2; with
// kBonusLevel added it gives LessExpirience5.
std::string GameFinishScreen::ChooseNoExpMessage(const GameResult& result, int32_t gameKind)
{
    if (result.experience == 0) {
        if (gameKind == 0)
            return "Screen.GameFinish.NoExpTutorial";
        return result.damageGiven > 0 ? "Screen.GameFinish.LessExpirience3" : "";
    }
    if (result.IsLoss())
        return "Screen.GameFinish.LessExpirience";
    if (!result.IsWin())
        return "";
    const uint16_t flags = result.expModifier;
    if (HasFactor(flags, kNoobKill) && !HasFactor(flags, kBonusLevel))
        return "Screen.GameFinish.LessExpirience2";
    if (HasFactor(flags, kNaked1) || HasFactor(flags, kNaked2) || HasFactor(flags, kNaked3))
        return "Screen.GameFinish.LessExpirience5";
    if (HasFactor(flags, kEnemyNaked1) || HasFactor(flags, kEnemyNaked2) || HasFactor(flags, kEnemyNaked3))
        return "Screen.GameFinish.LessExpirience4";
    return "";
}

// Limits a gain so that the total stays one point short of the level after maxLevel. If that level
// starts at 1000 and the player has 900, a gain of 250 becomes 1000 - 1 - 900 = 99.
int32_t GameFinishScreen::CapExperience(int32_t experience, int32_t e0, int8_t maxLevel)
{
    const GameRules* rules = GameRules::Instance();
    // The sum is made in double and then saturated, because adding two large int32_t values could
    // overflow.
    const int32_t total = SaturatingInt(static_cast<double>(e0) + experience);
    const int16_t level = LevelForExp(total, rules->e_base, rules->e_factor, Player::kMaxLevel);
    if (level <= maxLevel)
        return experience;
    const int32_t capped
        = ExpForLevel(static_cast<int16_t>(maxLevel + 1), rules->e_base, rules->e_factor) - 1 - e0;
    // A player already past the limit would get a negative number here, so the gain becomes 0 and
    // no experience is taken away.
    return std::max(capped, 0);
}

// Used as the total before this battle: the cap and the gauge both add the gain on top of it.
// Without an own player it counts as 0.
int32_t GameFinishScreen::OwnExperience() const
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own ? own->counters[Player::kCounterExperience] : 0;
}

void GameFinishScreen::Execute()
{
    // Keeps the object alive to the end of this call, even if the manager drops its reference
    // during the removal below.
    IntrusivePtr<GameFinishScreen> self(this);
    GUIScreen::Execute();
    if (!IsLoaded()) {
        // A screen without its layout shows nothing and waits for nothing.
        ScreenManager::Instance()->Remove(self);
        return;
    }
    const int64_t now = CoreNow();
    if (m_startTime + kAutoCloseMs < now) {
        // Execute may run again after closing; m_resumed makes sure the close and the release of
        // messages are not repeated.
        if (!m_resumed) {
            Close(nullptr);
            CloseAndResume();
        }
        return;
    }
    if (m_startTime + kStillMs > now)
        return;
    if (!m_current && !m_items.empty()) {
        m_current = m_items.front();
        m_items.pop_front();
    }
    if (m_current)
        CountLine(*m_current, now);

    const GameResult& result = LastGameResult;
    // The experience stage starts only when no line is counting and none is waiting. m_doneTime at
    // 0 means it has not finished.
    if (!m_current && m_items.empty() && m_doneTime == 0) {
        if (m_experienceStart == 0)
            StartExperience(now);
        // StartExperience may already have set m_doneTime, in which case there is no gauge to
        // move.
        if (m_gauge && m_doneTime == 0) {
            // The product is computed in 64 bits because experience times milliseconds can exceed
            // 32. A gain of 600 over 3000 ms shows 200 after 1000 ms; overshoot is cut to the
            // exact gain and ends the stage.
            int64_t shown = static_cast<int64_t>(result.experience) * (now - m_experienceStart) / m_expDuration;
            if (shown >= result.experience) {
                m_doneTime = now;
                shown = result.experience;
            }
            SetGauge(SaturatingInt(static_cast<double>(OwnExperience()) + static_cast<double>(shown)));
        }
    }
    if (m_doneTime != 0 && !m_buttonsShown) {
        m_buttonsShown = true;
        if (m_cancelButton)
            m_cancelButton->SetEnabled(true);
        if (m_okButton)
            m_okButton->SetVisible(true);
        if (m_tabs && result.outcome != kOutcomeNoExperience && !LastGameResultItems.empty())
            m_tabs->SetVisible(true);
    }
}

// Moves one line a step further per call: the first call reveals and stamps it, later calls wait
// for the stamp to end, one call records the count's start, and the rest raise the number until it
// meets the target.
void GameFinishScreen::CountLine(Item& item, int64_t now)
{
    if (item.appearStart == 0) {
        item.appearStart = now;
        item.component->SetVisible(true);
        StampText(item.component->GetCaptionNode(), true, m_appearDuration);
        return;
    }
    if (item.appearStart + m_appearDuration > now)
        PlaySound(kStampSound);
    if (now <= item.appearStart + m_appearDuration)
        return;
    if (item.countStart == 0) {
        item.countStart = now;
        return;
    }
    // Small targets take half the time, so that they do not crawl. The duration is read afresh on
    // every call, which lets a panel click speed up a count already running.
    const int64_t duration = item.target < kShortTarget ? m_countDuration / 2 : m_countDuration;
    const double exact = static_cast<double>(item.target) * static_cast<double>(now - item.countStart)
        / static_cast<double>(duration);
    // Rounds to the nearest whole number and never passes the target. With a target of 200 over
    // 1000 ms, 333 ms gives 66.6 and shows 67, while a late frame at 1100 ms gives 220 and shows
    // 200. Landing exactly on the target is what ends the line.
    const int32_t shown = static_cast<int32_t>(std::min<double>(std::floor(exact + 0.5), item.target));
    if (shown > item.current && item.valueLabel) {
        item.valueLabel->SetCaption(item.Format(shown));
        // The value and its highlight come with the first number: an empty label would show the highlight's frame
        // around nothing.
        if (!item.valueLabel->IsOwnVisible()) {
            item.valueLabel->SetVisible(true);
            SpawnEffect(kStatChangedEffect, item.valueLabel->GetWorldPosition() - Vector3(kStatEffectShift, 0, 0));
        }
    }
    // The tick and the fly-up are limited to one per kTickMs, and only when the number has
    // changed. The comparison needs the previous value, so current must be updated after this
    // block.
    if (m_lastTick + kTickMs < now && shown != 0 && shown != item.current) {
        m_lastTick = now;
        if (item.valueLabel && onFlyUpRequested)
            onFlyUpRequested(item.valueLabel->GetCaptionNode());
        PlaySound(kCounterSound);
    }
    item.current = shown;
    // The item has already left the queue, so clearing m_current may destroy it. Nothing may use
    // item after this.
    if (item.current == item.target)
        m_current = nullptr;
}

// Chooses between counting into a gauge and finishing at once. Each path that creates no gauge
// must set m_doneTime, otherwise the buttons would not appear until the screen closes by itself.
void GameFinishScreen::StartExperience(int64_t now)
{
    const GameResult& result = LastGameResult;
    m_experienceStart = now;
    if (result.outcome == kOutcomeNoExperience) {
        m_doneTime = now;
        return;
    }
    const std::string message = ChooseNoExpMessage(result, m_gameKind);
    if (result.experience == 0) {
        if (m_noExpMessage) {
            // With no key chosen, the component is still shown with the caption it already has.
            if (!message.empty())
                m_noExpMessage->SetCaption(Text(message));
            m_noExpMessage->SetVisible(true);
        }
        m_doneTime = now;
        return;
    }
    if (!message.empty() && m_noExpMessage) {
        m_noExpMessage->SetCaption(Text(message));
        // The message takes the place of the level-up caption, which is why AnnounceLevel hides
        // it.
        if (m_levelUp)
            m_noExpMessage->SetPositionVec(m_levelUp->GetPosition());
        m_noExpMessage->SetVisible(true);
    }
    // Without the page of the gauge there is nothing to count into.
    if (!m_pages[0]) {
        m_doneTime = now;
        return;
    }
    m_gauge = MakeCounted<ExpirienceGauge>(m_pages[0]);
    m_gauge->SetPosition(kGaugeAt);
    SetGauge(OwnExperience());
}

// The gauge runs from the start of the value's level to the start of the next. A level differing
// from m_shownLevel is announced, once per call: a step that crosses two levels announces only the
// higher one. m_gauge must exist.
void GameFinishScreen::SetGauge(int32_t value)
{
    const GameRules* rules = GameRules::Instance();
    const int16_t level = LevelForExp(value, rules->e_base, rules->e_factor, Player::kMaxLevel);
    m_gauge->SetValues(value, ExpForLevel(level, rules->e_base, rules->e_factor),
        ExpForLevel(static_cast<int16_t>(level + 1), rules->e_base, rules->e_factor), level);
    if (m_gauge->GetLevel() != m_shownLevel)
        AnnounceLevel(m_gauge->GetLevel());
}

void GameFinishScreen::AnnounceLevel(int16_t level)
{
    m_shownLevel = level;
    ++m_levelUps;
    if (m_levelUp) {
        m_levelUp->SetCaption(FormatText(Text("Screen.GameFinish.LevelUp"), { int32_t { level } }));
        m_levelUp->SetVisible(true);
    }
    if (m_noExpMessage)
        m_noExpMessage->SetVisible(false);
    const float y = m_levelUp ? m_levelUp->GetWorldPosition().y : 0.0f;
    for (float x : kLevelUpEffectX)
        SpawnEffect(kLevelUpEffect, Vector3(x, y, kLevelUpEffectZ));
}

// The path names a template; if it cannot be spawned, the effect is left out and the screen
// carries on.
void GameFinishScreen::SpawnEffect(const char* path, const Vector3& position)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(path, 0);
    if (!effect)
        return;
    effect->SetLayer(kEffectLayer, true);
    effect->SetPositionVec(position, true);
    SceneGraph::Instance()->RegisterNode(effect, true, true);
    effect->TriggerSpawn(0, false);
}

void GameFinishScreen::ShowPage(int32_t index)
{
    for (size_t page = 0; page < m_pages.size(); ++page) {
        if (m_pages[page])
            m_pages[page]->SetVisible(static_cast<int32_t>(page) == index);
    }
}

void GameFinishScreen::OnCloseClick()
{
    Close(nullptr);
    BakeTextBlocks = m_savedBaking;
    CloseAndResume();
}

// Shortens what remains of the show instead of skipping it. Elapsed time is measured against the
// new durations, so a running count jumps ahead on the next frame. The panel is disabled because a
// second click would have nothing more to do.
void GameFinishScreen::OnPanelClick()
{
    if (IntrusivePtr<GUIComponent> panel = GetComponent("panel"))
        panel->SetEnabled(false);
    m_countDuration = kCountFastMs;
    m_expDuration = kExpFastMs;
    m_appearDuration = kAppearFastMs;
}

void GameFinishScreen::OnTabChange(const IntrusivePtr<GUITab>& tabs, int32_t index)
{
    if (auto* screen = dynamic_cast<GameFinishScreen*>(tabs ? tabs->GetScreen() : nullptr))
        screen->ShowPage(index);
}

// Only releases the messages and records that this was done; it does not close the screen. Callers
// that need closing call Close first, whereas after a failed load the removal is left to Execute.
void GameFinishScreen::CloseAndResume()
{
    m_resumed = true;
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToResultsAction::Execute()
{
    // The new screen's constructor still reads the game parameters from the controller, so they
    // must remain available after EndBattle.
    BattleController::Instance()->EndBattle();
    ScreenManager::Instance()->Push(MakeCounted<GameFinishScreen>(), 0, true);
}

void SwitchToGameFinishScreen()
{
    BattleController::Instance()->ClosePopups();
    // Paused before the transition starts, so that messages are already held back while it plays.
    // Build pauses again, and the release comes from CloseAndResume.
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToResultsAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}

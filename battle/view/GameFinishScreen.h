#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/Action.h"
#include "gui/ExpirienceGauge.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "media/SceneNode.h"
#include "model/world/GameResult.h"
#include "model/world/GameResultItem.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The own player's result and every participant's row of the last battle, for the results screen.
inline GameResult LastGameResult;
inline std::vector<IntrusivePtr<GameResultItem>> LastGameResultItems;

// The experience factors by bit of a factor mask; the last one is only shown for a lost battle.
inline constexpr std::array<const char*, 17> ExpFactorNames = { "collector", "penaltylevel", "noobkill",
    "penaltylimit", "enemynaked1", "enemynaked2", "enemynaked3", "naked1", "naked2", "naked3", "bonuslocation",
    "bonuslevel", "bonustime", "doubleexp", "bonusteam", "bonusmega", "lost" };

// The results of the battle: the own statistics counted up line by line, the experience counted into a gauge,
// every participant's row on a second page. Incoming messages stay paused until the player leaves it.
class GameFinishScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/gamefinishscreen.xml";
    static constexpr int64_t kAutoCloseMs = 300000;
    static constexpr int64_t kStillMs = 1500;
    static constexpr int64_t kTickMs = 150;
    static constexpr int32_t kCountNormalMs = 800;
    static constexpr int32_t kExpNormalMs = 2500;
    static constexpr int32_t kAppearNormalMs = 1000;
    static constexpr int32_t kCountFastMs = 100;
    static constexpr int32_t kExpFastMs = 800;
    static constexpr int32_t kAppearFastMs = 50;
    // A line whose target is below this counts in half the time.
    static constexpr int32_t kShortTarget = 5;
    static constexpr int32_t kOutcomeNoExperience = 3;
    static constexpr uint8_t kTournamentMatch = 3;
    static constexpr uint16_t kShownModifiers = 0xF388;
    static constexpr int32_t kLostFactor = 16;
    static constexpr int32_t kEffectLayer = 50;
    static constexpr const char* kCounterSound = "/sound/counter.ogg";
    static constexpr const char* kStampSound = "/sound/counter2.ogg";
    static constexpr const char* kWinSound = "/sound/game_win.ogg";
    static constexpr const char* kLoseSound = "/sound/game_lose.ogg";
    static constexpr const char* kWinPicture = "/-object/comix/gamewin.xml";
    static constexpr const char* kLosePicture = "/-object/comix/gamelose.xml";
    static constexpr const char* kHillTemplate = "/-object/comix/gameend-hill-%03d.xml";
    static constexpr const char* kStatChangedEffect = "/-object/effect/gui/statchanged.xml";
    static constexpr const char* kLevelUpEffect = "/-object/effect/gui/levelup.xml";

    // How a line shows its value.
    enum EKind : int32_t { kNumber = 0, kDuration = 1, kMoney = 2 };

    // One counting line.
    class Item : public Object {
    public:
        // Hides the line and its value label until their turn.
        Item(const IntrusivePtr<GUIComponent>& line, int32_t target, int32_t kind);

        // The value as the line shows it.
        std::string Format(int32_t value) const;

        IntrusivePtr<GUIComponent> component;
        IntrusivePtr<GUIComponent> valueLabel;
        int32_t target { 0 };
        int32_t kind { kNumber };
        int32_t current { -1 };
        int64_t countStart { 0 };
        int64_t appearStart { 0 };
    };

    // Hooks that the screens above install: the area's backdrop on a layer, and a fly-up copy of a node.
    static inline std::function<void(int32_t layer, int16_t area)> onAreaBackdropRequested;
    static inline std::function<void(const IntrusivePtr<SceneNode>& node)> onFlyUpRequested;

    GameFinishScreen();
    ~GameFinishScreen() override;

    void Execute() override;

    void ShowPage(int32_t index);
    void OnCloseClick();
    void OnPanelClick();
    static void OnTabChange(const IntrusivePtr<GUITab>& tabs, int32_t index);

    // One factor icon with its hint as a child of the parent.
    static void AddExpFactorIcon(GUIComponent& parent, const Vector3& position, int32_t factor);
    // An icon per set bit of the mask from the start position on, 29 px apart, and the lost battle's when asked;
    // the number added.
    static int32_t AddExpFactorIcons(GUIComponent& parent, Vector3 position, uint16_t mask, bool addLost);
    // Each piece of the text pops in from three times its size, one after another over the duration.
    static void StampText(const IntrusivePtr<SceneNode>& node, bool withShadows, int32_t duration);

    // The no-experience text that the result calls for; empty when the layout's own text stays.
    static std::string ChooseNoExpMessage(const GameResult& result, int32_t gameKind);
    // The experience of the result within the tournament's level cap, for a player who had e0 before the battle.
    static int32_t CapExperience(int32_t experience, int32_t e0, int8_t maxLevel);

    int16_t GetShownLevel() const { return m_shownLevel; }
    int32_t GetLevelUpCount() const { return m_levelUps; }
    int64_t GetDoneTime() const { return m_doneTime; }
    int32_t GetCountDuration() const { return m_countDuration; }
    IntrusivePtr<ExpirienceGauge> GetGauge() const { return m_gauge; }
    IntrusivePtr<SceneNode> GetHillNode() const { return m_hillNode; }

private:
    void Build();
    void AddItem(const char* name, int32_t target, int32_t kind);
    void BuildParticipantList();
    void CountLine(Item& item, int64_t now);
    void StartExperience(int64_t now);
    void SetGauge(int32_t value);
    void AnnounceLevel(int16_t level);
    void SpawnEffect(const char* path, const Vector3& position);
    void CloseAndResume();

    int32_t OwnExperience() const;

    IntrusivePtr<ExpirienceGauge> m_gauge;
    int16_t m_shownLevel { 1 };
    int32_t m_levelUps { 0 };
    std::deque<IntrusivePtr<Item>> m_items;
    IntrusivePtr<Item> m_current;
    int64_t m_experienceStart { 0 };
    int64_t m_doneTime { 0 };
    int64_t m_lastTick { 0 };
    int64_t m_startTime { 0 };
    int32_t m_gameKind { 0 };
    int32_t m_countDuration { kCountNormalMs };
    int32_t m_expDuration { kExpNormalMs };
    int32_t m_appearDuration { kAppearNormalMs };
    bool m_buttonsShown { false };
    bool m_resumed { false };
    IntrusivePtr<SceneNode> m_hillNode;
    IntrusivePtr<GUIComponent> m_noExpMessage;
    IntrusivePtr<GUIComponent> m_levelUp;
    IntrusivePtr<GUIComponent> m_okButton;
    IntrusivePtr<GUIComponent> m_cancelButton;
    IntrusivePtr<GUITab> m_tabs;
    std::array<IntrusivePtr<GUIComponent>, 2> m_pages;
    bool m_savedBaking { false };
};

// At the transition's switch point: ends the battle and shows the results.
class SwitchToResultsAction : public Action {
public:
    void Execute() override;
};

// Closes the battle popups, pauses incoming messages and fades to the results screen.
void SwitchToGameFinishScreen();

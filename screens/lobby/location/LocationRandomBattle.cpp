// The lobby's random battle switch: the check box, its penalty and overload warnings, the counter and the countdown
// to the full minute at which the server forms the random battles.
#include "screens/lobby/location/LocationRandomBattle.h"

#include "client/GameClient.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/Keyframe.h"
#include "media/SceneNode.h"
#include "media/SpriteGeometry.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/location/LocationTutorial.h"

#include <algorithm>
#include <limits>

namespace {

// Counts down within the minute: second 0 leaves 59, second 59 leaves 0.
constexpr int32_t kLastSecond = 59;
constexpr const char* kSwitchOn = "#{checkbox}#{<-32}#{btn_ok}#{!0xFF00FF00}  ";
constexpr const char* kSwitchOff = "#{checkbox}  ";
constexpr const char* kCountdownFormat = "00:%02d";
constexpr float kPulseSize = 38.0f;
const Vector3 kPulsePosition(2, -1, 0);
// The two colours differ in the top byte alone, so the flash fades out without changing its hue.
constexpr uint32_t kPulseColor = 0xAAFF0000;
constexpr uint32_t kPulseFaded = 0x00FF0000;
constexpr int64_t kPulseMs = 500;

// The whole minutes of a penalty still running, the started one counted.
int32_t PenaltyMinutes(int64_t remainingSeconds)
{
    // 59 seconds give 1, 60 give 2 and 3599 give 60. The caller asks only for a positive rest, so
    // the result is at least 1; the cap keeps the cast within its range.
    const int64_t minutes = remainingSeconds / 60 + 1;
    return static_cast<int32_t>(std::min<int64_t>(minutes, std::numeric_limits<int32_t>::max()));
}

}

// The flash takes over the node's layer and hangs on the node as a child. Colour, keyframe and
// lifetime are set before it is attached.
void AttachFadingFlash(SceneNode& node, float width, float height, const Vector3& position, uint32_t color,
    uint32_t faded, int64_t lifetimeMs)
{
    auto flash = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(width, height, width, height);
    geometry.SetColor(color);
    flash->SetGeometry(geometry);
    flash->SetPositionVec(position, true);
    flash->SetLayer(node.GetLayer(), false);
    // The keyframe takes a point in time on the flash's own clock, the lifetime below a duration.
    // Both come from the same value, so the fade is complete just when the flash goes.
    auto fade = MakeCounted<Keyframe>(flash->Now() + lifetimeMs);
    fade->SetColor(faded);
    flash->AddKeyframe(fade);
    flash->SetLifetime(lifetimeMs);
    node.Attach(flash);
}

void LocationScreen::BindRandomBattlePanel()
{
    m_randomBattle.button = GetComponent("randomgamebutton");
    m_randomBattle.panel = GetComponent("randomgamepanel");
    m_randomBattle.overloaded = GetComponent("overloadedmsg");
    m_randomBattle.cash = GetComponent("randcash");
    if (m_randomBattle.button) {
        // The handler keeps a plain pointer to the screen, so the screen must live as long as the
        // button can be clicked.
        m_randomBattle.button->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnRandomBattleButton(); });
    }
}

// The panel follows from the switch: SetAutoCombat refreshes it.
void LocationScreen::OnRandomBattleButton()
{
    GameClient* client = GameClient::Instance();
    // A click while actions are paused is dropped, not kept for later.
    if (!client->IsActionPaused())
        client->SetAutoCombat(!client->autoCombat);
}

// Meant to be called often: the time stamps in RandomBattle hold back the work, and force passes
// both of them. Each part checks its own widget, so a layout may lack some of them.
void LocationScreen::UpdateRandomBattlePanel(bool force)
{
    ++randomBattlePanelUpdates;
    const int64_t now = GetFileTimeNow(true);
    // The stored time starts at 0, so the first call gets through without force. Saturating sums
    // keep an extreme stored time from overflowing.
    if (!force && now < SaturatingAdd(RandomBattle.lastRefresh, kRandomPanelGap))
        return;
    RandomBattle.lastRefresh = now;
    const GameClient* client = GameClient::Instance();
    const Player* own = client->ownPlayer.Get();
    const RandomBattleWidgets& widgets = m_randomBattle;

    if (own && (force || now >= SaturatingAdd(RandomBattle.lastPenaltyCheck, kRandomPenaltyGap))) {
        RandomBattle.lastPenaltyCheck = now;
        // The rest of the hour after the stored time, in whole seconds: left 600 seconds ago, 3600
        // - 600 = 3000 remain and the message says 51 minutes. A stored time of over an hour ago
        // gives a negative rest and no penalty.
        const int64_t remaining
            = SaturatingSub(SaturatingAdd(own->randomBattleTime, kRandomAbortPenalty), now) / kFileTimeSecond;
        const bool aborter = remaining > 0;
        const bool overloaded = client->FindOverloadedUnit() >= 0;
        if (widgets.button)
            widgets.button->SetEnabled(!overloaded && !aborter);
        // Either reason locks the button and shows the message; when both hold, the overload is
        // the one named.
        if (widgets.overloaded) {
            widgets.overloaded->SetVisible(overloaded || aborter);
            if (overloaded)
                widgets.overloaded->SetCaption(Text("Screen.PreGame.overloaded"));
            else if (aborter)
                widgets.overloaded->SetCaption(
                    FormatText(Text("Screen.PreGame.randomaborter"), { PenaltyMinutes(remaining) }));
        }
    }
    if (own && widgets.cash)
        widgets.cash->SetCaption(std::to_string(own->shortValues[Player::kShortRandomBattleCost]) + "#{ec}");

    const bool on = client->autoCombat;
    // The check box is redrawn when the switch differs from what was drawn last, which the end of
    // the method records.
    if (on != RandomBattle.drawnAutoCombat || force) {
        SetShown(widgets.panel, on);
        if (widgets.button)
            widgets.button->SetCaption(std::string(on ? kSwitchOn : kSwitchOff) + Text("Screen.Main.want2fight"));
    }
    if (on && widgets.panel) {
        uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
        SplitFileTime(now, year, month, day, hour, minute, second, millisecond);
        // At seconds 0 to 2 of a minute 59 to 57 are left, so the timer is hidden and the other
        // message stands; from second 3, with 56 left, it counts down.
        const int32_t left = kLastSecond - second;
        if (IntrusivePtr<GUIComponent> timer = widgets.panel->FindChild("timer", true)) {
            timer->SetCaption(FormatText(kCountdownFormat, { left }));
            timer->SetVisible(left < kRandomCountdownShown);
        }
        if (IntrusivePtr<GUIComponent> message = widgets.panel->FindChild("timermsg", true)) {
            message->SetCaption(Text(left >= kRandomCountdownShown ? "Screen.NewGame.randombattlehint3"
                                                                   : "Screen.NewGame.randombattlehint2"));
        }
        // Flashes at every other second left, and not while the player is already on that page.
        if (left % 2 == 0 && Shared.currentPage != kLobbyPageNewGame)
            PulseNewGameButton();
    }
    RandomBattle.drawnAutoCombat = on;
}

// The button's own page may be hidden or its node not made yet; both cases pass without a flash.
void LocationScreen::PulseNewGameButton()
{
    const IntrusivePtr<GUIComponent>& button = m_pageButtons[kLobbyPageNewGame];
    if (!button || !button->IsVisible())
        return;
    if (IntrusivePtr<SceneNode> node = button->GetNode())
        AttachFadingFlash(*node, kPulseSize, kPulseSize, kPulsePosition, kPulseColor, kPulseFaded, kPulseMs);
}

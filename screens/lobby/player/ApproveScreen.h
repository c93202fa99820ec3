#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "model/lobby/PlayerRequest.h"

#include <array>
#include <cstdint>
#include <string>

// Offers another player's request to the own player for an answer. It lies at the bottom of the stack, takes its own
// input under the other screens and keeps their clicks out of its area, so the lobby stays usable meanwhile.
class ApproveScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/approvescreen.xml";
    static constexpr const char* kInviteSound = "/sound/invite.ogg";
    static constexpr int32_t kAnswerAccept = PlayerRequestQueue::kAnswerAccept;
    static constexpr int32_t kAnswerDecline = 1;
    static constexpr int32_t kKindCount = 7;
    static constexpr int32_t kKindGiveMoney = 4;
    static constexpr float kModalWidth = 240.0f;
    static constexpr float kModalHeight = 170.0f;

    // The message key and the caption of each request kind.
    static constexpr std::array<const char*, kKindCount> RequestTextKeys = { "msg.friendlist_invite",
        "msg.clan_invite", "msg.trade_invite", "msg.clanleader_change", "msg.givemoney_request",
        "diplomacy.request_alliance", "diplomacy.request_peace" };
    static constexpr std::array<const char*, kKindCount> RequestCaptionIcons = { "#{friendplayer}",
        "#{clanplayer}", "#{btn_change}", "#{clanleader}", "#{ec}", "", "" };

    explicit ApproveScreen(const IntrusivePtr<PlayerRequest>& request);
    ~ApproveScreen() override;

    // Opens the dialog for the next waiting request when nothing keeps it back; true when one opened.
    static bool OpenIfPending();
    // The request's message: its kind's text with the nick and the clan, both escaped; empty for an unknown kind.
    static std::string FormatRequestText(const PlayerRequest& request);

    void Execute() override;
    void OnAnswerClick(const IntrusivePtr<GUIComponent>& button);
    // The money question's answers; nothing once the dialog of that request is gone.
    static void OnBigMoneyAccepted(int32_t requestId);
    static void OnBigMoneyDeclined(int32_t requestId);
    void EnableButtons(bool enabled);

    // Empty once answered, here or by another screen.
    const IntrusivePtr<PlayerRequest>& GetRequest() const { return m_request; }
    // For a screen that answered the request itself: the dialog's end then answers nothing.
    void DropRequest() { m_request = nullptr; }

private:
    // Sends the answer and lets the request go; nothing once it is gone.
    void Answer(int32_t answer);
    void AnswerAndClose(int32_t answer);
    // The cancel button's tag, the answer on expiry and at the dialog's end.
    int32_t GetCancelAnswer() const;
    void AskBigMoney();

    IntrusivePtr<GUIComponent> m_cancelButton;
    IntrusivePtr<GUIComponent> m_noButton;
    IntrusivePtr<GUIComponent> m_yesButton;
    IntrusivePtr<PlayerRequest> m_request;
};

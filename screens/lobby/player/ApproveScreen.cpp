/*
 * Takes waiting player requests from the queue one at a time, shows each in a dialog and sends the
 * chosen answer back to the queue. OpenIfPending filters the next request and pushes a dialog for
 * it; a click, an expiry or the dialog's destruction then ends in Answer. The held request doubles
 * as the marker for "not answered yet": Answer clears it before calling the queue, so later paths
 * find nothing left to send. Accepting a money request first opens a second question, whose
 * callbacks find the dialog again by request id.
 */
#include "screens/lobby/player/ApproveScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "sound/SoundRepository.h"

#include <array>

namespace {

constexpr const char* kBigMoneyKey = "msg.givemoney_request_big";

// What each kind's message text takes, in the order of its placeholders.
enum class EArguments { kNick, kNickAndClan, kClan };
// Indexed by the request kind, in step with RequestTextKeys: kind 3, msg.clanleader_change, takes
// nick and clan. A new kind needs its entry here, because a missing one would silently become
// kNick, the enum's zero value.
constexpr std::array<EArguments, ApproveScreen::kKindCount> kKindArguments = { EArguments::kNick,
    EArguments::kNickAndClan, EArguments::kNick, EArguments::kNickAndClan, EArguments::kNick, EArguments::kClan,
    EArguments::kClan };

// Guards the arrays indexed by kind; call it before casting a kind to size_t, since a negative one
// would become a huge index.
bool IsKnownKind(int32_t kind)
{
    return kind >= 0 && kind < ApproveScreen::kKindCount;
}

// The open dialog while it still shows that request: a late answer to the money question must not reach the
// next request's dialog.
IntrusivePtr<ApproveScreen> FindDialogOf(int32_t requestId)
{
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kApproveScreen]);
    IntrusivePtr<ApproveScreen> dialog(dynamic_cast<ApproveScreen*>(found.Get()));
    if (!dialog || !dialog->GetRequest() || dialog->GetRequest()->requestId != requestId)
        return nullptr;
    return dialog;
}

// A trade waits until the lobby is alone on the stack; the other kinds open over any GUI screen.
bool CanOpenOver(const PlayerRequest& request)
{
    ScreenManager* screens = ScreenManager::Instance();
    IntrusivePtr<Screen> top = screens->Top();
    if (!top || !top->IsGUIScreen())
        return false;
    if (!request.IsKind2())
        return true;
    // Being on top is not enough for this kind: with a second screen on the stack the size is 2
    // and the request has to wait.
    return screens->GetScreens().size() == 1 && top->name == ScreenNames[kLocationScreen];
}

}

ApproveScreen::ApproveScreen(const IntrusivePtr<PlayerRequest>& request)
    : m_request(request)
{
    name = ScreenNames[kApproveScreen];
    if (!Load(kLayoutPath)) {
        // Without its buttons the dialog could never be answered.
        if (m_request)
            LogLine(LogLevelWarning) << "ApproveScreen: request " << m_request->requestId << " declined";
        // Answering also clears the request, so the destructor will not answer a second time.
        // Execute later takes the unloaded dialog off the stack.
        Answer(kAnswerDecline);
        return;
    }
    // OpenIfPending and FindDialogOf look the dialog up by this name, so it has to be in place
    // once loading is done.
    name = ScreenNames[kApproveScreen];
    PlaySound(kInviteSound);
    if (!Application::Instance()->IsActive())
        GameClient::Instance()->SetFlashWindow(true);
    const bool known = m_request && IsKnownKind(m_request->kind);
    if (IntrusivePtr<GUIComponent> message = GetComponent("messagetext"))
        message->SetCaption(m_request ? FormatRequestText(*m_request) : std::string());
    if (IntrusivePtr<GUIComponent> caption = GetComponent("captiontext"))
        caption->SetCaption(known ? RequestCaptionIcons[static_cast<size_t>(m_request->kind)] : "");
    m_yesButton = GetComponent("yesbutton");
    m_noButton = GetComponent("nobutton");
    m_cancelButton = GetComponent("cancelbutton");
    for (const IntrusivePtr<GUIComponent>& button : { m_yesButton, m_noButton, m_cancelButton }) {
        // All three buttons share one handler; the tag of the clicked button tells the answers
        // apart.
        if (button)
            button->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnAnswerClick(clicked); });
    }
    // With a size of 240 by 170 the area is centred on the origin, its corners at (-120, -85) and
    // (120, 85).
    const Vector2 half(kModalWidth / 2.0f, kModalHeight / 2.0f);
    ApproveAreas::Add(this, Vector2(-half.x, -half.y), half);
}

ApproveScreen::~ApproveScreen()
{
    ApproveAreas::RemoveAll(this);
    // Not through a click: the dialog is past being closed.
    Answer(GetCancelAnswer());
    // Released only after the answer above, because GetCancelAnswer reads the cancel button's tag.
    m_cancelButton = nullptr;
    m_noButton = nullptr;
    m_yesButton = nullptr;
}

bool ApproveScreen::OpenIfPending()
{
    GameClient* client = GameClient::Instance();
    PlayerRequestQueue* queue = PlayerRequestQueue::Instance();
    // Nothing queued: nothing to sweep or offer, whatever is open.
    if (client->IsIncomingPaused() || queue->GetCount() == 0)
        return false;
    // Before the queue's sweep: an open dialog answers its own request when it expires.
    if (ScreenManager::Instance()->FindByName(ScreenNames[kApproveScreen]))
        return false;
    if (!queue->HasPending() || client->IsActionPaused())
        return false;
    IntrusivePtr<PlayerRequest> request = queue->Next();
    if (!request)
        return false;
    // Declined at once: a kind outside the tables has neither text nor caption to show.
    if (!IsKnownKind(request->kind)) {
        LogLine(LogLevelWarning) << "ApproveScreen: request " << request->requestId << " of unknown kind "
                                 << request->kind << " declined";
        queue->Answer(request->requestId, kAnswerDecline);
        return false;
    }
    // Being on the ignore list is not enough; the setting for ignoring requests must be on as
    // well, or the dialog is offered as usual.
    if (client->IsInPlayerList(GameClient::kListIgnore, request->nick)
        && UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreRequest])
        return queue->Answer(request->requestId, kAnswerDecline);
    if (!CanOpenOver(*request))
        return false;
    ScreenManager::Instance()->Push(MakeCounted<ApproveScreen>(request), 0, false);
    return true;
}

std::string ApproveScreen::FormatRequestText(const PlayerRequest& request)
{
    if (!IsKnownKind(request.kind))
        return "";
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    // The nick is another player's input, so its markup is escaped before it goes into a text that
    // the dialog interprets.
    const std::string nick = EscapeMarkup(request.nick);
    const std::string clan = clans ? clans->FormatClanName(request.clanId, true) : std::string();
    const std::string format = Text(RequestTextKeys[static_cast<size_t>(request.kind)]);
    switch (kKindArguments[static_cast<size_t>(request.kind)]) {
    case EArguments::kNickAndClan:
        return FormatText(format, { nick, clan });
    case EArguments::kClan:
        return FormatText(format, { clan });
    case EArguments::kNick:
        break;
    }
    return FormatText(format, { nick });
}

void ApproveScreen::Execute()
{
    // Holds a reference for the whole call: removing or closing the dialog may drop the last other
    // one, and the object must outlive the rest of this method.
    IntrusivePtr<ApproveScreen> self(this);
    GUIScreen::Execute();
    if (!IsLoaded()) {
        ScreenManager::Instance()->Remove(self);
        return;
    }
    // Under another screen the dialog has to process its own input; when it is on top, this extra
    // call is left out.
    if (!ScreenManager::Instance()->IsTop(this))
        ProcessInput();
    // The cancel button's answer, also while the money question has the buttons disabled.
    if (m_request && m_request->IsExpired())
        AnswerAndClose(GetCancelAnswer());
}

void ApproveScreen::OnAnswerClick(const IntrusivePtr<GUIComponent>& button)
{
    if (!m_request)
        return;
    // Each button carries its answer as its tag; a call without a button counts as cancel.
    const auto answer = button ? static_cast<int32_t>(button->GetTag()) : GetCancelAnswer();
    // Only accepting is asked twice. Declining a money request goes straight through, like the
    // answers to the other kinds.
    if (answer == kAnswerAccept && m_request->kind == kKindGiveMoney) {
        AskBigMoney();
        return;
    }
    AnswerAndClose(answer);
}

void ApproveScreen::AskBigMoney()
{
    EnableButtons(false);
    // The question lies over the dialog: its buttons must take the clicks there.
    ApproveAreas::RemoveAll(this);
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(FormatText(Text(kBigMoneyKey), { EscapeMarkup(m_request->nick) }), 0, 0);
    // The callbacks keep the id instead of the dialog, which may expire and close while the
    // question is still open.
    const int32_t id = m_request->requestId;
    popup->SetYesCallback([id](GUIScreen&) { OnBigMoneyAccepted(id); });
    popup->SetNoCallback([id](GUIScreen&) { OnBigMoneyDeclined(id); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void ApproveScreen::OnBigMoneyAccepted(int32_t requestId)
{
    if (IntrusivePtr<ApproveScreen> dialog = FindDialogOf(requestId))
        dialog->AnswerAndClose(kAnswerAccept);
}

void ApproveScreen::OnBigMoneyDeclined(int32_t requestId)
{
    if (IntrusivePtr<ApproveScreen> dialog = FindDialogOf(requestId))
        dialog->AnswerAndClose(kAnswerDecline);
}

void ApproveScreen::EnableButtons(bool enabled)
{
    for (const IntrusivePtr<GUIComponent>& button : { m_yesButton, m_noButton, m_cancelButton }) {
        if (button)
            button->SetEnabled(enabled);
    }
}

void ApproveScreen::Answer(int32_t answer)
{
    if (!m_request)
        return;
    const int32_t id = m_request->requestId;
    // Cleared before the queue is called, so if that call leads back here, the request is not
    // answered twice.
    m_request = nullptr;
    // At exit the session may be gone before the screens.
    if (Singleton<PlayerRequestQueue>::IsDestroyed() || Singleton<GameClient>::IsDestroyed())
        return;
    PlayerRequestQueue::Instance()->Answer(id, answer);
}

void ApproveScreen::AnswerAndClose(int32_t answer)
{
    if (!m_request)
        return;
    // The answer must go out before the close; otherwise the destructor would find the request
    // still held and send the cancel answer instead.
    Answer(answer);
    Close(nullptr);
}

int32_t ApproveScreen::GetCancelAnswer() const
{
    // A layout without a cancel button falls back to declining, so expiry and destruction still
    // have an answer to send.
    return m_cancelButton ? static_cast<int32_t>(m_cancelButton->GetTag()) : kAnswerDecline;
}

/*
 * Runs the account dialogue as a small state machine: SetPage makes one page visible, and
 * BeginRequest moves to the waiting page, stamps the time and records which request is pending.
 * Button presses arrive in OnButton, which tells them apart by tag and either opens a page or
 * sends a request. What the user types or selects is written to the LoginData held by GameClient,
 * and later steps read it from there: the nick row sets the nick, the server row sets the id, and
 * EnterGame sends both. Execute turns a request that stays pending too long into the error page.
 */
#include "screens/lobby/LoginScreen.h"

#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "media/SceneGraph.h"
#include "screens/lobby/common/TextRowItem.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kGridBackground = 0x88000000;
constexpr uint32_t kGridSelector = 0xFF999999;
constexpr float kGridY = -20.0f;
constexpr float kGridZ = -10.0f;
// Row text is placed at this inset minus half the cell width: 5 - 110 = -105 for nicks and 5 - 150
// = -145 for servers.
constexpr float kRowInset = 5.0f;
constexpr int32_t kNickRows = 6;
constexpr float kNickCellWidth = 220.0f;
constexpr float kNickCellHeight = 26.0f;
constexpr float kNickGridX = -80.0f;
constexpr int32_t kServerRows = 3;
constexpr float kServerCellWidth = 300.0f;
constexpr float kServerCellHeight = 52.0f;
constexpr char kMaskCharacter = '*';
constexpr const char* kMessageTextName = "messagetext";
constexpr const char* kGreyRow = "#{!0xFFAAAAAA}";
constexpr const char* kYellowRow = "#{!0xFFFFFF00}";

// Every button listed here gets the same click handler; a new button needs its name here, a tag in
// EButton and a case in OnButton.
constexpr const char* kButtonNames[] = { "loginbutton", "quitbutton", "errokbutton", "newnickokbtn",
    "newnickcancelbtn", "selnickokbtn", "selnickcancelbtn", "createnickbtn", "deletenickbtn", "mergenickbtn",
    "selserverokbtn", "selservercancelbtn", "mergeokbutton", "mergecancelbutton" };

LoginData& Login()
{
    return GameClient::Instance()->loginData;
}

bool HasAt(const std::string& login)
{
    return login.find('@') != std::string::npos;
}

// A missing box counts as empty, and since all minimum lengths are above zero, the button that
// depends on it stays disabled.
int32_t LengthOf(const IntrusivePtr<GUIEditBox>& box)
{
    return box ? box->GetTextLength() : 0;
}

std::string TextOf(const IntrusivePtr<GUIEditBox>& box)
{
    return box ? box->GetText(false, false) : std::string();
}

void SetEnabled(const IntrusivePtr<GUIComponent>& component, bool enabled)
{
    if (component)
        component->SetEnabled(enabled);
}

void SetHint(const IntrusivePtr<GUIComponent>& component, const std::string& hint)
{
    if (component)
        component->SetHint(hint);
}

// Both ends belong to the range, so logins of exactly 4 and exactly 50 characters pass.
bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Puts the gender mark before the nick and a colour before both. The zero-value test comes first,
// so a nick that is also marked is grey, not yellow: a male "Abc" with value 0 gives
// "#{!0xFFAAAAAA}#{g-male} Abc".
std::string NickRowText(const AccountNick& nick)
{
    std::string text = ((nick.flags & AccountNick::kFlagMale) != 0 ? "#{g-male} " : "#{g-female} ") + nick.nick;
    if (nick.value == 0)
        return kGreyRow + text;
    if ((nick.flags & AccountNick::kFlagMarked) != 0)
        return kYellowRow + text;
    return text;
}

void ClickIfEnabled(const IntrusivePtr<GUIComponent>& button)
{
    if (button)
        button->Click(true);
}

}

// Sets the name before loading so that a screen whose layout fails still has one; in that case
// nothing is fetched or bound and the component pointers stay null.
LoginScreen::LoginScreen()
{
    name = ScreenNames[kLoginScreen];
    if (!Load(kLayoutPath))
        return;
    // Set again after loading, because Find looks the screen up by exactly this name whatever the
    // layout brought along.
    name = ScreenNames[kLoginScreen];
    // Has to run before BuildGrid, which needs the page pointers and copies the OK buttons into
    // its double-click handlers.
    FetchComponents();
    m_nickGrid = BuildGrid(kPageNickSelection, kNickRows, kNickCellWidth, kNickCellHeight, kNickGridX,
        [this] { OnNickSelected(); }, m_selectNickOkButton);
    m_serverGrid = BuildGrid(kPageServerSelection, kServerRows, kServerCellWidth, kServerCellHeight, 0,
        [this] { OnServerSelected(); }, m_selectServerOkButton);
    // Hidden, yet OnNickSelected still keeps its enabled state and hint in step with the create
    // button.
    if (m_mergeNickButton)
        m_mergeNickButton->SetVisible(false);
    SetUpEditBoxes();
    BindButtons();
    // Gives the buttons their first enabled state, before any edit box has reported a change.
    ValidateInput();
}

void LoginScreen::FetchComponents()
{
    for (int32_t page = 0; page < kPageCount; ++page)
        m_pages[static_cast<size_t>(page)] = GetComponent("page" + std::to_string(page));
    m_title = GetComponent("title");
    m_loginButton = GetComponent("loginbutton");
    m_loginEdit = GetObject<GUIEditBox>("editlogin");
    m_passwordEdit = GetObject<GUIEditBox>("editpassword");
    m_newNickOkButton = GetComponent("newnickokbtn");
    m_nickEdit = GetObject<GUIEditBox>("editnick");
    m_genderBoxes = { GetComponent("gender0"), GetComponent("gender1") };
    m_createNickButton = GetComponent("createnickbtn");
    m_deleteNickButton = GetComponent("deletenickbtn");
    m_mergeNickButton = GetComponent("mergenickbtn");
    m_selectNickOkButton = GetComponent("selnickokbtn");
    m_selectServerOkButton = GetComponent("selserverokbtn");
    m_mergeOkButton = GetComponent("mergeokbutton");
    m_mergeLoginEdit = GetObject<GUIEditBox>("editlogin2");
    m_mergePasswordEdit = GetObject<GUIEditBox>("editpassword2");
}

// Builds a one-column grid on the given page. Without that page it returns null, and the methods
// that use the grids test for this.
IntrusivePtr<GUIGrid> LoginScreen::BuildGrid(int32_t page, int32_t rows, float cellWidth, float cellHeight, float x,
    std::function<void()> onSelect, const IntrusivePtr<GUIComponent>& okButton)
{
    const IntrusivePtr<GUIComponent>& host = m_pages[static_cast<size_t>(page)];
    if (!host)
        return nullptr;
    auto grid = MakeCounted<GUIGrid>(*host, 1, rows, cellWidth, cellHeight);
    grid->SetBackgroundColor(kGridBackground);
    grid->SetSelectable(true);
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPosition(x, kGridY, kGridZ);
    grid->SetSelectorColor(kGridSelector, 0);
    // Change and click both run the same selection code, so the stored choice and the buttons
    // follow either event.
    auto select = [onSelect](const IntrusivePtr<GUIGrid>&, int32_t) { onSelect(); };
    grid->SetHandler(GUIComponent::kChange, select);
    grid->SetHandler(GUIComponent::kClick, select);
    // A double click on a row stands for pressing OK. The button is captured by value, so a
    // pointer fetched later would not reach this handler.
    grid->SetHandler(GUIComponent::kDoubleClick,
        [okButton](const IntrusivePtr<GUIGrid>&, int32_t) { ClickIfEnabled(okButton); });
    return grid;
}

void LoginScreen::SetUpEditBoxes()
{
    for (const IntrusivePtr<GUIEditBox>& box : { m_loginEdit, m_mergeLoginEdit }) {
        if (!box)
            continue;
        box->SetCharset(kLoginCharacters);
        box->SetMaxTextLength(kLoginMaxLength);
    }
    if (m_passwordEdit) {
        m_passwordEdit->SetMaxTextLength(kPasswordMaxLength);
        m_passwordEdit->SetMaskingChar(kMaskCharacter);
    }
    // The merge password is a password too: never shown openly.
    if (m_mergePasswordEdit) {
        m_mergePasswordEdit->SetMaxTextLength(kMergePasswordMaxLength);
        m_mergePasswordEdit->SetMaskingChar(kMaskCharacter);
    }
    if (m_nickEdit) {
        m_nickEdit->SetCharset(kNickCharacters);
        m_nickEdit->SetMaxTextLength(kNickMaxLength);
    }
    // Any edit in any box rechecks all three submit buttons; boxes missing from the layout are
    // skipped.
    for (const IntrusivePtr<GUIEditBox>& box :
        { m_loginEdit, m_passwordEdit, m_nickEdit, m_mergeLoginEdit, m_mergePasswordEdit }) {
        if (box)
            box->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIEditBox>&) { ValidateInput(); });
    }
}

void LoginScreen::BindButtons()
{
    for (const IntrusivePtr<GUIComponent>& box : m_genderBoxes) {
        if (box)
            box->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnGender(clicked); });
    }
    for (const char* button : kButtonNames) {
        SetHandler(button, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnButton(clicked); });
    }
}

// Returns null when no screen has this name or when the one found is not a LoginScreen, so callers
// must test the result.
IntrusivePtr<LoginScreen> LoginScreen::Find()
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(ScreenNames[kLoginScreen]);
    return IntrusivePtr<LoginScreen>(dynamic_cast<LoginScreen*>(screen.Get()));
}

// Shows the wanted page and hides all others. An index outside 0 to 6 hides every page and returns
// null, as does a page the layout lacks; the index is stored even then.
IntrusivePtr<GUIComponent> LoginScreen::SetPage(int32_t page)
{
    m_currentPage = page;
    for (int32_t index = 0; index < kPageCount; ++index) {
        if (const IntrusivePtr<GUIComponent>& component = m_pages[static_cast<size_t>(index)])
            component->SetVisible(index == page);
    }
    if (page < 0 || page >= kPageCount || !m_pages[static_cast<size_t>(page)])
        return nullptr;
    // The title key ends in the page number: page 3 reads "Autorization.pagetitle3".
    if (m_title)
        m_title->SetCaption(Text("Autorization.pagetitle" + std::to_string(page)));
    return m_pages[static_cast<size_t>(page)];
}

void LoginScreen::ShowLoginPage()
{
    m_requestState = kIdle;
    SetPage(kPageLogin);
    LoginData& data = Login();
    // Comes before the boxes are filled, so they show what Reset leaves in the login and the
    // password.
    data.Reset();
    if (m_loginEdit)
        m_loginEdit->SetText(data.login);
    if (m_passwordEdit) {
        m_passwordEdit->SetText(data.password);
        m_passwordEdit->SetFocus(true);
    }
}

void LoginScreen::ShowNickCreation()
{
    // Idle must be set before the text: ValidateInput ignores changes while a request is pending,
    // and the OK button would not follow the suggested nick.
    m_requestState = kIdle;
    SetPage(kPageNickCreation);
    if (m_nickEdit) {
        m_nickEdit->SetText(Login().suggestedNick);
        m_nickEdit->SetFocus(true);
    }
    RedrawGenderBoxes();
}

// Lists the account's nicks, or goes straight to nick creation when there are none. With a single
// nick it may press OK itself, which leads on to the server page.
void LoginScreen::ShowNickSelection()
{
    const LoginData& data = Login();
    if (data.nicks.GetCount() == 0) {
        ShowNickCreation();
        return;
    }
    SetPage(kPageNickSelection);
    // Must precede the automatic click below, since that click can start a request whose pending
    // state would otherwise be overwritten with idle.
    m_requestState = kIdle;
    if (!m_nickGrid)
        return;
    m_nickGrid->BeginUpdate();
    m_nickGrid->Clear();
    // Rows are added in list order because OnNickSelected uses the row number as the index into
    // the same list.
    for (const AccountNick& nick : data.nicks.nicks)
        m_nickGrid->AddItem(MakeTextRowItem(NickRowText(nick), kRowInset - kNickCellWidth / 2, ""));
    m_nickGrid->SetScrollPos(0);
    m_nickGrid->EndUpdate();
    m_nickGrid->Select(0);
    // Called directly, so the buttons are right even if selecting row 0 raises no change event.
    OnNickSelected();
    // The page is skipped for one nick if the login has no '@', or if it has one but replyFlag is
    // not set. With an '@' and replyFlag set it stays open, as creating another nick may then be
    // possible.
    if (data.nicks.GetCount() == 1 && (!HasAt(data.login) || !data.replyFlag))
        ClickIfEnabled(m_selectNickOkButton);
}

// Recomputes every button of the nick page from the account data and the selected row. All are
// disabled and their hints cleared first, so each later branch only has to enable a button or
// explain why it stays off.
void LoginScreen::OnNickSelected()
{
    for (const IntrusivePtr<GUIComponent>& button : { m_createNickButton, m_deleteNickButton, m_mergeNickButton }) {
        SetHint(button, "");
        SetEnabled(button, false);
    }
    SetEnabled(m_selectNickOkButton, false);
    LoginData& data = Login();
    if (m_createNickButton)
        m_createNickButton->SetVisible(HasAt(data.login));

    const std::vector<AccountNick>& nicks = data.nicks.nicks;
    const auto total = static_cast<int32_t>(nicks.size());
    const auto marked = static_cast<int32_t>(std::ranges::count_if(
        nicks, [](const AccountNick& nick) { return (nick.flags & AccountNick::kFlagMarked) != 0; }));
    const bool emptyNick = std::ranges::any_of(nicks, [](const AccountNick& nick) { return nick.value == 0; });
    // Marked nicks do not count towards the limit: four nicks with one marked give 4 - 1 = 3,
    // which reaches it. The branches run from the strongest reason down, so only one hint is
    // shown.
    if (total - marked >= kNickLimit)
        SetHint(m_createNickButton, Text("Autorization.createnickerr1"));
    else if ((total == 0 || data.replyFlag) && emptyNick)
        SetHint(m_createNickButton, Text("Autorization.createnickerr2"));
    else if (total == 0 || data.replyFlag)
        SetEnabled(m_createNickButton, true);
    else
        SetHint(m_createNickButton, Text("Autorization.createnickerr3"));
    // Merging follows the same conditions as creating, so the result is copied instead of being
    // worked out twice.
    if (m_createNickButton && m_mergeNickButton) {
        m_mergeNickButton->SetEnabled(m_createNickButton->IsOwnEnabled());
        m_mergeNickButton->SetHint(m_createNickButton->GetHint());
    }

    // Without a grid or a valid row the method ends here, with delete and OK still disabled and
    // the stored nick unchanged.
    const int32_t selected = m_nickGrid ? m_nickGrid->GetSelected() : -1;
    if (selected < 0 || selected >= total)
        return;
    const AccountNick& nick = nicks[static_cast<size_t>(selected)];
    // StartNickDeletion and EnterGame send this stored nick, not the grid row.
    data.nick = nick.nick;
    // Only a nick whose value is zero can be deleted; for the others the hint gives the reason.
    if (nick.value != 0)
        SetHint(m_deleteNickButton, Text("Autorization.deleteerr"));
    else
        SetEnabled(m_deleteNickButton, true);
    SetEnabled(m_selectNickOkButton, true);
}

// Lists the game servers and selects the first. A list of one presses OK at once, so an account
// with one nick and one server can pass both pages unasked.
void LoginScreen::ShowServerSelection()
{
    SetPage(kPageServerSelection);
    m_requestState = kIdle;
    if (!m_serverGrid)
        return;
    const GameServerList& servers = Login().servers;
    m_serverGrid->BeginUpdate();
    m_serverGrid->Clear();
    // A null entry still gets a blank row, which keeps row numbers equal to list indexes.
    for (const IntrusivePtr<GameServerInfo>& server : servers)
        m_serverGrid->AddItem(MakeTextRowItem(server ? server->name : "", kRowInset - kServerCellWidth / 2, ""));
    m_serverGrid->SetScrollPos(0);
    m_serverGrid->EndUpdate();
    m_serverGrid->Select(0);
    OnServerSelected();
    if (servers.size() == 1)
        ClickIfEnabled(m_selectServerOkButton);
}

void LoginScreen::OnServerSelected()
{
    SetEnabled(m_selectServerOkButton, false);
    const GameServerList& servers = Login().servers;
    const int32_t selected = m_serverGrid ? m_serverGrid->GetSelected() : -1;
    // OK stays disabled for no selection, a row beyond the list or a null server, so the stored id
    // only changes for a usable entry.
    if (selected < 0 || static_cast<size_t>(selected) >= servers.size() || !servers[static_cast<size_t>(selected)])
        return;
    Login().serverId = servers[static_cast<size_t>(selected)]->id;
    SetEnabled(m_selectServerOkButton, true);
}

void LoginScreen::ShowMergePage()
{
    SetPage(kPageMerge);
    if (m_mergeLoginEdit)
        m_mergeLoginEdit->SetFocus(true);
    m_requestState = kIdle;
}

// Keeps the text and the return page first, so ConfirmError works even when the layout has no
// error page or message component.
void LoginScreen::ShowError(const std::string& text, int32_t returnPage)
{
    m_errorText = text;
    m_errorReturnPage = returnPage;
    IntrusivePtr<GUIComponent> page = SetPage(kPageError);
    // This state is neither idle nor pending, so the time-outs in Execute stop and ValidateInput
    // does nothing until another page is opened.
    m_requestState = kErrorShown;
    IntrusivePtr<GUIComponent> message = page ? page->FindChild(kMessageTextName, true) : nullptr;
    if (!message)
        return;
    std::vector<std::string> lines;
    // Wrapping uses the font of the message component itself, so the line breaks fit the text as
    // drawn.
    WordWrap(text, kErrorWrapWidth, LanguageResources::Instance()->GetFont(message->GetCaptionStyle().font), 0,
        &lines, nullptr);
    std::string caption = "#[*0]#{warning}\n";
    // The colour code is repeated for each wrapped line, after its line break.
    for (const std::string& line : lines)
        caption += "\n#{!0xFFFF0000}" + line;
    message->SetCaption(caption);
}

void LoginScreen::ConfirmError()
{
    switch (m_errorReturnPage) {
    case kPageNickCreation:
        ShowNickCreation();
        break;
    case kPageNickSelection:
        ShowNickSelection();
        break;
    case kPageServerSelection:
        ShowServerSelection();
        break;
    // Covers the login page and every page without a case of its own, so any other return page
    // ends at login.
    default:
        ShowLoginPage();
        break;
    }
}

// Checks the pending request once per call. A request begun at 5000 is still waiting at 15000 and
// times out from 15001 on.
void LoginScreen::Execute()
{
    // Holds a reference to this screen, so it survives the call even if the base class closes it.
    IntrusivePtr<LoginScreen> self(this);
    GUIScreen::Execute();
    const int64_t now = CoreNow();
    if (now <= m_requestTime + kReplyTimeoutMs)
        return;
    // Login and nick requests fall back to the login page. Entering the game only fails while the
    // client still has no state; otherwise the attempt has moved on and no error is shown.
    if (m_requestState == kLoginSent || m_requestState == kNickOperationSent)
        ShowError(Text("loader_rid_26"), kPageLogin);
    else if (m_requestState == kEnteringGame && GameClient::Instance()->state == GameClient::kStateNone)
        ShowError(Text("msg.loginerr_response"), kPageServerSelection);
}

// Enables each submit button by the length of its own boxes. Upper limits for the passwords are
// left to the boxes, which cap their own length.
void LoginScreen::ValidateInput()
{
    // While a request or an error is on display the buttons keep their last state.
    if (m_requestState != kIdle)
        return;
    SetEnabled(m_loginButton, InRange(LengthOf(m_loginEdit), kLoginMinLength, kLoginMaxLength)
            && LengthOf(m_passwordEdit) >= kPasswordMinLength);
    SetEnabled(m_mergeOkButton, InRange(LengthOf(m_mergeLoginEdit), kLoginMinLength, kLoginMaxLength)
            && LengthOf(m_mergePasswordEdit) >= kMergePasswordMinLength);
    SetEnabled(m_newNickOkButton, InRange(LengthOf(m_nickEdit), kNickMinLength, kNickMaxLength));
}

void LoginScreen::OnGender(const IntrusivePtr<GUIComponent>& box)
{
    // The box tag becomes the choice, so the tags have to match the order of m_genderBoxes:
    // "gender1" needs tag 1 to be drawn as ticked.
    Login().nickChoice = static_cast<int32_t>(box->GetTag());
    RedrawGenderBoxes();
}

void LoginScreen::RedrawGenderBoxes()
{
    const int32_t gender = Login().nickChoice;
    for (size_t index = 0; index < m_genderBoxes.size(); ++index) {
        if (m_genderBoxes[index])
            m_genderBoxes[index]->SetCaption(CheckboxCaptions[static_cast<int32_t>(index) == gender ? 1 : 0]);
    }
}

// Dispatches on the layout's tag, not on the component name; an unknown tag does nothing beyond
// setting the click lock.
void LoginScreen::OnButton(const IntrusivePtr<GUIComponent>& button)
{
    // Quitting closes the screen while its own handler is running; this reference keeps it alive
    // until the method returns.
    IntrusivePtr<LoginScreen> self(this);
    // Moves the shared lock 500 ms ahead of now: a press at 20000 sets it to 20500.
    ClickBlockedUntil = CoreNow() + kClickLockMs;
    switch (button->GetTag()) {
    case kButtonQuit:
        Close(nullptr);
        Application::Instance()->Shutdown(0);
        break;
    case kButtonLogin:
        SendLogin();
        break;
    case kButtonErrorOk:
        ConfirmError();
        break;
    case kButtonServerOk:
        EnterGame();
        break;
    case kButtonNewNickOk:
        SendNickCreation();
        break;
    case kButtonServerCancel:
        // The count is tested here because ShowNickSelection would open nick creation for an empty
        // list.
        if (Login().nicks.GetCount() > 0)
            ShowNickSelection();
        else
            ShowLoginPage();
        break;
    case kButtonNickOk:
        ShowServerSelection();
        break;
    case kButtonNickCancel:
        ShowLoginPage();
        break;
    case kButtonCreateNick:
        ShowNickCreation();
        break;
    case kButtonDeleteNick:
        AskNickDeletion();
        break;
    case kButtonMergeNick:
        ShowMergePage();
        break;
    case kButtonMergeOk:
        SendMerge();
        break;
    case kButtonNewNickCancel:
    case kButtonMergeCancel:
        ShowNickSelection();
        break;
    default:
        break;
    }
}

// Every sender calls this before handing over its request. Done afterwards, it could cover the
// page that an early reply had already opened.
void LoginScreen::BeginRequest(int32_t state, const char* textKey)
{
    IntrusivePtr<GUIComponent> page = SetPage(kPageWaiting);
    m_requestTime = CoreNow();
    m_requestState = state;
    if (IntrusivePtr<GUIComponent> message = page ? page->FindChild(kMessageTextName, true) : nullptr)
        message->SetCaption(Text(textKey));
}

void LoginScreen::SendLogin()
{
    BeginRequest(kLoginSent, "authorization");
    LoginData& data = Login();
    data.login = TextOf(m_loginEdit);
    data.password = TextOf(m_passwordEdit);
    data.passwordDigest = MakePasswordDigest(data.password);
    // Login and digest are read again just below, so this order relies on Reset leaving both in
    // place.
    data.Reset();
    AutorizationClient::Instance()->Login(data.login, data.passwordDigest);
}

// Keeps the typed nick as the suggestion, so ShowNickCreation offers it again if the user comes
// back after an error.
void LoginScreen::SendNickCreation()
{
    BeginRequest(kNickOperationSent, "Autorization.checkingnick");
    LoginData& data = Login();
    data.suggestedNick = TextOf(m_nickEdit);
    AutorizationClient::Instance()->CreateNick(data.suggestedNick, data.nickChoice != 0);
}

void LoginScreen::AskNickDeletion()
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Autorization.deletecharconfirm"), 0, 0);
    // The popup outlives this method, so the answer looks the screen up anew instead of holding a
    // pointer to it; if the screen has gone, nothing is sent.
    popup->SetYesCallback([](GUIScreen&) {
        if (IntrusivePtr<LoginScreen> screen = LoginScreen::Find())
            screen->StartNickDeletion();
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void LoginScreen::StartNickDeletion()
{
    BeginRequest(kNickOperationSent, "Autorization.checkingnick");
    AutorizationClient::Instance()->DeleteNick(Login().nick);
}

// Reuses the title text of page 1 as the waiting message and leaves the stored login and password
// untouched.
void LoginScreen::SendMerge()
{
    BeginRequest(kNickOperationSent, "Autorization.pagetitle1");
    AutorizationClient::Instance()->NickOperation4(TextOf(m_mergeLoginEdit), TextOf(m_mergePasswordEdit));
}

// Relies on the nick and server id that the two selection handlers stored earlier.
void LoginScreen::EnterGame()
{
    BeginRequest(kEnteringGame, "enteringgame");
    const LoginData& data = Login();
    GameClient::Instance()->EnterGameServerByNick(data.nick, data.serverId);
}

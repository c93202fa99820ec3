/*
 * Declares a screen whose behaviour hangs on two values: the page on display and the request
 * state. The Show operations set both, returning the state to idle or, for an error, to the error
 * state, while the private senders set a pending state through BeginRequest. Component pointers
 * are fetched once after the layout loads and stay null where the layout lacks the component, so
 * they are tested before use.
 */
#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The account dialogue on seven pages of one layout: login, waiting, nick creation, nick selection, game-server
// selection, error and merge. The authorization and enter replies come back through Find and the Show operations.
class LoginScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/loginscreen.xml";
    // Sizes m_pages and bounds the names "page0" to "page6"; it has to grow with EPage.
    static constexpr int32_t kPageCount = 7;
    static constexpr int64_t kClickLockMs = 500;
    // In milliseconds, compared with the time stored by BeginRequest.
    static constexpr int64_t kReplyTimeoutMs = 10000;
    static constexpr int32_t kLoginMinLength = 4;
    static constexpr int32_t kLoginMaxLength = 50;
    static constexpr int32_t kPasswordMinLength = 6;
    static constexpr int32_t kPasswordMaxLength = 35;
    static constexpr int32_t kMergePasswordMinLength = 20;
    static constexpr int32_t kMergePasswordMaxLength = 60;
    static constexpr int32_t kNickMinLength = 4;
    static constexpr int32_t kNickMaxLength = 14;
    // Compared with the number of nicks that are not marked; reaching it blocks creation.
    static constexpr int32_t kNickLimit = 3;
    static constexpr float kErrorWrapWidth = 350.0f;

    // The values index m_pages and end the names of the page components and title texts, so
    // renumbering them means changing the layout and the texts too.
    enum EPage : int32_t {
        kPageLogin = 0,
        kPageWaiting = 1,
        kPageNickCreation = 2,
        kPageNickSelection = 3,
        kPageServerSelection = 4,
        kPageError = 5,
        kPageMerge = 6,
    };

    // Only the three middle values are pending requests that can time out; idle is the only state
    // in which typing changes the buttons.
    enum ERequestState : int32_t {
        kIdle = 0,
        kLoginSent = 1,
        kNickOperationSent = 2,
        kEnteringGame = 3,
        kErrorShown = 4,
    };

    // The layout's button tags.
    enum EButton : int64_t {
        kButtonQuit = 0,
        kButtonLogin = 1,
        kButtonErrorOk = 2,
        kButtonServerOk = 4,
        kButtonNewNickCancel = 5,
        kButtonNewNickOk = 6,
        kButtonServerCancel = 7,
        kButtonNickOk = 8,
        kButtonNickCancel = 9,
        kButtonCreateNick = 10,
        kButtonDeleteNick = 11,
        kButtonMergeNick = 12,
        kButtonMergeOk = 20,
        kButtonMergeCancel = 21,
    };

    LoginScreen();

    static IntrusivePtr<LoginScreen> Find();

    void Execute() override;

    // Changes only the page, never the request state; callers set that themselves.
    IntrusivePtr<GUIComponent> SetPage(int32_t page);
    void ShowLoginPage();
    void ShowNickCreation();
    void ShowNickSelection();
    void ShowServerSelection();
    void ShowMergePage();
    // The error page with the text in red lines; its button returns to the page.
    void ShowError(const std::string& text, int32_t returnPage);
    // What the error page's button does.
    void ConfirmError();
    // Started from the deletion question's yes.
    void StartNickDeletion();

    int32_t GetPage() const { return m_currentPage; }
    int32_t GetRequestState() const { return m_requestState; }
    const std::string& GetErrorText() const { return m_errorText; }
    int32_t GetErrorReturnPage() const { return m_errorReturnPage; }
    IntrusivePtr<GUIGrid> GetNickGrid() const { return m_nickGrid; }
    IntrusivePtr<GUIGrid> GetServerGrid() const { return m_serverGrid; }

private:
    void FetchComponents();
    IntrusivePtr<GUIGrid> BuildGrid(int32_t page, int32_t rows, float cellWidth, float cellHeight, float x,
        std::function<void()> onSelect, const IntrusivePtr<GUIComponent>& okButton);
    void SetUpEditBoxes();
    void BindButtons();
    void OnButton(const IntrusivePtr<GUIComponent>& button);
    void OnGender(const IntrusivePtr<GUIComponent>& box);
    // Does nothing unless the request state is idle.
    void ValidateInput();
    void RedrawGenderBoxes();
    void OnNickSelected();
    void OnServerSelected();
    // Page 1 with the waiting text; the time-outs count from here.
    void BeginRequest(int32_t state, const char* textKey);
    void SendLogin();
    void SendNickCreation();
    void SendMerge();
    void EnterGame();
    void AskNickDeletion();

    int32_t m_requestState { kIdle };
    // Read by ConfirmError; each ShowError call replaces it.
    int32_t m_errorReturnPage { kPageLogin };
    // Only meaningful while a request is pending, since it is not cleared when the state returns
    // to idle.
    int64_t m_requestTime { 0 };
    // Stays -1, which is no page, until the first SetPage call.
    int32_t m_currentPage { -1 };
    std::array<IntrusivePtr<GUIComponent>, kPageCount> m_pages;
    IntrusivePtr<GUIComponent> m_title;
    IntrusivePtr<GUIComponent> m_loginButton;
    IntrusivePtr<GUIEditBox> m_loginEdit;
    IntrusivePtr<GUIEditBox> m_passwordEdit;
    IntrusivePtr<GUIComponent> m_newNickOkButton;
    IntrusivePtr<GUIEditBox> m_nickEdit;
    // The position in the array is the gender value: index 0 stands for choice 0, index 1 for
    // choice 1.
    std::array<IntrusivePtr<GUIComponent>, 2> m_genderBoxes;
    // Its rows match the account's nick list one to one; refill it whenever that list changes, or
    // a row will select the wrong nick.
    IntrusivePtr<GUIGrid> m_nickGrid;
    IntrusivePtr<GUIComponent> m_createNickButton;
    IntrusivePtr<GUIComponent> m_deleteNickButton;
    IntrusivePtr<GUIComponent> m_mergeNickButton;
    IntrusivePtr<GUIComponent> m_selectNickOkButton;
    // Tied in the same way to the server list, including blank rows for null entries.
    IntrusivePtr<GUIGrid> m_serverGrid;
    IntrusivePtr<GUIComponent> m_selectServerOkButton;
    IntrusivePtr<GUIComponent> m_mergeOkButton;
    IntrusivePtr<GUIEditBox> m_mergeLoginEdit;
    IntrusivePtr<GUIEditBox> m_mergePasswordEdit;
    std::string m_errorText;
};

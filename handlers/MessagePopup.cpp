#include "handlers/MessagePopup.h"

#include "client/GameClient.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"

#include <utility>

namespace {

// The one open notice: its popup, its text and its close action.
struct OpenNotice {
    bool open { false };
    std::string text;
    std::function<void()> onClose;
    IntrusivePtr<PopupScreen> popup;
};

OpenNotice& Notice()
{
    static OpenNotice notice;
    return notice;
}

OpenNotice TakeNotice()
{
    OpenNotice taken = std::move(Notice());
    Notice() = OpenNotice {};
    return taken;
}

// The popup's button closed it: its action runs unless another notice replaced it meanwhile.
void OnNoticeClosed(GUIScreen& screen)
{
    if (Notice().popup.Get() != &screen)
        return;
    OpenNotice closed = TakeNotice();
    if (closed.onClose)
        closed.onClose();
}

// Unless another took it off the stack already, as the start of a battle does with every popup.
void RemoveNoticePopup(const IntrusivePtr<PopupScreen>& popup)
{
    ScreenManager* screens = ScreenManager::Instance();
    if (popup && screens->Contains(popup.Get()))
        screens->Remove(popup);
}

}

void ShowNoticePopup(const std::string& text, std::function<void()> onClose)
{
    RemoveNoticePopup(TakeNotice().popup);
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    if (popup->IsLoaded()) {
        popup->SetMessageText(text, 0, 0);
        popup->SetYesCallback(OnNoticeClosed);
        ScreenManager::Instance()->Push(popup, 0, true);
    } else {
        popup = nullptr;
    }
    Notice() = OpenNotice { true, text, std::move(onClose), popup };
}

void RelaunchOnClose()
{
    GameClient::Instance()->Relaunch();
}

void ShowMessagePopup(const std::string& text, bool log, bool relaunch)
{
    if (log)
        LogLine(LogLevelWarning) << OutsideText(text);
    std::function<void()> onClose;
    if (relaunch)
        onClose = RelaunchOnClose;
    ShowNoticePopup(text, std::move(onClose));
}

const std::string& GetNoticeText()
{
    return Notice().text;
}

bool CloseNoticePopup()
{
    OpenNotice closed = TakeNotice();
    if (!closed.open)
        return false;
    RemoveNoticePopup(closed.popup);
    if (closed.onClose)
        closed.onClose();
    return true;
}

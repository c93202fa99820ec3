/*
 * Keeps a single notice with an optional close action. Showing another notice replaces the current
 * one, whose action is then dropped without running.
 */
#include "client/messages/MessagePopup.h"

#include "client/GameClient.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"

#include <utility>

namespace {

// Stands in for the popup screen until it exists: one open notice and its close action.
struct OpenNotice {
    bool open { false };
    std::string text;
    std::function<void()> onClose;
};

OpenNotice& Notice()
{
    static OpenNotice notice;
    return notice;
}

}

void ShowNoticePopup(const std::string& text, std::function<void()> onClose)
{
    Notice() = OpenNotice { true, text, std::move(onClose) };
}

void ShowMessagePopup(const std::string& text, bool log, bool relaunch)
{
    if (log)
        LogLine(LogLevelWarning) << OutsideText(text);
    std::function<void()> onClose;
    if (relaunch)
        onClose = [] { GameClient::Instance()->Relaunch(); };
    ShowNoticePopup(text, std::move(onClose));
}

const std::string& GetNoticeText()
{
    return Notice().text;
}

bool CloseNoticePopup()
{
    // The notice is moved out and reset before its action runs, so a notice shown by that action
    // is not wiped afterwards.
    OpenNotice closed = std::move(Notice());
    Notice() = OpenNotice {};
    if (!closed.open)
        return false;
    if (closed.onClose)
        closed.onClose();
    return true;
}

#include "lobby/ChatLinkHandlers.h"

#include "core/app/ShellOpen.h"

namespace {

constexpr int32_t kLeftButton = 1;

}

LinkHandler_Nick::LinkHandler_Nick()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_Nick::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_Nick::Activate(const std::vector<std::string>&, int32_t)
{
    return false;
}

LinkHandler_WWW::LinkHandler_WWW()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_WWW::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_WWW::Activate(const std::vector<std::string>& arguments, int32_t button)
{
    if (arguments.empty() || button != kLeftButton)
        return false;
    ShellOpen(arguments.front());
    return true;
}

LinkHandler_IP::LinkHandler_IP()
    : LinkHandler(kId)
{
}

IntrusivePtr<TextObject> LinkHandler_IP::CreateTextNode(const std::vector<std::string>&, const TextRun&)
{
    return nullptr;
}

bool LinkHandler_IP::Activate(const std::vector<std::string>&, int32_t)
{
    return false;
}

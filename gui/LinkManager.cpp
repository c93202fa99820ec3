/*
 * Turns link codes into text objects and passes clicks on them to the handler of their kind.
 * GetLink and Activate both split the code with SplitLinkText and look the handler up by kind;
 * GetLink also caches the object by style. A periodic task, started with the first handler, sweeps
 * the cache and carries out queued drops.
 */
#include "gui/LinkManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/task/TaskManager.h"

#include <algorithm>

namespace {

constexpr size_t kMinLinkBody = 2;

}

// The closing brace goes and a missing final bar is added, so the searches for a bar below
// succeed. ":item|5|7}" becomes ":item|5|7|" and gives the kind "item" with arguments "5" and "7".
// Text before the colon is ignored, and an empty argument between two bars is kept.
bool SplitLinkText(const std::string& body, std::string& kind, std::vector<std::string>& arguments)
{
    kind.clear();
    arguments.clear();
    if (body.size() < kMinLinkBody)
        return false;
    std::string text = body;
    if (text.back() == '}')
        text.pop_back();
    if (text.empty() || text.back() != '|')
        text += '|';
    size_t colon = text.find(':');
    size_t bar = text.find('|');
    if (colon == std::string::npos || bar < colon)
        return false;
    kind = text.substr(colon + 1, bar - colon - 1);
    for (size_t start = bar + 1; start < text.size();) {
        size_t end = text.find('|', start);
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

LinkManager::GCTask::GCTask()
    : Task("LinkManager")
{
}

void LinkManager::GCTask::Execute()
{
    LinkManager::Instance()->CollectGarbage();
}

void LinkManager::RegisterHandler(const std::string& kind, const IntrusivePtr<LinkHandler>& handler)
{
    if (!handler || kind.empty())
        return;
    m_handlers[kind] = handler;
    LogLine(LogLevelInfo) << " * LinkManager: handler registered: \"" << kind << "\"";
    if (m_collector)
        return;
    m_collector = MakeCounted<GCTask>();
    Application::Instance()->GetTaskManager()->AddTask(m_collector, kCollectPeriod);
}

IntrusivePtr<LinkHandler> LinkManager::GetHandler(const std::string& kind) const
{
    auto found = m_handlers.find(kind);
    return found != m_handlers.end() ? found->second : nullptr;
}

IntrusivePtr<TextObject> LinkManager::GetLink(const TextRun& style)
{
    if (auto cached = m_cache.find(style); cached != m_cache.end())
        return cached->second;
    std::string kind;
    std::vector<std::string> arguments;
    if (!SplitLinkText(style.text, kind, arguments))
        return nullptr;
    IntrusivePtr<LinkHandler> handler = GetHandler(kind);
    if (!handler)
        return nullptr;
    IntrusivePtr<TextObject> link = handler->CreateTextNode(arguments, style);
    if (!link)
        return nullptr;
    // DropLinks selects cached links by this id.
    link->handlerId = handler->id;
    m_cache[style] = link;
    return link;
}

bool LinkManager::Activate(const std::string& linkText, int32_t button)
{
    std::string kind;
    std::vector<std::string> arguments;
    if (!SplitLinkText(linkText, kind, arguments))
        return false;
    IntrusivePtr<LinkHandler> handler = GetHandler(kind);
    return handler && handler->Activate(arguments, button);
}

void LinkManager::DropLinks(int32_t id)
{
    if (id == kDropAll) {
        m_cache.clear();
        return;
    }
    std::erase_if(m_cache, [id](const auto& entry) { return entry.second->handlerId == id; });
}

void LinkManager::DropUnused()
{
    // A count of 1 is the cache's own reference.
    std::erase_if(m_cache, [](const auto& entry) { return entry.second->GetRefCount() == 1; });
    // With 40 links left the next sweep waits for 80; with 10 left, for 32.
    m_nextSweep = std::max(kFirstSweep, 2 * m_cache.size());
}

void LinkManager::CollectGarbage()
{
    if (m_cache.size() >= m_nextSweep)
        DropUnused();
    if (m_pending.empty())
        return;
    std::list<int32_t> pending;
    // Receivers may queue further ids while being told; those land in the emptied m_pending and
    // wait for the next collection.
    pending.swap(m_pending);
    for (int32_t id : pending)
        DropLinks(id);
    // Told only after the drops, so a receiver that asks for its link again gets a new one.
    for (int32_t id : pending)
        signal.Emit(id);
}

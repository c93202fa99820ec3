#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/task/Task.h"
#include "gui/LinkHandler.h"
#include "gui/SigSlot.h"
#include "gui/TextRun.h"
#include "media/TextObject.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

// The body of a link code (":kind|argument|...|", the final bar and a closing brace optional) split up.
bool SplitLinkText(const std::string& body, std::string& kind, std::vector<std::string>& arguments);

// The link handlers by kind and the links they made, by style; tells its receivers the handler ids whose links
// were dropped.
class LinkManager {
public:
    static constexpr int32_t kDropAll = -100000;
    static constexpr int64_t kCollectPeriod = 100;
    // The cache is swept of the links that nothing else holds once it has this many, and then each time it has
    // doubled since the last sweep.
    static constexpr size_t kFirstSweep = 32;

    class GCTask : public Task {
    public:
        GCTask();
        void Execute() override;
    };

    static LinkManager* Instance() { return Singleton<LinkManager>::Instance(); }

    virtual ~LinkManager() = default;

    void RegisterHandler(const std::string& kind, const IntrusivePtr<LinkHandler>& handler);
    IntrusivePtr<LinkHandler> GetHandler(const std::string& kind) const;
    IntrusivePtr<TextObject> GetLink(const TextRun& style);
    bool Activate(const std::string& linkText, int32_t button);
    void DropLinks(int32_t id);
    // Asks for the links of a handler to be dropped and its receivers told at the next collection.
    void QueueDrop(int32_t id) { m_pending.push_back(id); }
    void CollectGarbage();
    // Drops the links that only the cache holds: a line out of view keeps its links without their nodes.
    void DropUnused();

    size_t GetCacheSize() const { return m_cache.size(); }
    IntrusivePtr<GCTask> GetCollector() const { return m_collector; }

    sigslot::signal1 signal;

private:
    std::map<std::string, IntrusivePtr<LinkHandler>> m_handlers;
    std::map<TextRun, IntrusivePtr<TextObject>> m_cache;
    std::list<int32_t> m_pending;
    size_t m_nextSweep { kFirstSweep };
    IntrusivePtr<GCTask> m_collector;
};

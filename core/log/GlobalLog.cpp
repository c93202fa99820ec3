/*
 * Limits repeated warnings and errors by their place in the source and sums up what was held back.
 * AllowLine first closes ended bursts, then finds or creates the line's Place; a refused line puts
 * that Place on m_holding, and SumUp later reports its count and last written text. AllowLine and
 * NoteWritten take no lock themselves: the caller must hold GetLock(), as LogLine does, because
 * both touch the shared map.
 */
#include "core/log/GlobalLog.h"

#include "core/log/LogLine.h"
#include "platform/MonotonicClock.h"

#include <algorithm>

namespace {

// Longest text of a line quoted in a summary.
constexpr size_t kMaxQuotedLength = 120;

int64_t NowMs()
{
    return platform::ReadMonotonicClock() / platform::kNanosecondsPerMillisecond;
}

// The place's file inside the source tree, as the build gave the path of this very file.
std::string PlaceName(const std::source_location& place)
{
    constexpr std::string_view kThisFile = "core/log/GlobalLog.cpp";
    std::string_view own = std::source_location::current().file_name();
    std::string_view file = place.file_name();
    if (own.ends_with(kThisFile)) {
        // If this file is "/src/core/log/GlobalLog.cpp", the root is "/src/" and
        // "/src/core/app/ShellOpen.cpp" shortens to "core/app/ShellOpen.cpp". A file outside the
        // root keeps its full name.
        std::string_view root = own.substr(0, own.size() - kThisFile.size());
        if (file.starts_with(root))
            file.remove_prefix(root.size());
    }
    return std::string(file) + ":" + std::to_string(place.line());
}

}

GlobalLog::GlobalLog()
    : m_log(MakeCounted<Log>())
{
}

GlobalLog::~GlobalLog()
{
    SumUpHeldBack();
}

GlobalLog::PlaceKey GlobalLog::KeyOf(const std::source_location& place)
{
    return { reinterpret_cast<uintptr_t>(place.file_name()), place.line(), place.column() };
}

bool GlobalLog::AllowLine(LogLevel level, const std::source_location& place)
{
    const int64_t now = NowMs();
    SumUpEndedBursts(now);
    // Info and fatal lines are never held back.
    if (!m_holdingRepeats || (level.value != LogLevelWarning.value && level.value != LogLevelError.value))
        return true;
    auto [found, added] = m_places.try_emplace(KeyOf(place));
    Place& entry = found->second;
    if (added)
        entry.name = PlaceName(place);
    entry.level = level.value;
    if (entry.repeats.AllowAt(now))
        return true;
    // Only the first refusal of a burst lists the place, so it is not summed up twice. The pointer
    // stays valid because std::map does not move its elements and none is erased here.
    if (entry.repeats.GetHeldBack() == 1)
        m_holding.push_back(&entry);
    return false;
}

void GlobalLog::NoteWritten(const std::source_location& place, const std::string& text)
{
    auto found = m_places.find(KeyOf(place));
    if (found != m_places.end())
        found->second.lastText = text.substr(0, kMaxQuotedLength);
}

void GlobalLog::SumUpHeldBack()
{
    std::lock_guard lock(m_lock);
    // The list is taken over before writing, because a log target may log again and change
    // m_holding.
    std::vector<Place*> holding = std::move(m_holding);
    m_holding.clear();
    for (Place* place : holding)
        SumUp(*place);
}

void GlobalLog::SumUpEndedBursts(int64_t nowMs)
{
    if (m_holding.empty())
        return;
    // Running bursts stay in front in their order; ended ones go to the back and are cut off
    // before their summaries are written.
    auto ended = std::stable_partition(
        m_holding.begin(), m_holding.end(), [nowMs](const Place* place) { return !place->repeats.HasBurstEnded(nowMs); });
    std::vector<Place*> done(ended, m_holding.end());
    m_holding.erase(ended, m_holding.end());
    for (Place* place : done)
        SumUp(*place);
}

void GlobalLog::SumUp(Place& place)
{
    const int64_t heldBack = place.repeats.TakeHeldBack();
    if (heldBack == 0)
        return;
    std::string text = "... and " + std::to_string(heldBack) + " more like it from " + place.name;
    if (!place.lastText.empty())
        text += ": \"" + place.lastText + "\"";
    m_log->WriteLine(place.level, text);
}

void GlobalLog::SetLog(const IntrusivePtr<Log>& log)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!log) {
        LogLine(LogLevelWarning) << "GlobalLog: no log given, the current one stays";
        return;
    }
    // What the old log held back is summed up there, after the lines it follows.
    SumUpHeldBack();
    m_log = log;
}

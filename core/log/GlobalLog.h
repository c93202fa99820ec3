#pragma once

#include "core/log/Log.h"
#include "core/log/RepeatedMessage.h"
#include "core/object/Singleton.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <source_location>
#include <string>
#include <vector>

// Holds the main log and the program's one global lock. Warnings and errors that repeat from one place
// in the source are written a few times a second; the rest are summed up in one line once the burst ends.
class GlobalLog {
public:
    static constexpr int64_t kShownPerWindow = RepeatedMessage::kDefaultShown;

    GlobalLog();
    virtual ~GlobalLog();

    static GlobalLog* Instance() { return Singleton<GlobalLog>::Instance(); }

    IntrusivePtr<Log> GetLog() const { return m_log; }
    // Later lines go to this log; a line being written stays with the old one. A null log changes nothing.
    void SetLog(const IntrusivePtr<Log>& log);
    std::recursive_mutex& GetLock() { return m_lock; }

    // Whether a line at the level from the place is written; first sums up the bursts that have ended.
    bool AllowLine(LogLevel level, const std::source_location& place);
    // The text of a line written from the place, quoted by the place's summary.
    void NoteWritten(const std::source_location& place, const std::string& text);
    // Sums up every place that holds lines back, ended or not.
    void SumUpHeldBack();
    // Off, every line is written: for tests that look at each line their cases log.
    void SetHoldingRepeats(bool holding) { m_holdingRepeats = holding; }

private:
    // The file by the address of its name: one place may count apart in two translation units.
    struct PlaceKey {
        uintptr_t file { 0 };
        uint_least32_t line { 0 };
        uint_least32_t column { 0 };

        auto operator<=>(const PlaceKey&) const = default;
    };

    struct Place {
        std::string name;
        int32_t level { 0 };
        RepeatedMessage repeats { kShownPerWindow };
        std::string lastText;
    };

    static PlaceKey KeyOf(const std::source_location& place);
    void SumUp(Place& place);
    void SumUpEndedBursts(int64_t nowMs);

    std::recursive_mutex m_lock;
    IntrusivePtr<Log> m_log;
    std::map<PlaceKey, Place> m_places;
    // The places with lines held back: few, and looked at on every line.
    std::vector<Place*> m_holding;
    bool m_holdingRepeats { true };
};

#pragma once

#include "core/util/file/StreamOperators.h"
#include "model/lobby/Player.h"
#include "model/world/Unit.h"
#include "support/Bytes.h"

#include <string>

// Builds message bodies value by value, little-endian, strings with 16-bit lengths.
class Wire {
public:
    Wire();

    template<class T>
    Wire& operator<<(const T& value)
    {
        *m_stream << value;
        return *this;
    }
    Wire& operator<<(const Bytes& bytes);

    Bytes Get() const { return Content(m_stream); }

private:
    IntrusivePtr<MemoryFile> m_stream;
};

// The player record as the server writes it; the award marks and the extra value only when asked.
Bytes PlayerWire(const Player& player, bool withMarks = true, bool withExtra = false);
// A clan record with zero statistics, every feature capped at 1 and an empty perk set; leader 42 and no medals
// in the full form.
Bytes ClanDataWire(bool shortForm, uint16_t id, const std::string& name, const std::string& description);
// The unit record; without stats the record ends after the no-stats byte.
Bytes UnitWire(const Unit& unit, bool withStats = true);

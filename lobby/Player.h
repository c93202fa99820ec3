#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <string>

// The full record of a player.
class Player : public Object {
public:
    const std::string& GetNick() const { return m_nick; }
    void SetNick(const std::string& nick) { m_nick = nick; }

    uint16_t level { 0 };

private:
    std::string m_nick;
};

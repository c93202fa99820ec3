#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/ClanData.h"

#include <cstdint>
#include <vector>

// The clan records of the clans taking part in a battle, in the order read.
class ClanDataStorage : public Object {
public:
    ClanDataStorage() = default;
    // Reads the stream at once.
    explicit ClanDataStorage(BaseFile& stream) { Read(stream); }
    ~ClanDataStorage() override = default;

    // A 16-bit count, then each record, replacing the list; a cut or malformed stream changes nothing and gives false.
    bool Read(BaseFile& stream);
    // The first record of that id; null for id 0.
    IntrusivePtr<ClanData> FindClan(uint16_t clanId) const;

    const std::vector<IntrusivePtr<ClanData>>& GetClans() const { return m_clans; }

private:
    std::vector<IntrusivePtr<ClanData>> m_clans;
};

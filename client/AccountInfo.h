#pragma once

#include "client/MessageReader.h"

#include <cstdint>
#include <string>

// The account record of the enter reply and the account update.
struct AccountInfo {
    static constexpr int8_t kFlagShopG = 1;
    static constexpr int8_t kFlagWarning2 = 2;
    // The same bit enables the shop's charge page and the slot machine.
    static constexpr int8_t kFlagShopEnabled = kFlagWarning2;
    // The bit of a confirmed e-mail address: the shop, the market and tournaments open to it.
    static constexpr int8_t kFlagMailConfirmed = kFlagWarning2;
    static constexpr int8_t kFlagLocked = 4;

    // Fills a copy and keeps it only when the whole record was read.
    bool Read(MessageReader& reader);

    int8_t flags { 0 };
    int64_t value { 0 };
    std::string hash;
    std::string nick;
    std::string textA;
    std::string textB;
    std::string textC;
    // 100-ns file time.
    int64_t accountDate { 0 };
    int32_t number { 0 };
    std::string warning;
};

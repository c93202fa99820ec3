#pragma once

#include "core/net/DataGram.h"

#include <cstdint>
#include <string>

// Reply 13: completes entering the game server (state 1) or shows the refusal.
bool HandleEnterGameReply(const IntrusivePtr<DataGram>& message);
// Message 105: the own player, storage, units and their containers by the mask; the lobby (state 2).
bool HandleOwnPlayer(const IntrusivePtr<DataGram>& message);
// Message 106: the ban notice, or the end of the session with its reason.
bool HandleLocationStatus(const IntrusivePtr<DataGram>& message);

// The ban notice: forever only for a ban end of -1, else the hours and minutes left after serverNow.
std::string BuildBanNotice(int64_t banEnd, const std::string& banText, int64_t serverNow);

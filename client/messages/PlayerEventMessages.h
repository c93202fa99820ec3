#pragma once

#include "core/net/DataGram.h"

// Message 204: one chat line.
bool HandleChatMessage(const IntrusivePtr<DataGram>& message);
// Message 210: players added to, removed from or changed in one of the four player lists.
bool HandlePlayerEvent(const IntrusivePtr<DataGram>& message);

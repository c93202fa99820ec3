#pragma once

#include "core/net/DataGram.h"

// Message 207: the tournament and the own match state; may open the tournament screen.
bool HandleTournamentInfo(const IntrusivePtr<DataGram>& message);
// Message 208: the state of the blockposts.
bool HandleBlockpostInfo(const IntrusivePtr<DataGram>& message);

#pragma once

#include "core/net/DataGram.h"

// Message 117: the own clan's data.
bool HandleClanData(const IntrusivePtr<DataGram>& message);
// Message 119: all clans, or one clan.
bool HandleClanTagBlock(const IntrusivePtr<DataGram>& message);
// Message 120: the own clan's battle records, or one record.
bool HandleClanBattleTagBlock(const IntrusivePtr<DataGram>& message);
// Message 121: the own clan's relations and the hostile clans, or one relation.
bool HandleClanDiplomacy(const IntrusivePtr<DataGram>& message);
// Message 122: the clan rating.
bool HandleClanTop(const IntrusivePtr<DataGram>& message);
// Message 123: a clan's information for the clan screen.
bool HandleClanInfo(const IntrusivePtr<DataGram>& message);

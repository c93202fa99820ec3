#pragma once

#include "client/NameTables.h"
#include "gui/ScreenManager.h"

// The open screen of that name as its class, or null.
template<class T>
IntrusivePtr<T> FindScreen(EScreenName name)
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(ScreenNames[name]);
    return IntrusivePtr<T>(dynamic_cast<T*>(screen.Get()));
}

/*
 * Checks that SetStartupPopupLayouts points the confirm, info and input layouts to the -gui folder
 * as resolved by MakeResourcePath, and that the entry for no popup stays empty before and after.
 */
#include "core/app/ResourcePath.h"
#include "gui/PopupLayoutPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupLayoutPaths, StartUpMovesThemToTheGuiFolderOfTheDataTree)
{
    EXPECT_EQ(PopupLayoutPaths[kPopupNone], "");
    EXPECT_EQ(PopupLayoutPaths[kPopupConfirm], "/gui/confirmscreen.xml");
    SetStartupPopupLayouts();
    EXPECT_EQ(PopupLayoutPaths[kPopupNone], "");
    EXPECT_EQ(MakeResourcePath(PopupLayoutPaths[kPopupConfirm]), "data\\-gui\\confirmscreen.xml");
    EXPECT_EQ(MakeResourcePath(PopupLayoutPaths[kPopupInfo]), "data\\-gui\\infoscreen.xml");
    EXPECT_EQ(MakeResourcePath(PopupLayoutPaths[kPopupInput]), "data\\-gui\\inputscreen.xml");
}

}

/*
 * Loads the rules, prototypes, unit faces, maps and locations through their singletons, then
 * checks that data arrived and that the log holds no warnings.
 */
#include "core/app/Application.h"
#include "model/world/LocationManager.h"
#include "model/world/MapRepository.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "rules/UnitFaceRepository.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DataTree, TheWholeProjectTreeLoadsWithoutAWarning)
{
    Application::Instance();
    TempFolder folder;
    UseDataPrototypes(folder);
    // Attached before the loads, because a warning logged earlier would escape the last check.
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    GameRules::Instance();
    PrototypeRepository::Instance()->LoadAll();
    UnitFaceRepository::Instance()->Preload();
    MapRepository::Instance()->Preload();
    LocationManager::Instance()->Load(std::string(kLocationsFileName));

    // An empty log alone would also pass if nothing had been loaded.
    EXPECT_NE(PrototypeRepository::Instance()->FindStuff(kRifleProto), nullptr);
    EXPECT_TRUE(UnitFaceRepository::Instance()->IsLoaded());
    EXPECT_FALSE(MapRepository::Instance()->GetMapSettings().empty());
    EXPECT_FALSE(LocationManager::Instance()->GetAreas().empty());
    // Comparing the text makes a failure print the warnings themselves.
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

}

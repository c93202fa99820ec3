#include "support/DataItems.h"

#include "support/SceneGraphFolder.h"
#include "support/SourceTree.h"

#include <filesystem>

void UseDataPrototypes(const TempFolder& folder)
{
    // The working folder is the test's own, so that nothing the engine leaves lands in the source tree.
    std::filesystem::create_directory_symlink(ProjectDataFolder(), folder / "data");
    std::filesystem::current_path(folder.Path());
    SceneGraphStoringIn(folder);
}

IntrusivePtr<Stuff> MakeItem(int64_t id, uint16_t protoId)
{
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(protoId);
    item->id = id;
    return item;
}

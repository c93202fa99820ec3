#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "rules/PrototypeRepository.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int32_t kKinds[] = { 0, 1, 2, 3, 4, 5, 7, 8, 9, 10 };

}

// The bytes as a prototype file: read as a stuff file of every kind, as the ability and clan award files and as a
// perk folder's only file; then every kind of lookup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    // Paths relative to the fuzz folder, which is the working folder from its first use on.
    const std::string folder = "input/perc";
    const std::string path = folder + "/fuzz.xml";
    WriteFuzzFile(path, data, size);
    LinkProjectData();
    PrototypeRepository* repository = PrototypeRepository::Instance();
    for (int32_t kind : kKinds)
        repository->LoadStuffFile(path, kind);
    repository->LoadAbilities(path);
    repository->LoadClanAwards(path);
    PrototypeRepository::PerkMap perks;
    repository->LoadPerks(perks, folder);

    for (int32_t kind : kKinds) {
        for (uint16_t id : repository->ListStuffOfKind(kind)) {
            IntrusivePtr<StuffProto> proto = repository->FindStuff(id);
            proto->GetIconMarkup();
            proto->GetItemLevel();
            proto->PlaySound(false);
        }
    }
    repository->ListWeaponsOfType(6);
    repository->FindUpgradeByInstalledId(1);
    return 0;
}

#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "model/world/UnitFaceSet.h"
#include "rules/UnitFaceRepository.h"

#include <cstddef>
#include <cstdint>
#include <set>

// The bytes as an outfit folder's element file and as its file list; every element that loads is looked up,
// hinted, previewed and worn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    // Paths relative to the fuzz folder, which is the working folder from its first use on.
    const std::string folder = "input/outfit/";
    WriteFuzzFile(folder + "fuzz.xml", data, size);
    WriteFuzzFile(folder + "filelist.xml", "<list><file>fuzz.xml</file><file>missing.xml</file></list>");
    WriteFuzzFile("input/list/filelist.xml", data, size);
    LinkProjectData();
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    repository->Load("input/list/");
    repository->Load(folder);
    if (!repository->IsLoaded())
        return 0;
    UnitFaceSet face;
    for (uint16_t id : repository->FindAllMatching(3, 2))
        face.SetElement(id, 1);
    IntrusivePtr<UnitFaceElement> first = repository->FindFirstMatching(0, 0);
    std::set<uint8_t> colors;
    repository->ListGroupColors(first->id, colors);
    first->BuildHint(3);
    first->CreatePreview();
    face.SetElement(first->id, 5);
    face.FixDefaults(true);
    face.GetOutfitInfoText(0);
    return 0;
}

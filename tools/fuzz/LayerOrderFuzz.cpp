// The bytes as a layer order file; every frame order read, and a few frames past it, is built over real pieces.
#include "FuzzSupport.h"

#include "rules/LoadLayerZOrder.h"
#include "rules/MultiLayerAnimation.h"
#include "rules/UnitFaceRepository.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kOrdersBuilt = 8;
constexpr int32_t kFramesTried[] = { -1, 0, 40, 41, 109, 110 };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    LinkProjectData();
    std::string path = WriteFuzzFile("order.xml", data, size);
    LayerOrderTable table;
    LoadLayerZOrder(path, table);

    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    PackedNodeRepository& nodes = UnitFaceRepository::Instance()->GetNodes();
    layers[0] = nodes.GetSet("/-object/unitface/body_male.xml", 0);
    layers[26] = nodes.GetSet("/-object/unitface/belt_male.xml", 0);
    MultiLayerAnimation animation(layers, table, -0.01f);
    for (size_t i = 0; i < std::min(table.size(), kOrdersBuilt); ++i)
        animation.BuildFrame(table[i]->frameIndex);
    for (int32_t frame : kFramesTried)
        animation.BuildFrame(frame);
    return 0;
}

// Arbitrary bytes as a component layout file: read into a component of a screen, then its tree fired and searched.
#include "FuzzSupport.h"

#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"

namespace {

constexpr int32_t kProbe = 20;

void Exercise(GUIComponent& component)
{
    component.FindAllAt(0, 0);
    component.FindChildAt(kProbe, kProbe, true, true);
    for (int32_t index = 0; index < kEventCount; ++index)
        component.FireEvent(index, 0, 0);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    std::string path = WriteFuzzFile("layout.xml", data, size);
    auto screen = MakeCounted<GUIScreen>();
    IntrusivePtr<GUIComponent> component = GUIComponent::ConstructFromFile(*screen->GetRootComponent(), path);
    Exercise(*component);
    screen->Close(nullptr);
    return 0;
}

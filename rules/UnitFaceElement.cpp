/*
 * Reads a face element from XML, words its hint and assembles a preview node from its parts. Load
 * fills the plain fields and passes each "part" child to ReadPart, which keeps only those with a
 * valid layer type. CreatePreview relies on that check, as it uses the type as an index without
 * testing it again. Node sets and the layer order come from the shared face repository.
 */
#include "rules/UnitFaceElement.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "rules/MultiLayerAnimation.h"
#include "rules/UnitFaceRepository.h"

namespace {

constexpr int32_t kNoExpiryDays = 10000;
constexpr int32_t kPreviewFrame = 34;
constexpr float kLayerDepthStep = -0.01f;
constexpr const char* kMaleHairDummy = "/-object/dummy/male-forhair.xml";
constexpr const char* kFemaleHairDummy = "/-object/dummy/female-forhair.xml";

}

UnitFaceElement::UnitFaceElement(const XMLElement* element)
{
    // Without an element the object simply keeps its defaults and no warning is logged.
    if (element)
        Load(element);
}

bool UnitFaceElement::Load(const XMLElement* element)
{
    if (!element || element->children.empty()) {
        LogLine(LogLevelWarning) << "Invalid or empty UnitFaceElement found";
        return false;
    }
    // Nothing is reset beforehand, so a second Load on the same object appends to the parts it
    // already has. The flags are set by the presence of their child, whatever its text.
    for (const auto& [name, child] : element->children) {
        const std::string& text = child->text;
        if (name == "id")
            id = static_cast<uint16_t>(StringToShort(text));
        else if (name == "analogid")
            analogid = StringToInt(text);
        else if (name == "forgender")
            forgender = StringToInt(text);
        else if (name == "category")
            category = StringToInt(text);
        else if (name == "remover")
            remover = true;
        else if (name == "permanent")
            permanent = true;
        else if (name == "default")
            isDefault = true;
        else if (name == "vip")
            vip = true;
        else if (name == "group")
            group = StringToInt(text);
        else if (name == "color")
            color = static_cast<uint8_t>(StringToInt(text));
        else if (name == "part")
            ReadPart(*child);
    }
    // Done after the loop so that the order of the children does not matter. BuildHint then leaves
    // out the expiry for default elements.
    if (isDefault)
        permanent = true;
    return true;
}

void UnitFaceElement::ReadPart(const XMLElement& element)
{
    // The type starts at -1, so a part that names none fails the range test below and is dropped.
    UnitFacePart part;
    for (const auto& [name, child] : element.children) {
        if (name == "type")
            part.type = StringToInt(child->text);
        else if (name == "swaptype")
            part.swaptype = StringToInt(child->text);
        else if (name == "locked")
            part.locked = true;
        else if (name == "visual")
            part.visual = child->text;
    }
    // The preview and the look composer index their 27 layers by the type.
    if (part.type < 0 || part.type >= kLayerCount) {
        LogLine(LogLevelWarning) << "Invalid Face element: " << element.text;
        return;
    }
    parts.push_back(std::move(part));
}

std::string UnitFaceElement::BuildHint(int32_t days) const
{
    LanguageResources* language = LanguageResources::Instance();
    std::string text = language->GetText("faceelement.id" + std::to_string(id));
    // With 30 days the expiry is appended; with 0 or 10000 the name stands alone.
    if (!permanent && days > 0 && days < kNoExpiryDays)
        text += FormatText(language->GetText("faceelement.expired"), { days });
    return text;
}

IntrusivePtr<SceneNode> UnitFaceElement::CreatePreview() const
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    std::vector<IntrusivePtr<PackedNodeSet>> layers(kLayerCount);
    for (const UnitFacePart& part : parts) {
        // If two parts share a type, the later one with a visual replaces the earlier. Layers
        // without a part stay null.
        if (!part.visual.empty())
            layers[static_cast<size_t>(part.type)] = repository->GetNodes().GetSet(part.visual, 0);
    }
    MultiLayerAnimation animation(std::move(layers), repository->GetLayerOrder(), kLayerDepthStep);
    IntrusivePtr<SceneNode> frame = animation.BuildFrame(kPreviewFrame);
    frame->SetPosition(0.0f, -13.0f, -0.1f);
    // The outer node keeps the offset on the frame alone; hair attached to it is not shifted
    // along.
    auto preview = MakeCounted<SceneNode>();
    preview->Attach(frame);
    // Category 0 is shown without a hair dummy; the others, including the default -1, go on to get
    // one.
    if (category == 0)
        return preview;
    // An element for both genders is previewed with the male dummy.
    bool male = forgender == kGenderBoth || forgender == kGenderMale;
    IntrusivePtr<SceneNode> hair = NodeTemplateCache::Instance()->Spawn(male ? kMaleHairDummy : kFemaleHairDummy, 0);
    // If no dummy could be spawned, the preview is returned without hair.
    if (hair)
        preview->Attach(hair);
    return preview;
}

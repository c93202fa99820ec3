#include "screens/lobby/LoaderScreen.h"

#include "gui/GUIRepository.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"

namespace {

constexpr float kTitleY = -40.0f;
constexpr float kLineY = 40.0f;

}

LoaderScreen::LoaderScreen()
    : m_root(MakeCounted<SceneNode>())
{
    name = kScreenName;
    // Every later screen is built from layouts that use the repository's aliases and styles.
    GUIRepository* repository = GUIRepository::Instance();
    if (repository->GetFilePath().empty())
        repository->Load(GUIRepository::kFileName);

    LanguageResources* language = LanguageResources::Instance();
    AddLine(language->GetText("Screen.Loader.title"), kTitleFontSlot, kTitleColor, kTitleY);
    AddLine(language->GetText("Screen.Loader.loading"), kLineFontSlot, kLineColor, kLineY);
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(m_root, true, true);
}

LoaderScreen::~LoaderScreen()
{
    SceneGraph::Unregister(m_root.Get(), true, true, false);
}

void LoaderScreen::AddLine(const std::string& text, int32_t fontSlot, uint32_t color, float y)
{
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(fontSlot);
    if (!font || text.empty())
        return;
    float width = font->GetTextWidth(text);
    float pen = -width / 2;
    for (char c : text) {
        uint8_t code = static_cast<uint8_t>(c);
        const Font::Character& character = font->GetCharacter(code);
        IntrusivePtr<SceneNode> glyph = font->CreateGlyph(code, color, Font::kNoShadow, 0);
        if (glyph) {
            glyph->SetPosition(static_cast<float>(static_cast<int>(pen + character.width / 2)), y, 0);
            m_root->Attach(glyph);
        }
        pen += character.width;
    }
}

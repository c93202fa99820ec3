// Arbitrary bytes as an edit box text: parsed into lines of chunks with every markup switch, written back, packed
// and written back the same with the same links under the same points, each line's codes collapsed, pasted over a
// selection, and every edit undone and redone.
#include "FuzzSupport.h"
#include "core/app/Config.h"
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The points looked at for a link: so many across each of the first lines.
constexpr int32_t kLinkLines = 8;
constexpr int32_t kLinkPoints = 16;

// The link under each point of the first lines.
std::vector<IntrusivePtr<GUIEditBox::Chunk>> LinksAtPoints(const GUIEditBox& box)
{
    std::vector<IntrusivePtr<GUIEditBox::Chunk>> links;
    for (int32_t line = 0; line < std::min(box.GetLineCount(), kLinkLines); ++line) {
        const GUIEditBox::Line& each = *box.GetLine(line);
        for (int32_t point = 0; point < kLinkPoints; ++point)
            links.push_back(each.GetLinkAt(each.width * static_cast<float>(point) / kLinkPoints));
    }
    return links;
}

// The engine headless, once, with the project's fonts.
void Start()
{
    static bool started = [] {
        LinkProjectData();
        StartHeadlessEngine();
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        return LanguageResources::Instance()->GetFont(0) != nullptr;
    }();
    (void)started;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto box = MakeCounted<GUIEditBox>();
    box->SetMultiline(size % 2 == 0);
    box->SetMarkupFlags(size % 3 != 0, true, true, false);
    if (size % 5 == 0)
        box->SetMaskingChar('*');
    box->SetMaxTextLength(static_cast<int32_t>(size % 7 == 0 ? size / 2 : 0));
    box->SetFont(0);
    box->SetText(text);
    // A packed line reads and measures as its chunks did.
    const std::string written = box->GetText(false, true);
    const std::string plain = box->GetText(false, false);
    const int32_t length = box->GetTextLength();
    const float width = box->ComputeTextWidth();
    const std::vector<IntrusivePtr<GUIEditBox::Chunk>> links = LinksAtPoints(*box);
    for (int32_t line = 0; line < box->GetLineCount(); ++line)
        box->GetLine(line)->Pack();
    if (box->GetText(false, true) != written || box->GetText(false, false) != plain || box->GetTextLength() != length
        || box->ComputeTextWidth() != width || LinksAtPoints(*box) != links)
        __builtin_trap();
    box->SelectAll();
    box->GetText(true, true);
    box->GetTextLength();
    for (int32_t line = 0; line < box->GetLineCount(); ++line)
        box->CollapseMarkup(line);
    box->AppendText(text, true);
    auto at = static_cast<int32_t>(size % 4);
    box->SetSelection(GUIEditBox::Position { at, 0 }, GUIEditBox::Position { GUIEditBox::kWholeLine, at });
    box->InsertText(text, 0);
    box->MoveCaretHorizontally(true, true, true);
    box->DeleteSelection();
    size_t edits = box->GetUndoRecords().size();
    for (size_t i = 0; i < edits; ++i)
        box->Undo();
    for (size_t i = 0; i < edits; ++i)
        box->Redo();
    return 0;
}

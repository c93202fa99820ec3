// Sender, channel and text, separated by zero bytes, as a chat line: its system text expanded and the line
// formatted at a few widths, with and without time.
#include "FuzzSupport.h"

#include "gui/LanguageResources.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TranslateSystemMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Built once and kept for the whole process. Members are initialised before the constructor body,
// so the player and clan list already exist when it fills them.
struct Session {
    Session()
    {
        FuzzFolder();
        LinkProjectData();
        own->SetNick("Kestrel");
        auto clan = MakeCounted<ClanTag>();
        clan->clanId = 4;
        clan->name = "Wolves|#{x}";
        clans->Add(clan);
        // Takes the addresses of the members, not copies of the pointers, so this object must stay
        // in place while the stores are attached.
        SessionState::Instance()->AttachStores({ &own, nullptr, &clans, nullptr, nullptr });
        font = LanguageResources::Instance()->GetFont(0);
    }

    IntrusivePtr<Player> own { MakeCounted<Player>() };
    IntrusivePtr<ClanTagBlock> clans { MakeCounted<ClanTagBlock>() };
    IntrusivePtr<Font> font;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the setup runs on the first input only and its addresses stay valid for later
    // ones.
    static Session session;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    const std::string sender = NextPart(input, position);
    const std::string channel = NextPart(input, position);
    // Everything after the second separator, further zero bytes included.
    const std::string text = input.substr(position);
    TranslateSystemMessage(text);
    auto line = MakeCounted<MSGData>(sender, channel, text);
    // Shared by all nine Format calls without being cleared here.
    std::vector<std::string> lines;
    for (float width : { 0.0f, 1.0f, 40.0f, 600.0f }) {
        line->Format(lines, width, session.font, true);
        line->Format(lines, width, session.font, false);
    }
    line->Format(lines, 600.0f, nullptr, true);
    return 0;
}

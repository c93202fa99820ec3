// Chat lines as the server sends them, one a line of the input, each sender, channel and text separated by zero
// bytes: routed into the channels of a chat model (a location, trade and clan channel, trade active), then each
// text split as a typed line would be.
#include "FuzzSupport.h"

#include "model/lobby/MessageManager.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct ChatRouteSession {
    ChatRouteSession()
    {
        FuzzFolder();
        own->SetNick("Kestrel");
        own->clanId = 4;
        SessionState::Instance()->AttachStores({ &own, nullptr, nullptr, nullptr, nullptr });
    }

    IntrusivePtr<Player> own { MakeCounted<Player>() };
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ChatRouteSession session;
    const std::string input(reinterpret_cast<const char*>(data), size);
    MessageManager manager;
    manager.ownNick = session.own->GetNick();
    manager.CreateChannel("", false, false);
    manager.SetActiveChannel(manager.CreateChannel("$t", false, false));
    manager.CreateChannel("$c", false, false);
    std::string target;
    std::string body;
    for (size_t position = 0; position < input.size();) {
        const std::string record = NextPart(input, position, '\n');
        size_t at = 0;
        const std::string sender = NextPart(record, at, '\0');
        const std::string channel = NextPart(record, at, '\0');
        const std::string text = record.substr(at);
        manager.DeliverMessage(MakeCounted<MSGData>(sender, channel, text));
        manager.ParseChatTarget(text, target, body, true);
        if (!text.empty() && text.size() % 7 == 0)
            manager.HideChannels(channel);
    }
    return 0;
}

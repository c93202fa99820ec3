/*
 * Turns tournament actions into chat text of the form "/tournament <verb> <numbers>". Each public
 * function supplies its verb and arguments in a fixed order, and SendTournamentCommand joins them
 * with single spaces and passes on the chat sender's answer.
 */
#include "screens/commerce/TournamentCommands.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"

#include <initializer_list>
#include <string>

namespace {

constexpr const char* kTournamentCommand = "/tournament";

bool SendTournamentCommand(int32_t verb, std::initializer_list<int64_t> numbers)
{
    // Match 2 with results 1 and 3 becomes "/tournament 4 2 1 3".
    std::string command = std::string(kTournamentCommand) + " " + std::to_string(verb);
    for (int64_t number : numbers)
        command += " " + std::to_string(number);
    return SendChatText("", command, true);
}

}

bool SendTournamentNextRound()
{
    return SendTournamentCommand(3, {});
}

bool SendTournamentMatchResult(int32_t match, int32_t result1, int32_t result2)
{
    return SendTournamentCommand(4, { match, result1, result2 });
}

bool SendTournamentCreate(const TournamentSettings& settings)
{
    return SendTournamentCommand(1,
        { settings.flags, settings.areaId, settings.minLevel, settings.maxLevel, settings.roundHours,
            GameClient::Instance()->ToServerTime(settings.startTime) });
}

bool SendTournamentPrizes(const TournamentSettings& settings)
{
    // The stored byte is sent as a signed number, so 255 goes out as -1 and 5 stays 5. Widening
    // the byte directly would send 255.
    const auto artefact = [](uint8_t number) { return static_cast<int64_t>(static_cast<int8_t>(number)); };
    const TournamentSettings::Prize& first = settings.prizes[0];
    const TournamentSettings::Prize& second = settings.prizes[1];
    return SendTournamentCommand(2,
        { first.money, artefact(first.parameters[0]), artefact(first.parameters[1]), artefact(first.parameters[2]),
            second.money, artefact(second.parameters[0]), artefact(second.parameters[1]),
            artefact(second.parameters[2]) });
}

bool SendTournamentDelete()
{
    return SendTournamentCommand(-1, {});
}

bool SendTournamentTimeChoice(uint8_t mask)
{
    return SendTournamentCommand(10, { mask });
}

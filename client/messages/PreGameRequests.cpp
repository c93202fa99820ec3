/*
 * Builds the requests for creating, joining and running a game room, writing any fields in a fixed
 * order and returning the result of SendRequest. Slots, nicks and ids go out as given, since
 * nothing is checked here.
 */
#include "client/messages/PreGameRequests.h"

#include "client/messages/RequestSupport.h"
#include "core/util/file/StreamOperators.h"

bool SendCreateGame(const GameParams& params)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageCreateGame);
    params.Write(*message->body);
    return SendRequest(message);
}

bool SendJoinGame(int64_t gameId, const std::string& text)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageJoinGame);
    *message->body << gameId << text;
    return SendRequest(message);
}

bool SendGameParams(const GameParamsHeader& header)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessageGameParams);
    header.Write(*message->body);
    return SendRequest(message);
}

bool SendPreGameText(const std::string& nick, bool ban)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessagePreGameText);
    *message->body << nick << ban;
    return SendRequest(message);
}

bool SendPreGameSlot(int8_t fromSlot, int8_t toSlot)
{
    // The source slot goes first: a move from 1 to 4 writes 1, then 4.
    IntrusivePtr<DataGram> message = NewRequest(kMessagePreGameSlot);
    *message->body << fromSlot << toSlot;
    return SendRequest(message);
}

bool SendPreGameFlag(int8_t slot, bool open)
{
    IntrusivePtr<DataGram> message = NewRequest(kMessagePreGameFlag);
    *message->body << slot << open;
    return SendRequest(message);
}

bool SendPreGameReady()
{
    // There are no fields to write, so no body is attached here.
    return SendRequest(MakeCounted<DataGram>(kMessagePreGameReady));
}

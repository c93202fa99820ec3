/*
 * Carries one message over a real socket from the scripted peer to the client and runs the
 * client's handler on it, without the client's own update loop taking the frame.
 */
#pragma once

#include "client/GameClient.h"
#include "platform/TcpSocket.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

// The peer sends the message as a frame; the client receives it and dispatches it. The handler's result.
inline bool DeliverFrame(ScriptedPeer& peer, GameClient& client, const IntrusivePtr<DataGram>& message)
{
    constexpr int32_t kTries = 20;
    // The caller's pause setting is put back after the one paused update.
    const bool paused = client.IsIncomingPaused();
    client.SetPauseIncoming(true);
    client.Update();
    client.SetPauseIncoming(paused);
    if (!peer.Send(message)) {
        ADD_FAILURE() << "the peer did not send " << message->type;
        return false;
    }
    IntrusivePtr<SocketClient> socket = client.GetSocket();
    // A poll may bring only part of a frame, hence the repeated tries. The socket is checked anew
    // each time.
    for (int32_t attempt = 0; socket && socket->GetClient() && attempt < kTries; ++attempt) {
        platform::SocketReadiness ready;
        platform::PollSocket(socket->GetClient()->GetSocket(), true, false, ScriptedPeer::kWaitMs, ready);
        socket->Poll(0);
        // The first complete frame is dispatched whatever its type, so none may be waiting from
        // before.
        if (std::optional<NetDatagram> frame = socket->GetClient()->PopReceived())
            return client.Dispatch(DataGramFromStream(frame->payload));
    }
    ADD_FAILURE() << "no frame of " << message->type << " reached the client";
    return false;
}

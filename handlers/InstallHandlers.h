#pragma once

// Registers the message handlers in the dispatch tables, makes the battle controller and installs the hooks through
// which the session and the authorization replies reach the screens. Run at start-up, before the first connection;
// running it again changes nothing.
void InstallHandlers();

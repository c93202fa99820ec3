#pragma once

// Registers the message handlers in the dispatch tables, makes the battle controller and installs the hooks through
// which the session reaches the screens. Run at start-up, before the first connection; running it again changes
// nothing.
void InstallHandlers();

#pragma once

// Registers the message handlers in the dispatch tables and makes the battle controller. Run at start-up, before the
// first connection; running it again changes nothing.
void InstallHandlers();

#pragma once

// Registers the message handlers in the dispatch tables. Run at start-up, before the first connection; running it
// again changes nothing.
void InstallHandlers();

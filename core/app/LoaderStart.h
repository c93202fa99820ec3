#pragma once

#include <string>

// Starts the loader from the configured absolute path. Logs the attempt with prefix followed by the
// returned number: the new process's id, 0 when no loader is configured, -1 when it could not start.
int StartConfiguredLoader(const std::string& prefix);

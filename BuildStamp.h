#pragma once

// The client's build date and time, "Jun 18 2012 10:42:29"; written at every build of the client.
extern const char* const kBuildStamp;

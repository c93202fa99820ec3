/*
 * Hands out paths compiled in from build macros; the two binaries have defaults, while the source
 * folder must come from the build.
 */
#include "support/SourceTree.h"

#ifndef TARVEX_BINARY
#define TARVEX_BINARY ""
#endif
#ifndef TARVEX_ROAD_SERVER
#define TARVEX_ROAD_SERVER ""
#endif

const char* ProjectSourceFolder()
{
    return TARVEX_SOURCE_DIR;
}

const char* ProjectDataFolder()
{
    return TARVEX_SOURCE_DIR "/data";
}

const char* ClientBinaryPath()
{
    return TARVEX_BINARY;
}

const char* RoadServerBinaryPath()
{
    return TARVEX_ROAD_SERVER;
}

#pragma once

// Where the checkout and the build put things. Only SourceTree.cpp is compiled with these paths, so that
// every other file compiles the same in any clone and a compiler cache shares its results between clones.
const char* ProjectSourceFolder();
// The checkout's data tree.
const char* ProjectDataFolder();
// The built client; empty where the client is not part of the build.
const char* ClientBinaryPath();
// The built road server (tools/LoginRoadServer.cpp).
const char* RoadServerBinaryPath();

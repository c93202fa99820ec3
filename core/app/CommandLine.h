#pragma once

#include <cstdint>
#include <string>

// The command line that the loader hands over, the program's name counted.
int32_t GetCommandLineArgCount();

// In the program's code page; an empty text when there is no such argument.
std::string GetCommandLineArg(int32_t index);

// The folder of the running executable, without a final separator.
std::string GetExecutableFolder();

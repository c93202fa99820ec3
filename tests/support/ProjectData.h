#pragma once

#include <initializer_list>
#include <string>

// Links the source tree's data folder as the working folder's "data"; the reason when it cannot, else empty.
std::string LinkProjectData();

// Links only the named folders of the source tree's data folder under the working folder's "data".
std::string LinkProjectData(std::initializer_list<const char*> folders);

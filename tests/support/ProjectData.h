#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Links the source tree's data folder as the working folder's "data"; the reason when it cannot, else empty.
std::string LinkProjectData();

// Links only the named folders of the source tree's data folder under the working folder's "data".
std::string LinkProjectData(std::initializer_list<const char*> folders);

// A damaged data tree under the working folder's "data": the source tree's files linked one by one, but the named
// ones (paths inside data/, such as "-gui/loginscreen.xml") copied and cut in half.
std::string LinkDamagedProjectData(const std::vector<std::string>& cutFiles);

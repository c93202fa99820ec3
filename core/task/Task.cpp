/*
 * Stores the given name in the field inherited from Named.
 */
#include "core/task/Task.h"

Task::Task(const std::string& taskName)
{
    name = taskName;
}

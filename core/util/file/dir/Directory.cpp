/*
 * Walks a folder from a copy of its listing held in memory. Open checks that the path is a folder,
 * FindFirstEntry loads the entries, and FindNextEntry and the getters then work through m_current
 * without asking the file system again. Calls out of that order are logged and answered with
 * false, kEntryNone or an empty string. CollectFiles builds a file search on top of this.
 */
#include "core/util/file/dir/Directory.h"

#include "core/log/Error.h"
#include "core/log/LogLine.h"
#include "core/util/xml/TextHelpers.h"
#include "platform/Folders.h"
#include "platform/SystemInfo.h"

bool BaseDirectory::Open(const std::string&)
{
    return false;
}

bool BaseDirectory::Close()
{
    return false;
}

Directory::Directory(const std::string& path)
{
    // The result is lost here, so callers learn of a failure from IsOpen or from FindFirstEntry
    // returning false.
    Open(path);
}

Directory::~Directory()
{
    Close();
}

bool Directory::Open(const std::string& path)
{
    if (m_open)
        Close();
    // Stored before the check, so that later messages can name a path that failed to open.
    m_path = path;
    platform::PathType type = platform::GetPathType(path);
    if (type == platform::PathType::Missing) {
        int code = platform::GetLastSystemError();
        LogLine(LogLevelError) << "Failed to get attributes of directory " << Quoted(path) << " " << SystemError(code);
        return false;
    }
    // A path that exists but is no folder gives false without a log line.
    m_open = type == platform::PathType::Folder;
    return m_open;
}

bool Directory::Close()
{
    m_entries.clear();
    m_current = 0;
    m_searching = false;
    m_open = false;
    return true;
}

bool Directory::FindFirstEntry()
{
    if (!m_open) {
        LogEntryError("Directory " + Quoted(m_path) + " is not opened.", std::source_location::current());
        return false;
    }
    m_entries.clear();
    m_current = 0;
    std::vector<platform::FolderEntry> listed;
    m_searching = platform::ListFolder(m_path, listed);
    if (!m_searching) {
        int code = platform::GetLastSystemError();
        LogLine(LogLevelError) << "Failed to list directory " << Quoted(m_path) << " " << SystemError(code);
        return false;
    }
    for (platform::FolderEntry& entry : listed)
        m_entries.push_back({ std::move(entry.name), entry.isFolder });
    // An empty folder gives false too, but m_searching stays true, so the getters then report no
    // entry without logging an error.
    return !m_entries.empty();
}

bool Directory::FindNextEntry()
{
    if (!HasCurrentEntry())
        return false;
    // At the end the last entry stays the current one.
    if (m_current + 1 >= m_entries.size())
        return false;
    ++m_current;
    return true;
}

BaseDirectory::EEntryType Directory::GetEntryType()
{
    if (!HasCurrentEntry() || m_current >= m_entries.size())
        return kEntryNone;
    return m_entries[m_current].isFolder ? kEntryFolder : kEntryFile;
}

std::string Directory::GetEntryName()
{
    if (!HasCurrentEntry() || m_current >= m_entries.size())
        return "";
    return m_entries[m_current].name;
}

std::string Directory::GetEntryFullName()
{
    if (!HasCurrentEntry() || m_current >= m_entries.size())
        return "";
    return m_path + "/" + m_entries[m_current].name;
}

// The default argument is evaluated at the call, so the log section names the calling method. True
// means only that a listing was loaded; it may be empty, which is why the getters also check
// m_current.
bool Directory::HasCurrentEntry(const std::source_location& location)
{
    if (!m_open) {
        LogEntryError("Directory " + Quoted(m_path) + " is not opened.", location);
        return false;
    }
    if (!m_searching) {
        LogEntryError("Directory " + Quoted(m_path) + " pointer not set.", location);
        return false;
    }
    return true;
}

void Directory::LogEntryError(const std::string& text, const std::source_location& location)
{
    std::lock_guard lock(GlobalLog::Instance()->GetLock());
    IntrusivePtr<Log> log = GlobalLog::Instance()->GetLog();
    LogSection section(log, SourceSectionName(location), "", true);
    *log << LogLevelError << text << EndLine;
}

// Appends to files without clearing it. A folder that cannot be opened adds nothing. With ending
// ".xml", entry "b.xml" of folder "a" gives "a/b.xml", while a subfolder named "c.xml" is only
// searched, and only with recurse.
void CollectFiles(const std::string& folder, const std::string& ending, std::vector<std::string>& files, bool recurse)
{
    IntrusivePtr<Directory> directory = MakeCounted<Directory>(folder);
    for (bool found = directory->FindFirstEntry(); found; found = directory->FindNextEntry()) {
        std::string name = directory->GetEntryName();
        bool isFolder = directory->GetEntryType() == BaseDirectory::kEntryFolder;
        if (!isFolder && name.ends_with(ending))
            files.push_back(folder + "/" + name);
        else if (recurse && isFolder)
            CollectFiles(folder + "/" + name, ending, files, true);
    }
}

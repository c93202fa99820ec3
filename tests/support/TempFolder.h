#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Its path is registered as a native folder, so the file classes use it as it is.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

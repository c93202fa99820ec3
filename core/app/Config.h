#pragma once

#include "core/app/AuthServerAddress.h"
#include "core/object/Singleton.h"

#include <cstdint>
#include <memory>
#include <string>

// The maker's web site, opened from the main menu until config.xml names another.
inline constexpr const char* kDefaultHomeLink = "https://tarvex.example/";

inline constexpr const char* kConfigFileName = "config.xml";

// What a numeric setting may be: a value outside is clamped when the file is read.
struct SettingRange {
    double min { 0.0 };
    double max { 0.0 };
    // A value below asks for nothing in particular: the setting keeps what it had.
    bool belowKeeps { false };
};

inline constexpr SettingRange kWindowWidthRange { 640, 16384 };
inline constexpr SettingRange kWindowHeightRange { 480, 16384 };
inline constexpr SettingRange kVolumeRange { 0, 1 };
// A frame limit of 0 or less is none: the default stays, and start-up caps it.
inline constexpr SettingRange kMaxFpsRange { 1, 1000, true };

// The settings shared by every player of the machine.
struct ConfigData {
    bool fullScreen { true };
    int32_t windowWidth { 800 };
    int32_t windowHeight { 600 };
    bool systemCursor { true };
    bool languageDetected { false };
    bool debugInfo { false };
    std::string language;
    int32_t maxFps { 300 };
    float soundVolume { 0.5f };
    float musicVolume { 0.5f };
    std::string homeLink { kDefaultHomeLink };
    // The absolute path of the loader started when the program is not started by it; none by default.
    std::string loaderPath;
    // Where start-up fetches the authorization server's address from: a host name, optionally with ":port".
    std::string addressFileHost { kAddressFileHost };
};

// config.xml in the storage folder: read on first use, written back at exit.
class Config {
public:
    Config();
    virtual ~Config();

    static Config* Instance() { return Singleton<Config>::Instance(); }

    bool Load();
    // Writes a temporary file and renames it over config.xml, so the old file stays whole until then.
    bool Save();

    std::unique_ptr<ConfigData> data;
};

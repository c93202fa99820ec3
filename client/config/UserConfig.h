#pragma once

#include "client/config/EquipPresetTable.h"
#include "client/config/UserSettings.h"
#include "core/object/Singleton.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Each nick's options, shop favourites and equipment presets, kept in one file per nick.
class UserConfig {
public:
    // Seven days in file-time units.
    static constexpr int64_t kFavouriteLifetime = 6048000000000LL;

    UserConfig() = default;
    virtual ~UserConfig();

    static UserConfig* Instance() { return Singleton<UserConfig>::Instance(); }

    // The nick's file name: bytes outside the nick characters become "%XX", so the name stays in its folder.
    static std::string MakeFileName(const std::string& nick);

    // Starts from the defaults; true when a document with the root "userconfig" was read.
    bool Load(const std::string& fileName);
    // Replaces the file in one step: a save that fails leaves the old file as it was, and gives false.
    bool Save();
    void TouchShopFavourite(uint16_t protoId);
    // Favourites bought within the last seven days, in ascending id order.
    std::vector<uint16_t> GetShopFavourites() const;

    const std::string& GetFileName() const { return m_fileName; }
    // The whole document as Save writes it.
    std::string Format() const;

    UserSettings settings;
    EquipPresetTable presets;

private:
    void ReadElements(const XMLElement& root);
    void ReadShopFavourites(const XMLElement& element);
    std::string WriteShopFavourites() const;

    std::string m_fileName;
    std::map<uint16_t, int64_t> m_shopFavourites;
};

#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "media/Font.h"
#include "media/SceneNode.h"
#include "model/lobby/ShopCart.h"
#include "model/world/UnitFaceManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The shop's checkout: one row per cart entry with its picture, price and count, the player's coins against the
// cart's total, and buying, removing, recharging and the free-cash page. The cart stays the open shop's.
class CheckOutScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/checkoutscreen.xml";
    static constexpr int32_t kGridRows = 5;
    static constexpr float kCellWidth = 300.0f;
    static constexpr float kCellHeight = 92.0f;
    // The arrow between a look and the unit that gets it.
    static constexpr const char* kArrowTexture = "/texture/gui/screen/gui1.png";

    // One listed cart entry.
    struct CartRow {
        int32_t kind { ShopCart::kKindStuff };
        // Face rows: the team unit; 0 for the other kinds.
        uint16_t unit { 0 };
        // The goods, face element or ability id.
        uint16_t id { 0 };
        // 1 for face rows.
        uint16_t count { 1 };
        // Face rows: the days of the face section's goods; 0 otherwise.
        int32_t days { 0 };
        // One piece after the discount; a face row its slot's change.
        int32_t price { 0 };
    };

    CheckOutScreen();
    ~CheckOutScreen() override;

    // The coins, the total and whether buy and remove may be pressed.
    void UpdateMoneyLabels();
    void RefreshMoneyLabels() { UpdateMoneyLabels(); }
    // Rebuilds the rows, the unit looks and the grid from the cart; the selection and the scroll stay.
    void Refresh();

    void OnBuyClicked();
    void OnRemoveClicked();
    void OnCloseClicked();

    // The price of all pieces in yellow with the coin icon.
    static std::string FormatPrice(const CartRow& row);
    // "x" and the count, shown for more than one piece.
    static std::string FormatCount(const CartRow& row);
    // The count, " x " and the piece's price in yellow, shown for more than one piece.
    static std::string FormatDetail(const CartRow& row);

    const IntrusivePtr<ShopCart>& GetCart() const { return m_cart; }
    int64_t GetTotal() const { return m_total; }
    const std::vector<CartRow>& GetRows() const { return m_rows; }
    IntrusivePtr<GUIGrid> GetGrid() const { return m_grid; }
    const std::array<IntrusivePtr<SceneNode>, ShopCart::kUnitCount>& GetUnitNodes() const { return m_unitNodes; }

private:
    void BuildRows();
    void BuildUnitLooks();
    IntrusivePtr<SceneNode> BuildPicture(const CartRow& row, std::string& hint) const;
    IntrusivePtr<GUIGridItem> BuildItem(const CartRow& row, const IntrusivePtr<Font>& small,
        const IntrusivePtr<Font>& large) const;

    IntrusivePtr<ShopCart> m_cart;
    int64_t m_total { 0 };
    IntrusivePtr<GUIComponent> m_buyButton;
    IntrusivePtr<GUIComponent> m_removeButton;
    std::array<IntrusivePtr<UnitFaceManager>, ShopCart::kUnitCount> m_unitLooks;
    std::array<IntrusivePtr<SceneNode>, ShopCart::kUnitCount> m_unitNodes;
    std::array<float, ShopAssortment::kPartCount> m_priceFactors { 1.0f, 1.0f, 1.0f };
    IntrusivePtr<GUIGrid> m_grid;
    std::vector<CartRow> m_rows;
};

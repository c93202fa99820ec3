/*
 * Carries one page number, set at construction and without a setter.
 */
#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// A page of market lots.
class MarketPage : public Object {
public:
    explicit MarketPage(int32_t page = 0) : m_page(page) { }

    int32_t GetPage() const { return m_page; }

private:
    int32_t m_page { 0 };
};

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// One value for a placeholder of a language text; it knows its own kind, so a wrong placeholder is caught.
struct FormatArgument {
    enum EKind : int32_t {
        kSigned,
        kUnsigned,
        kReal,
        kText,
    };

    FormatArgument(int32_t value)
        : kind(kSigned)
        , integer(value)
    {
    }
    FormatArgument(int64_t value)
        : kind(kSigned)
        , integer(value)
    {
    }
    FormatArgument(uint32_t value)
        : kind(kUnsigned)
        , natural(value)
    {
    }
    FormatArgument(uint64_t value)
        : kind(kUnsigned)
        , natural(value)
    {
    }
    FormatArgument(double value)
        : kind(kReal)
        , real(value)
    {
    }
    FormatArgument(const char* value)
        : kind(kText)
        , text(value ? value : "")
    {
    }
    FormatArgument(std::string value)
        : kind(kText)
        , text(std::move(value))
    {
    }

    EKind kind;
    int64_t integer { 0 };
    uint64_t natural { 0 };
    double real { 0.0 };
    std::string text;
};

// The printf conversions that language texts use: %d, %u, %s, %f, %.Nf, %I64d, %% and the zero-padded %0Nd and
// %0Nu, placeholder n taking argument n. A placeholder without a matching argument, or one of another form, stays
// in the text as written; the first time a text does that, it is logged. No language text reaches the C library's formatting.
std::string FormatText(const std::string& format, std::initializer_list<FormatArgument> arguments);

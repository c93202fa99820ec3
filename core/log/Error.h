#pragma once

#include "core/log/LogLevel.h"
#include "core/object/BaseCounted.h"

#include <string>

// An error that describes itself and carries its log level.
class Error : public Counted {
public:
    virtual LogLevel GetLevel() const = 0;
    virtual std::string Describe() const = 0;
};

// An error code of the operating system (errno).
class SystemError : public Error {
public:
    explicit SystemError(int code);

    LogLevel GetLevel() const override { return LogLevelError; }
    std::string Describe() const override;
    int GetCode() const { return m_code; }

private:
    int m_code { 0 };
};

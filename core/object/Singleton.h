#pragma once

#include <cstdlib>
#include <string>
#include <typeinfo>

struct Empty { };

// Ends the process after a destroyed singleton was asked for; logs a fatal line when it still can.
[[noreturn]] void ReportSingletonUsedAfterExit(const std::type_info& type);

constexpr int kSingletonUsedAfterExitCode = 3;

// Created on first use, destroyed by the C runtime's exit list in reverse order of first use.
template<class T, class E = Empty>
class Singleton : public T {
public:
    static T* Instance()
    {
        if (s_instance)
            return s_instance;
        if (s_destroyed)
            ReportSingletonUsedAfterExit(typeid(T));
        s_instance = new Singleton();
        std::atexit(&Destroy);
        return s_instance;
    }

    static bool IsDestroyed() { return s_destroyed; }
    // Without creating it.
    static bool Exists() { return s_instance != nullptr; }

private:
    Singleton() = default;

    static void Destroy()
    {
        T* instance = s_instance;
        if (instance)
            delete static_cast<Singleton*>(instance);
        s_destroyed = true;
        s_instance = nullptr;
    }

    static inline T* s_instance { nullptr };
    static inline bool s_destroyed { false };
};

#pragma once

// Puts environment variables back as they were when the guard goes: a test
// that sets variables for the code under test (an audio driver, a proxy
// rule, a home folder, a language) leaves the process's environment to the next test unchanged.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // Sets the variable; its value from before the guard's first change of
    // it comes back with the guard.
    void set(const char* name, const std::string& value)
    {
        save(name);
        ::setenv(name, value.c_str(), 1);
    }
    // Removes the variable, likewise until the guard goes.
    void unset(const char* name)
    {
        save(name);
        ::unsetenv(name);
    }

private:
    void save(const char* name)
    {
        if (m_saved.find(name) == m_saved.end()) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace testsupport

#pragma once

// The passwords the user typed for encrypted sources during this run, and the sources whose
// question was cancelled (not asked again). Kept in memory only, never logged or written
// anywhere, and wiped when the program ends. Each is kept under the source's path and under the
// path of each copy made with it: such a copy is encrypted as its source, and a viewer needs the
// password to open it. Used from the jobs' threads and the user-interface thread.

#include <map>
#include <mutex>
#include <set>
#include <string>

class TypedPasswords {
public:
    TypedPasswords() = default;
    TypedPasswords(const TypedPasswords&) = delete;
    TypedPasswords& operator=(const TypedPasswords&) = delete;
    ~TypedPasswords();

    // The password kept for `path`, or ""; the caller wipes its copy.
    std::string For(const std::string& path) const;
    void Keep(const std::string& path, const std::string& password);
    void Decline(const std::string& path);
    bool Declined(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_passwords;
    std::set<std::string> m_declined;
};

// The program's one store.
TypedPasswords& Passwords();

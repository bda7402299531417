/*
 * Guards a map of passwords and a set of declined paths with one mutex, held for the whole of each
 * lookup or change.
 */
#include "dialogs/TypedPasswords.h"

#include "core/WipeText.h"

TypedPasswords::~TypedPasswords()
{
    for (auto& [path, password] : m_passwords)
        WipeText(password);
}

std::string TypedPasswords::For(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_passwords.find(path);
    return it == m_passwords.end() ? std::string() : it->second;
}

void TypedPasswords::Keep(const std::string& path, const std::string& password)
{
    const std::lock_guard lock(m_mutex);
    std::string& kept = m_passwords[path];
    // Wiped before the assignment, which may free the old buffer with the former password still in
    // it.
    WipeText(kept);
    kept = password;
    // A password ends an earlier refusal; Decline, in turn, leaves a kept password in place.
    m_declined.erase(path);
}

void TypedPasswords::Decline(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    m_declined.insert(path);
}

bool TypedPasswords::Declined(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_declined.count(path) != 0;
}

TypedPasswords& Passwords()
{
    // Built on the first call, which C++ makes safe from several threads at once.
    static TypedPasswords store;
    return store;
}

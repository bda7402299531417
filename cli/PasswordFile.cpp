#include "PasswordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "JsonText.h"

namespace {

void Wipe(std::string& text)
{
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
}

} // namespace

Password::~Password()
{
    Wipe(m_text);
}

bool Password::Read(const std::string& path, std::string& error)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Read a byte at a time up to the line end: nothing past the first line is taken in, and
    // no buffer but this one ever holds the password.
    m_text.reserve(1024);
    char c = 0;
    ssize_t got = 0;
    while (fd >= 0 && (got = ::read(fd, &c, 1)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || c == '\n')
            break;
        if (m_text.size() == m_text.capacity()) {
            // Grown by hand, so that the old buffer is wiped before it is given back.
            std::string larger;
            larger.reserve(m_text.capacity() * 2);
            larger = m_text;
            Wipe(m_text);
            m_text.swap(larger);
        }
        m_text += c;
    }
    const int readError = fd < 0 || got < 0 ? errno : 0;
    if (fd >= 0 && !standardInput)
        ::close(fd);
    if (readError != 0) {
        error = "the password cannot be read from " + (standardInput ? std::string("standard input") : TextName(path))
                + ": " + std::strerror(readError);
        return false;
    }
    if (!m_text.empty() && m_text.back() == '\r')
        m_text.pop_back();
    return true;
}

#include "PasswordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "JsonText.h"
#include "WholeWrite.h"
#include "core/WipeText.h"

namespace {

// Typing on a terminal: asked for, and not echoed while it is typed.
class QuietTerminal {
public:
    explicit QuietTerminal(int fd) : m_fd(fd)
    {
        if (!::isatty(fd) || ::tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_bQuiet = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        if (m_bQuiet)
            WriteWhole(STDERR_FILENO, "Password: ");
    }
    ~QuietTerminal()
    {
        if (!m_bQuiet)
            return;
        ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        WriteWhole(STDERR_FILENO, "\n");
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_bQuiet = false;
};

} // namespace

Password::~Password()
{
    WipeText(m_text);
}

bool Password::Read(const std::string& path, std::string& error)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // What the terminal is asked below would change errno.
    const int openError = fd < 0 ? errno : 0;
    const QuietTerminal terminal(fd);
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
            WipeText(m_text);
            m_text.swap(larger);
        }
        m_text += c;
    }
    const int readError = fd < 0 ? openError : got < 0 ? errno : 0;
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

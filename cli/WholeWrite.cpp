/*
 * Calls write until the view is empty, cutting the bytes taken off its front each time.
 */
#include "WholeWrite.h"

#include <cerrno>
#include <unistd.h>

bool WriteWhole(int fd, std::string_view text, const std::function<void()>& interrupted)
{
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            if (interrupted)
                interrupted();
            continue;
        }
        // Zero counts as a refusal too: retrying it could spin forever.
        if (put <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

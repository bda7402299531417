// A temporary output appears under its temporary name only once it is locked: another run's
// sweep of stale temporary files, which removes those held by no repair, never finds it between
// its creation and its lock. The folder is watched: the name must come by a rename of a file
// created under a name no sweep takes, never by the creation of a file under that name.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli/StaleTemporaries.h"
#include "core/OutputFile.h"

namespace {

struct FolderEvent {
    uint32_t mask;
    std::string name;
};

std::vector<FolderEvent> ReadEvents(int fd)
{
    std::vector<FolderEvent> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            events.push_back({event->mask, event->len > 0 ? std::string(event->name) : std::string()});
            p += sizeof(inotify_event) + event->len;
        }
    }
    return events;
}

TEST(TemporaryNaming, TemporaryNameAppearsOnlyOnceLocked)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dovrel-naming-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);

    OutputFile output;
    ASSERT_TRUE(output.Create(folder + "/report.pdf", FileIdentity{}));
    output.Write("%PDF-1.4\n");
    ASSERT_TRUE(output.Commit(false, [] { return false; }));

    size_t temporaryArrivals = 0;
    for (const FolderEvent& event : ReadEvents(watch)) {
        if (!IsTemporaryName(event.name))
            continue;
        EXPECT_FALSE(event.mask & IN_CREATE) << event.name << " was created under its temporary name";
        temporaryArrivals += (event.mask & IN_MOVED_TO) != 0;
    }
    EXPECT_EQ(temporaryArrivals, 1u);
    ::close(watch);
    std::filesystem::remove_all(folder);
}

} // namespace

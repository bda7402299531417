#pragma once

#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted over a folder for the length of a test. Needs root; Mounted() tells.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, unsigned long flags, const std::string& options) : m_folder(folder)
    {
        m_bMounted = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~TmpfsMount()
    {
        if (m_bMounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_bMounted; }

private:
    std::string m_folder;
    bool m_bMounted = false;
};

#include "TerminalHost.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <unistd.h>

void TerminalHost::ShowMessage(const std::string&)
{
    // The job's message comes back in its result, and the file's line says it (main.cpp):
    // printing it here too would say it twice.
}

bool TerminalHost::AskYesNo(const std::string& text)
{
    if (m_overwrite != CliOptions::Overwrite::Ask)
        return m_overwrite == CliOptions::Overwrite::Always;
    // Nobody to answer: keep the existing file.
    if (!::isatty(STDIN_FILENO))
        return false;
    std::cerr << text << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

std::string TerminalHost::TempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

std::tm TerminalHost::LocalTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

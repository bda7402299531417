#pragma once

#include <string>
#include <string_view>

// The password of encrypted sources, read from a file or standard input so that it never shows
// on the command line. Its text is wiped when the run ends.
class Password {
public:
    Password() = default;
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    ~Password();

    // The first line of `path` ("-": standard input) without its line end. False, with the
    // reason in `error`, when it cannot be read.
    bool Read(const std::string& path, std::string& error);
    std::string_view Text() const { return m_text; }

private:
    std::string m_text;
};

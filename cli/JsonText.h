#pragma once

#include <string>
#include <string_view>

// bytes as a JSON string, quotes included. Quotes, backslashes and control characters are
// escaped; valid UTF-8 passes as it is; each byte that is not part of valid UTF-8 (a file
// name in another encoding) becomes \udcXX, XX being the byte, so a script can get the exact
// name back (Python: os.fsencode).
std::string JsonString(std::string_view bytes);

// bytes for a line of text on a terminal: backslashes and control characters are escaped as
// the activity log escapes them (\\, \n, \r, \t, else \xNN), and so is each byte that is not
// part of valid UTF-8 and each C1 control character, so that a name stays on its line and
// never reaches the terminal as a command; valid UTF-8 passes as it is.
std::string TextName(std::string_view bytes);

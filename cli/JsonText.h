#pragma once

#include <string>
#include <string_view>

// bytes as a JSON string, quotes included. Quotes, backslashes and control characters are
// escaped; valid UTF-8 passes as it is; each byte that is not part of valid UTF-8 (a file
// name in another encoding) becomes \udcXX, XX being the byte, so a script can get the exact
// name back (Python: os.fsencode).
std::string JsonString(std::string_view bytes);

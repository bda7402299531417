#pragma once

// Ctrl-C, a closed terminal or a kill end the program at once with 128 + the signal's number;
// the output being written then goes too: it has not taken its final name yet, so nothing cut
// is ever left under that name.
void EndOnSignals();

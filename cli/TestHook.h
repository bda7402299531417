#pragma once

#include <string_view>

// Points where the tests of the program make it act at a precise moment, asked for in the
// environment variable DOVREL_REPAIR_TEST_HOOK (read once, by LoadTestHooks). Without it,
// nothing happens. Its value is one or more POINT=ACTION, separated by ';'.
//   POINT   check:K    the run is about to start its K-th worker (counted from 1), before it
//                      looks for an end signal
//           start:K    the same, after it looked
//           forked:K   in the K-th worker's new process, right after the fork, before it ties
//                      its end to the run's
//           started:K  the K-th worker has just been started
//           temporary:NAME  the temporary file of the output named NAME ('*': any) has just
//                      been created, and the parent has been told of it
//           named:NAME  that output has just taken its final name
//   ACTION  signal:N   the process raises signal N
//           signal-parent:N  the process sends signal N to its parent, then waits (at most a
//                      minute) for the parent to end
//           error:N    (start:K only) the start fails with the system's error number N
//           hold       the process waits for a signal, at most 20 seconds, then goes on (so
//                      a test whose signal never came fails instead of hanging)
//           hold:FIFO  the same, after writing its process id and a newline into FIFO
// Only the program the tests drive has them (DOVREL_REPAIR_TEST_HOOKS); the installed one
// obeys no such variable.
#ifdef DOVREL_REPAIR_TEST_HOOKS
void LoadTestHooks();
// Returns the error number of an error:N action, else 0.
int TestHookAt(std::string_view point, std::string_view which);
#else
inline void LoadTestHooks() {}
inline int TestHookAt(std::string_view, std::string_view)
{
    return 0;
}
#endif

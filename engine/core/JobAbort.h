#pragma once

// Thrown inside a repair job to end it early; RepairFile catches it, closes the source, drops
// the unfinished output and returns 0. It never leaves the engine.
struct JobAbort {
    enum Reason { EndRequested, SourceNotRead, DestinationNotWritten, NoPageRecovered };
    Reason reason;
    // The system's error number when the system refused a read or a write, else 0.
    int systemError = 0;
};

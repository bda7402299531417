/*
 * Keeps the one table that ties each target's name to its entry function, and searches it by name.
 */
#include "FuzzTargets.h"

const std::vector<FuzzTarget>& FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"repair_job", FuzzRepairJob},
        {"record_page", FuzzRecordPage},
        {"record_catalog", FuzzRecordCatalog},
        {"parse_trailer", FuzzParseTrailer},
        {"parse_kids", FuzzParseKids},
        {"parse_decimal", FuzzParseDecimal},
        {"stream_dictionary", FuzzStreamDictionary},
        {"object_stream", FuzzObjectStream},
    };
    return targets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name)
{
    // The result points into the static table, so it stays valid between calls; an unknown name
    // gives null.
    for (const FuzzTarget& target : FuzzTargets()) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

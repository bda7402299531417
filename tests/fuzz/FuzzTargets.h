#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One fuzz target: feeds the fuzzer's bytes to a part of the engine and returns "" when every
// check held, else what went wrong. Crashes and sanitizer reports speak for themselves.
using FuzzEntry = std::string (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
    std::string_view name; // also the folder of its corpus and crash files
    FuzzEntry entry;
};

// Every target, by name: the fuzzer programs and the replay test share this list.
const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(std::string_view name);

// The whole job: RepairFile in save mode on a file holding the bytes, overwrite answered Yes.
std::string FuzzRepairJob(const uint8_t* data, size_t size);
// The record parsers, each called wherever the scan would call it, in file order.
std::string FuzzRecordPage(const uint8_t* data, size_t size);
std::string FuzzRecordCatalog(const uint8_t* data, size_t size);
std::string FuzzParseTrailer(const uint8_t* data, size_t size);
std::string FuzzParseKids(const uint8_t* data, size_t size);
// ParseDecimal against the C library's conversion.
std::string FuzzParseDecimal(const uint8_t* data, size_t size);
// The readers of object streams: a stream dictionary, its data decoded, its index sliced.
std::string FuzzStreamDictionary(const uint8_t* data, size_t size);
std::string FuzzObjectStream(const uint8_t* data, size_t size);

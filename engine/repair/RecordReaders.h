#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PdfDictionary.h"
#include "core/SourceReader.h"
#include "core/StandardSecurity.h"
#include "repair/ObjectIndex.h"
#include "repair/ScanFindings.h"

// Readers of the scan's records, for the copy and the page order alike: they touch only what
// they are given.

bool IsPageTreeNode(const PdfDictionary& dictionary);
// Holds an entry of a name or number tree's node or of a form field: no page or page-tree node.
bool IsTreeOrFieldNode(const PdfDictionary& dictionary);
bool ReadObjectDictionary(const ScanFindings& found, const ObjectIndex& index, int64_t number,
                          PdfDictionary& dictionary, SourceReader& reader);
bool ReadNewestObject(const ScanFindings& found, const ObjectIndex& index, int64_t number, std::vector<uint8_t>& bytes,
                      SourceReader& reader);
bool ReadRecordBytes(const ObjectRecord& record, std::vector<uint8_t>& bytes, SourceReader& reader);
// The dictionary that follows an object's header line; where its "<<" lies in the bytes.
std::optional<size_t> ParseObjectDictionary(const std::vector<uint8_t>& bytes, PdfDictionary& dictionary);

// The /Info of the trailer in effect, else of the newest trailer that names one still there.
int64_t InfoNamedByTrailers(const ScanFindings& found, const ObjectIndex& index);

// Reads n bytes of source from offset like a base-10 string-to-long conversion (see
// PDF_Repair::ParseDecimal).
int32_t ParseDecimalIn(SourceReader& source, uint64_t offset, uint64_t n);

// A value's text as it must stand in object `to`: strings encrypted with that object's key.
std::string MovedStrings(const std::optional<StandardSecurity>& security, int64_t from, int64_t to,
                         std::string_view text);

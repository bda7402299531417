/*
 * Frames a worker's side messages as NUL-delimited records on standard output, and takes them
 * apart again on the reading side. Both report functions go through WriteRecord; SplitWorkerOutput
 * undoes the framing over all the bytes collected, so records may stand before, between or after
 * pieces of the line.
 */
#include "WorkerReport.h"

#include <cstring>
#include <unistd.h>

#include "WholeWrite.h"

namespace {

void WriteRecord(char kind, const char* text, size_t length) noexcept
{
    const char head[2] = {'\0', kind};
    const char end = '\0';
    // Raw writes: a worker's line goes through no buffer either, so the order holds.
    (void)(WriteWhole(STDOUT_FILENO, {head, 2}) && WriteWhole(STDOUT_FILENO, {text, length})
           && WriteWhole(STDOUT_FILENO, {&end, 1}));
}

} // namespace

void ReportTemporary(const char* path) noexcept
{
    WriteRecord('T', path, std::strlen(path));
}

void ReportStartFailure(int error) noexcept
{
    // Digits are made by hand, last one first, because std::to_string may allocate, which is not
    // async-signal-safe: 13 puts '3' at index 15 and '1' at 14, leaving n at 14 and a length of 2.
    char digits[16];
    size_t n = sizeof digits;
    unsigned value = error > 0 ? static_cast<unsigned>(error) : 0;
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n > 0);
    WriteRecord('E', digits + n, sizeof digits - n);
}

WorkerOutput SplitWorkerOutput(const std::string& bytes)
{
    WorkerOutput output;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t mark = bytes.find('\0', i);
        output.line.append(bytes, i, mark == std::string::npos ? std::string::npos : mark - i);
        if (mark == std::string::npos || mark + 1 >= bytes.size())
            break;
        const char kind = bytes[mark + 1];
        size_t end = bytes.find('\0', mark + 2);
        std::string value = bytes.substr(mark + 2, end == std::string::npos ? std::string::npos : end - mark - 2);
        // Fewer than ten digits, at most 999999999, keep stoi within int.
        if (kind == 'T')
            output.temporary = value;
        else if (kind == 'E' && !value.empty() && value.size() < 10
                 && value.find_first_not_of("0123456789") == std::string::npos)
            output.startError = std::stoi(value);
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    return output;
}

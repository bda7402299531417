/*
 * Gives the fuzz targets a folder of their own and plain helpers to write and read whole files or
 * parts of them. The folder is made on the first call of Get, and failures of the helpers show as
 * false or as missing bytes, not as exceptions of their own.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

ScratchFolder& ScratchFolder::Get()
{
    static ScratchFolder folder;
    return folder;
}

ScratchFolder::ScratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dovrel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    // mkdtemp has replaced the XXXXXX in place, so pattern now holds the real name.
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Flushing here brings out write errors that would otherwise surface only in the destructor,
    // unseen.
    return static_cast<bool>(out.flush());
}

std::string ReadWholeFile(const std::string& path)
{
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? std::string() : ReadFilePart(path, 0, static_cast<size_t>(size));
}

std::string ReadFilePart(const std::string& path, uint64_t offset, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    // A read past the end keeps just the bytes that arrived; a failed open leaves none.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

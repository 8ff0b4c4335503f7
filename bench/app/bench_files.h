#pragma once
// The files the app benchmarks read and write: in one folder on a memory
// file system when there is one, so that both sides of a comparison meet
// the same file system and no disk.
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel::bench {

// The folder (made once; $TMPDIR, else /dev/shm, else /tmp) and a path in it.
const std::string& BenchFolder();
std::string BenchPath(const std::string& name);

// Writes bytes to a file with one fwrite; false on failure.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file with one fread into `buffer` (grown to fit); the bytes read.
size_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& buffer);

// A little-endian baseline TIFF of one interleaved RGB 8-bit frame, one row
// per strip (the strip size libtiff writes by default is about that), made
// once; its path.
const std::string& RgbTiff(int width, int height);

}  // namespace vandrel::bench

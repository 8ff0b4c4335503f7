#pragma once
// MD5 digest (RFC 1321) of a byte range: the integrity check of update
// files. An unkeyed digest only catches damage; it proves nothing about who
// made the file.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vandrel {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest Md5(const uint8_t* data, size_t length);

}  // namespace vandrel

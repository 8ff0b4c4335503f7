#pragma once
// The file seam: whether a file exists, text files and files read as bytes,
// opened by wide path.
#include <cstdio>

#include "win/win_types.h"

namespace vandrel::win {

class Files {
  public:
    virtual ~Files() = default;
    // True when something exists at `path`.
    virtual bool Exists(const WCHAR* path) = 0;
    // The file opened for text appending ("at") or writing ("wt"); null when it
    // cannot be opened. The caller owns the stream.
    virtual std::FILE* OpenText(const WCHAR* path, bool append) = 0;
    // The file opened for reading its bytes ("rb"); null when it cannot be
    // opened. The caller owns the stream.
    virtual std::FILE* OpenBinaryRead(const WCHAR* path) = 0;
};

}  // namespace vandrel::win

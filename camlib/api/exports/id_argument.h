#pragma once
// A camera identifier as an export receives it (VANDRELCAM_IDCHAR text: UTF-8
// on Linux, wide on Windows) turned into the library's UTF-8 text. Linux:
// id_argument_linux.cpp; Windows: id_argument_windows.cpp.
#include <string>

#include "vandrelcam.h"

namespace vandrel {

class IdArgument {
  public:
    explicit IdArgument(const VANDRELCAM_IDCHAR* id);
    // Null for a null identifier.
    const char* get() const { return null_ ? nullptr : text_.c_str(); }
    // "" for a null identifier.
    const char* text() const { return text_.c_str(); }

  private:
    std::string text_;
    bool null_;
};

}  // namespace vandrel

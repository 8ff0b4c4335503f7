#include "api/library/library_path.h"

namespace vandrel {

std::string OwnLibraryPath() {
    return {};
}

}  // namespace vandrel

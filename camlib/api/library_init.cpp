#include "api/library_init.h"

#include "api/model_table.h"
#include "base/log.h"

namespace vandrel {

// The model table's initialiser also writes the system report.
void LibraryLoad() { RegisterAllModels(); }

void LibraryUnload() { CloseLogFile(); }

}  // namespace vandrel

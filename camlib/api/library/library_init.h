#pragma once

namespace vandrel {

// Runs once when the library loads: system report, then the model table.
void LibraryLoad();
// Runs once when the library unloads: hot plug and network engine stop.
void LibraryUnload();

}  // namespace vandrel

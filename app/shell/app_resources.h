#pragma once
// Registers the program's built-in images (icons). The resources live in a
// static library, so whoever starts the program calls this once.
void initAppResources();

#pragma once
// The module the pages are linked into: their dialog templates and caption
// strings are its resources.
#include <windows.h>

namespace vandrel::pages {

HINSTANCE PagesModule();

}  // namespace vandrel::pages

#pragma once
// The filter's 27 page classes: the object name each gives the page base,
// its dialog template and the string id of its caption. The classes'
// factory names and CLSIDs are the server's template table.
#include <array>
#include <cstddef>

namespace vandrel::pages {

struct PageRow {
    const char* pageClass;   // "CExposurePropertyPage"
    const char* objectName;  // "VandrelCamExposure"
    int dialog;
    int title;  // string id of the caption
};

constexpr size_t kPageClassCount = 27;

const std::array<PageRow, kPageClassCount>& PageRows();

// The row of `pageClass`; null when it is none of the 27.
const PageRow* FindPageRow(const char* pageClass);

// The row of a class that is in the table (a program error otherwise).
const PageRow& PageRowOf(const char* pageClass);

}  // namespace vandrel::pages

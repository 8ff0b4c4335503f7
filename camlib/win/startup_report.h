#pragma once
// The short system report of the Windows start-up, written whatever the log
// level: computer, processor, memory, system version, architecture, level.
#include <string>

#include "win/registry.h"
#include "win/system_info.h"

namespace vandrel::win {

// "computer: <manufacturer> <product>, <family>" from the BIOS key; the
// family only when not already in the text; empty without a product name.
std::string ComputerLine(Registry& registry);
// "cpu: <name>" of the first processor; empty when the name is missing.
std::string ProcessorLine(Registry& registry);
// "mem: <n>G" for a whole number of GiB from 1 GiB on, else "mem: <n>M".
std::string MemoryLine(uint64_t kib);
// Installed memory, else the total physical memory, in KiB.
uint64_t MemoryKiB(SystemInfo& system);
// "os: win, major.minor.build" of the true version, else the reported one.
std::string OsLine(SystemInfo& system);

// Logs the report's lines, then "cpu = %u, simd = %s, ipp = %s".
void LogStartupReport(Registry& registry, SystemInfo& system, uint32_t processors);

}  // namespace vandrel::win

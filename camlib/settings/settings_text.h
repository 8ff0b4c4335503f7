#pragma once
// The settings tree as INI and JSON text, and the files that hold it.
// Every function here throws (std::exception) on failure with a message fit
// for the "ex = %s" log line; callers catch.
#include <boost/property_tree/ptree_fwd.hpp>
#include <string>

namespace vandrel {

// One line per key ("key=value"), in tree order.
std::string TreeToIni(const boost::property_tree::ptree& tree);
// One object, every value a string, pretty printed.
std::string TreeToJson(const boost::property_tree::ptree& tree);
// Replaces `tree` by what the text holds; `tree` is unchanged when it throws.
void TreeFromIni(const std::string& text, boost::property_tree::ptree& tree);
void TreeFromJson(const std::string& text, boost::property_tree::ptree& tree);

// The settings files themselves, one body per platform
// (settings_files_linux.cpp, settings_files_windows.cpp).

// Settings files are small; anything far larger is not one.
constexpr long long kMaxSettingsFileBytes = 16 << 20;

// True when `path` names nothing at all (so a store there is new, not broken).
bool FileMissing(const std::string& path);
// The whole text of a regular file of at most kMaxSettingsFileBytes.
std::string ReadFileText(const std::string& path);

// Writes `content` through a temporary file beside `path`, flushed to disk and
// renamed over it, so a crash leaves either the old or the new file complete.
// An existing file keeps its permissions; a symbolic link keeps pointing to
// the file, which is replaced.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace vandrel

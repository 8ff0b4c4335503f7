#pragma once
// DAT_SETUPFILEXFER: the file a file transfer writes.
#include <string>

#include "twain/protocol/twain_protocol.h"
#include "twain/xfer/save_file_dialog.h"
#include "win/binary_files.h"

namespace vandrel::twain {

// The longest file name a transfer keeps.
constexpr size_t kMaxFileNameCharacters = 255;

// The application's FileName, read within its field even without a
// terminator, and cut to 255 characters.
std::string FileNameOf(const TW_SETUPFILEXFER& setup);

// MSG_SET: the named file must open for reading and writing, as an existing
// file or a new empty one; then its name is the transfer's. False, the name
// unchanged, when it cannot be opened.
bool SetTransferFile(win::BinaryFiles& files, const TW_SETUPFILEXFER& setup,
                     std::string& transferFile);

// MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT: the user chooses a file in the
// Save dialog, which goes into FileName with Format TWFF_BMP; false when the
// user cancels. The transfer's own file name stays as it is.
bool AskTransferFile(SaveFileDialog& dialog, TW_SETUPFILEXFER& setup);

}  // namespace vandrel::twain

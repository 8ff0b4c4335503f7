/*
 * Carries the file name in both directions: one from the application is tried on disk before it
 * becomes the transfer's, and one the user picks in the dialog goes back to the application. Both
 * are kept within kMaxFileNameCharacters.
 */
#include "twain/xfer/file_transfer_setup.h"

#include <algorithm>
#include <cstring>

#include "twain/source/ui_text.h"

namespace vandrel::twain {
namespace {

SaveFileQuestion ImageFileQuestion() {
    SaveFileQuestion question;
    question.title = UiText(VWTEXT("Save Image File"));
    question.filters = {{UiText(VWTEXT("Image Files")), VWTEXT("*.bmp")},
                        {UiText(VWTEXT("All Files")), VWTEXT("*.*")}};
    question.defaultExtension = VWTEXT(".bmp");
    return question;
}

}  // namespace

std::string FileNameOf(const TW_SETUPFILEXFER& setup) {
    return std::string(setup.FileName, strnlen(setup.FileName, kMaxFileNameCharacters));
}

bool SetTransferFile(win::BinaryFiles& files, const TW_SETUPFILEXFER& setup,
                     std::string& transferFile) {
    const std::string name = FileNameOf(setup);
    // The open is only a test and is closed at once, but a name that is new leaves an empty file
    // behind.
    win::FileOwner file(files, files.OpenAlways(name.c_str()));
    if (!file) return false;
    file.Close();
    transferFile = name;
    return true;
}

bool AskTransferFile(SaveFileDialog& dialog, TW_SETUPFILEXFER& setup) {
    const auto chosen = dialog.AskFileName(ImageFileQuestion());
    if (!chosen) return false;
    // Zeroing the field ends a shorter name and clears what an older, longer one would leave
    // behind it.
    std::memset(setup.FileName, 0, sizeof setup.FileName);
    std::memcpy(setup.FileName, chosen->data(), std::min(chosen->size(), kMaxFileNameCharacters));
    setup.Format = TWFF_BMP;
    return true;
}

}  // namespace vandrel::twain

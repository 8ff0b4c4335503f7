#pragma once
// The Global panel's two settings: the byte order of the transferred images
// (at once, and stored for the host program) and the white-balance mode a
// camera gets when it is next opened.
#include "twain/panels/source_switches.h"

namespace vandrel::twain {

// The stored white-balance mode: RGB gains when true.
bool RgbWhiteBalanceSetting(SourceSwitches& switches);
void TakeRgbWhiteBalance(SourceSwitches& switches, bool rgb);

// The running byte order changes at once; the setting is written only when
// the host's file name is known.
void TakeByteOrder(SourceSwitches& switches, bool bgr);

// "%s (%s)" of a caption and a note; the caption alone when the note is
// empty, nothing when the caption is.
win::WideString CaptionWithNote(win::WideView caption, win::WideView note);

}  // namespace vandrel::twain

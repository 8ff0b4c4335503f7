#pragma once
// The size of the field-correction tables of a camera's frames.
#include "control/field_corrections.h"

namespace vandrel {

class PlBase;

// The camera's region of interest (right - left, bottom - top) when one is
// set, else the current resolution; with a bin factor b above 1 each side
// divided by b and made even.
CorrectionSize GetCorrectionSize(const PlBase& base);

}  // namespace vandrel

#pragma once
// The program's parameter ids on the camera library's put_/get_ entries:
// one row per id, with the range the device record gives it.
#include "vandrelcam.h"

namespace vandrelnam {

struct CamlibParameter {
    int id;
    int min, max, def;
    HRESULT (*get)(HVandrelcam h, int* value);
    HRESULT (*put)(HVandrelcam h, int value);
};

// Null for an id without a counterpart in the camera library.
const CamlibParameter* FindCamlibParameter(int id);
// Every row, ending with an id of -1.
const CamlibParameter* CamlibParameters();

}  // namespace vandrelnam

#pragma once
// The request side of the one-push balances, on a caller's thread: checks,
// then the request flag of the live pipeline (the 8-bit one first). The
// owner stores the pending result callback before calling these.
#include "pipeline/pl_owner.h"

namespace vandrel {

// White balance in RGB-gain form (`AwbInit`) or temperature/tint form
// (`AwbOnce`): E_NOTIMPL on a monochrome model or in the other form,
// E_UNEXPECTED when not streaming or without a pipeline; 0.
HRESULT PL_AwbInit(PlOwner& owner, bool streaming);
HRESULT PL_AwbOnce(PlOwner& owner, bool streaming);
// Black balance, monochrome models included: E_UNEXPECTED when not streaming
// or without a pipeline; 0.
HRESULT PL_AbbOnce(PlOwner& owner, bool streaming);

}  // namespace vandrel

#pragma once
// DG_CONTROL / DAT_CAPABILITY: answering an application's capability call
// from the table.
#include "twain/caps/capability_table.h"
#include "win/global_memory.h"

namespace vandrel::twain {

struct CapabilityAnswer {
    TW_UINT16 returnCode = TWRC_FAILURE;
    TW_UINT16 conditionCode = TWCC_CAPUNSUPPORTED;
};

// One call (MSG_GET, GETCURRENT, GETDEFAULT, SET, RESET or QUERYSUPPORT) on
// the capability `capability` names. Another message fails with
// TWCC_CAPBADOPERATION: it builds nothing, so reporting success would leave
// the application a container that is not there.
CapabilityAnswer NegotiateCapability(CapabilityTable& table, win::GlobalMemory& memory,
                                     TW_CAPABILITY& capability, TW_UINT16 msg);

// The condition code as the connected application's protocol knows it: one
// of protocol 1.5 or older has TWCC_BADCAP where later ones have the codes
// above 12. Without a connected application (Id 0) the code stays.
TW_UINT16 ConditionCodeForProtocol(TW_UINT16 conditionCode, const TW_IDENTITY& application);

}  // namespace vandrel::twain

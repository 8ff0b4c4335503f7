/*
 * Answers one capability call by finding the record, checking that it permits the operation, and
 * then building a container from the record or storing a new current value in it. Reads take their
 * bytes from the record's values, current or defaults lists. MSG_SET and MSG_RESET change current,
 * so later reads see the result. Failures travel as condition codes paired with TWRC_FAILURE.
 */
#include "twain/caps/capability_negotiation.h"

#include <cstring>

#include "twain/caps/containers.h"
#include "twain/caps/value_matching.h"

namespace vandrel::twain {
namespace {

// Turns a container builder's condition code into an answer, so a failed build is reported with
// the builder's own code.
CapabilityAnswer Built(TW_UINT16 conditionCode) {
    return {conditionCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE, conditionCode};
}

CapabilityAnswer Failed(TW_UINT16 conditionCode) {
    return {TWRC_FAILURE, conditionCode};
}

CapabilityAnswer AnswerGet(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                           CapabilityRecord& record) {
    // Every MSG_GET puts false back into the current value before answering, so a later
    // MSG_GETCURRENT sees false as well.
    if (record.capability == CAP_FEEDERLOADED)
        std::memcpy(record.current.data(), &kFalse, sizeof kFalse);
    switch (record.getContainer) {
        case TWON_ARRAY:
            return Built(MakeArray(memory, capability, record.itemType, record.values));
        case TWON_ENUMERATION:
            return Built(MakeEnumeration(memory, capability, record));
        case TWON_RANGE:
            return Built(MakeRange(memory, capability, record));
        // One-value records answer with the current value alone, even when they allow several:
        // CAP_XFERCOUNT allows 26 counts but returns one.
        default:
            return Built(MakeOneValue(memory, capability, record.itemType, record.current.data()));
    }
}

// GETCURRENT, GETDEFAULT and RESET: one value, or the whole list of the
// supported-capability record.
CapabilityAnswer AnswerValues(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                              const CapabilityRecord& record, const std::vector<uint8_t>& values) {
    if (record.currentContainer == TWON_ARRAY)
        return Built(MakeArray(memory, capability, record.itemType, values));
    return Built(MakeOneValue(memory, capability, record.itemType, values.data()));
}

// Only a one-value container whose block holds its item is read: any other
// kind, or a short block, would be read past its end.
CapabilityAnswer AnswerSet(win::GlobalMemory& memory, const TW_CAPABILITY& capability,
                           CapabilityRecord& record) {
    if (capability.ConType != TWON_ONEVALUE) return Failed(TWCC_BADVALUE);
    win::GlobalLockHolder lock(memory, capability.hContainer);
    if (!lock) return Failed(TWCC_BADVALUE);
    // The item follows the 16-bit type directly, so the block must hold both.
    const size_t needed = sizeof(TW_UINT16) + OneValueItemBytes(record.itemType);
    if (memory.Size(capability.hContainer) < needed) return Failed(TWCC_BADVALUE);
    const auto* container = static_cast<const uint8_t*>(lock.get());
    TW_UINT16 itemType;
    std::memcpy(&itemType, container, sizeof itemType);
    // The type must match exactly; nothing is converted. The item's bytes are then read as the
    // record's type.
    if (itemType != record.itemType) return Failed(TWCC_BADVALUE);
    const auto allowed = MatchAllowedValue(record, container + sizeof itemType);
    if (!allowed) return Failed(TWCC_BADVALUE);
    // What is stored is the value the matching returned, not the application's bytes. Each failure
    // above leaves the current value as it was.
    record.current = *allowed;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

CapabilityAnswer AnswerQuerySupport(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                                    const CapabilityRecord& record) {
    const auto operations = static_cast<TW_INT32>(record.operations);
    uint8_t item[sizeof operations];
    std::memcpy(item, &operations, sizeof operations);
    return Built(MakeOneValue(memory, capability, TWTY_INT32, item));
}

// Maps a message to its bit in a record's operation set; 0 marks a message without one, which the
// caller refuses.
TW_UINT32 OperationOf(TW_UINT16 msg) {
    switch (msg) {
        case MSG_GET:
            return TWQC_GET;
        case MSG_GETCURRENT:
            return TWQC_GETCURRENT;
        case MSG_GETDEFAULT:
            return TWQC_GETDEFAULT;
        case MSG_SET:
            return TWQC_SET;
        case MSG_RESET:
            return TWQC_RESET;
        default:
            return 0;
    }
}

}  // namespace

CapabilityAnswer NegotiateCapability(CapabilityTable& table, win::GlobalMemory& memory,
                                     TW_CAPABILITY& capability, TW_UINT16 msg) {
    // The bit depth record is kept under its own key, so the application's id has to be translated
    // before the lookup.
    const TW_UINT16 key = capability.Cap == ICAP_BITDEPTH ? kBitDepthKey : capability.Cap;
    CapabilityRecord* record = table.Find(key);
    if (!record) return Failed(TWCC_CAPUNSUPPORTED);
    // Answered before the operation check, because the table's operation sets have no bit for this
    // message and the check would refuse it.
    if (msg == MSG_QUERYSUPPORT) return AnswerQuerySupport(memory, capability, *record);
    const TW_UINT32 operation = OperationOf(msg);
    if (!operation || !record->Supports(operation)) return Failed(TWCC_CAPBADOPERATION);
    switch (msg) {
        case MSG_GET:
            return AnswerGet(memory, capability, *record);
        case MSG_GETCURRENT:
            return AnswerValues(memory, capability, *record, record->current);
        case MSG_GETDEFAULT:
            return AnswerValues(memory, capability, *record, record->defaults);
        case MSG_SET:
            return AnswerSet(memory, capability, *record);
        default:  // MSG_RESET
            // The current value is reset before the container is built, so the reset holds even
            // when building the answer fails.
            record->current = record->defaults;
            return AnswerValues(memory, capability, *record, record->defaults);
    }
}

TW_UINT16 ConditionCodeForProtocol(TW_UINT16 conditionCode, const TW_IDENTITY& application) {
    // For a 1.5 application, TWCC_CAPBADOPERATION (14) lies above TWCC_BADDEST (12) and becomes
    // TWCC_BADCAP; codes up to 12 pass unchanged.
    const bool oldProtocol =
        application.Id != 0 && application.ProtocolMajor <= 1 && application.ProtocolMinor <= 5;
    return oldProtocol && conditionCode > TWCC_BADDEST ? TWCC_BADCAP : conditionCode;
}

}  // namespace vandrel::twain

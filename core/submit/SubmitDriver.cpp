/*
 * Runs one Submission for each of the Print menu's two commands, choosing its options. Sending
 * with a ticket reads JTEmulation from the queue model's component to decide whether raw TCP opens
 * a connection per file. Sending without a ticket always asks for one connection per file.
 */
#include "core/submit/SubmitDriver.h"

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "core/submit/Submission.h"
#include "core/tickets/ModelBinding.h"

namespace quillon {

using namespace armat;

bool ReadEmulation(IArmature* component, std::int32_t* emulation) {
    if (!component) return false;
    Variant value;
    if (FAILED(component->get_FieldValue(Bstr("JTEmulation"), 0, &value)) || value.vt == VT_EMPTY)
        return false;
    Variant number;
    // A value that does not convert to a 32-bit integer is treated as an absent field.
    if (FAILED(ChangeType(number, value, VT_I4))) return false;
    *emulation = number.lVal;
    return true;
}

SubmitOutcome SendFiles(SubmitState& state, ISubmitUI& ui, bool withTicket,
                        bool connectionPerFile) {
    Submission submission(state, ui, withTicket, connectionPerFile);
    return submission.Run();
}

SubmitOutcome SendFilesWithTicket(SubmitState& state, ISubmitUI& ui) {
    std::int32_t emulation = 0;
    armat::IArmature* component = state.model ? state.model->Component() : nullptr;
    // Only the low byte counts: 0x0102 gives one connection per file, 0x0003 a shared one. With no
    // model or no field, the connection is shared.
    const bool perFile = ReadEmulation(component, &emulation) && (emulation & 0xFF) == 2;
    return SendFiles(state, ui, true, perFile);
}

SubmitOutcome SendFilesWithoutTicket(SubmitState& state, ISubmitUI& ui) {
    return SendFiles(state, ui, false, true);
}

}  // namespace quillon

// What the hostile-input tests share: model descriptions built from a DataItem's content, the
// component created by class id as the program creates it, and a run over everything a host
// does with a record, with guard bytes behind it so a stray write shows without a sanitizer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ArmatureLayout.h"
#include "armat/ComPtr.h"
#include "core_data/DataTestSupport.h"

namespace quillon::test {

// A description with one Version [1.0, 1.9] whose only DataItem "Main" holds items; extra goes
// after the Data element inside the Version (a SnifferList, for instance).
inline std::string Description(const std::string& items, const std::string& extra = "") {
    return "<?xml version='1.0'?>\n"
           "<JTDescription xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
           "<Version MinVersion='1.0' MaxVersion='1.9'><Data><JTData><DataItem name='Main'>" +
           items + "</DataItem></JTData></Data>" + extra + "</Version></JTDescription>";
}

struct LaidOutField {
    std::string name;
    std::uint32_t offset;
    std::uint16_t kind;
    std::int32_t elementSize;
    std::uint16_t elementCount;
};

// The fields of a laid-out component, through the layout interface of tools.
std::vector<LaidOutField> LaidOutFields(armat::IArmature* component);

// Creates a component by class id and lays out dataItem of the description text for version,
// the way AttachModel does but with a DataItem name of the caller's choice.
armat::ComPtr<armat::IArmature> CreateLaidOut(const std::string& xml, const std::string& version,
                                              const std::string& dataItem,
                                              const std::string& rootXPath = "/JTDescription");

// Everything a host does with a laid-out record of size bytes: defaults into a zero-filled
// buffer of exactly that size, reads and writes of every field at small, last and far indexes,
// counts, row swaps and comparisons of every structure, validation, and the text form out and
// back in. Then the same on a buffer with guard bytes behind the record, which must stay as
// they were. Failures are reported with label.
void ExerciseRecord(armat::IArmature* component, std::int32_t size, const std::string& label);

}  // namespace quillon::test

// The text form of a record: one line per element, "name=value" or "name[i]=value", in
// FieldTable iteration order. Lines end with a line feed; CR LF reads as a line end too.
#pragma once

#include <string>

#include "armat/Com.h"
#include "engine/FieldStore.h"

namespace armat {

// Appends the record's lines to an existing file. A missing file gives STG_E_FILENOTFOUND
// and nothing is created. Values cannot hold line breaks in this form, so every CR and LF
// in a name or value is written as a space.
HRESULT SaveRecordText(const FieldStore& store, const std::string& path);

// Reads lines from a file into the record; lines that name no field are passed over.
HRESULT LoadRecordText(FieldStore& store, const std::string& path);

}  // namespace armat

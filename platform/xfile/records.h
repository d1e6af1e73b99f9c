// The meaning of the standard data objects: turns the generic object tree of a .x file into the public
// records of xfile.h, checking every count against the values present and every index against what it
// indexes, and resolving material references by name.
#pragma once

#include "platform/xfile/objects.h"
#include "platform/xfile/xfile.h"

#include <string_view>
#include <vector>

// The templates the records are made from; every other object is skipped unread.
bool IsXRecordType(std::string_view type);

// Throws X_ERROR, at the object at fault, when an object's data does not make a sound record, or when
// material references would copy more than copyLimit bytes of names and texture names.
X_FILE BuildXFile(const std::vector<X_OBJECT>& objects, size_t copyLimit);

#pragma once
// What a status code means, in a sentence a user can read.
#include <string_view>

#include "platform/kosva/kosvaTypes.h"

namespace nSTDSC100 {

// The meaning of `code`; empty for a code the table does not know.
std::string_view statusText(i32 code);

}  // namespace nSTDSC100

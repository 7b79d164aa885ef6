#pragma once

#include <QString>

namespace module {

// The absolute folder of the executable or shared library that holds `address` (a function or
// object of that module); empty when it cannot be told.
QString folderOfAddress(const void* address);

} // namespace module

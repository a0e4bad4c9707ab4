/*
 * Supplies an address that lies within this module's own image.
 */
#include "src/packaging/module_entry.h"

namespace tavro {

namespace {
const char moduleMarker = 0;
}

const void* moduleAddress() noexcept { return &moduleMarker; }

}  // namespace tavro

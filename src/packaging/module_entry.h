#pragma once

namespace tavro {

// An address inside the module's own code, from which the platform finds the module's file
// and so its name.
const void* moduleAddress() noexcept;

}  // namespace tavro

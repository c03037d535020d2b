#pragma once

// The inventory source on Windows: the local management service (WMI) reached through COM.
// Plain C++ and Win32, no Qt; this header itself needs no Windows headers.

#include "inventory_source.h"

#include <memory>

namespace inventory {

// A source bound to the thread that calls `open`: COM is initialised there and released when
// the source is destroyed, so create, use and destroy it on one thread.
std::unique_ptr<InventorySource> make_wmi_source();

} // namespace inventory

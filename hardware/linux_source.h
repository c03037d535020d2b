#pragma once

// The inventory source on Linux: the kernel's and udev's files under a root folder (the real "/"
// in production, a fixture tree in the tests). It answers the same management classes as the
// Windows source, so that every rule that picks the processor, the adapter, the memory, the board
// and the BIOS stays shared:
//
//  - Win32_Processor: the first "model name" of proc/cpuinfo;
//  - Win32_VideoController: the PCI display devices of sys/class/drm, named through the PCI ID
//    database (usr/share/misc/pci.ids or usr/share/hwdata/pci.ids);
//  - Win32_PhysicalMemory: the modules that udev records from the firmware's memory tables
//    (run/udev/data/+dmi:id, readable without root), else the firmware tables themselves
//    (sys/firmware/dmi/tables/DMI, usually root only);
//  - Win32_ComputerSystem: MemTotal of proc/meminfo, rounded up to a common size;
//  - Win32_BaseBoard and Win32_BIOS: sys/class/dmi/id.
//
// Whatever cannot be read is absent: a class without a readable file has no instance, a property
// without one is absent. A listing never fails.

#include "inventory_source.h"

#include <memory>
#include <string>

namespace inventory {

std::unique_ptr<InventorySource> make_linux_source(const std::string &root = "/");

// The adapter name for a PCI display device, from the database's vendor name and device name
// (either may be empty when the database lacks it). A device name whose bracket names one model
// gives that model with its vendor ("AD104 [GeForce RTX 4070]" -> "NVIDIA GeForce RTX 4070"); a
// bracket that lists several models, or a bare chip name, gives a name of noise words only
// ("AMD Radeon Graphics"), which no database record matches.
std::string linux_adapter_name(unsigned vendor_id, const std::string &vendor_name, const std::string &device_name);

} // namespace inventory

#pragma once

// Inside the WMI inventory source, shared with its tests under Wine: the time limits of its waits
// and the reading of one enumeration. Needs the Windows headers.

#include "inventory_source.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wbemidl.h>

#include <chrono>
#include <string>
#include <vector>

namespace inventory {
namespace wmi {

// How long one listing (its turn at the service, the class definition and every row) may take.
// Connecting is limited by the service itself (at most two minutes). A stuck provider then fails the
// detection instead of hanging it, and the program's exit, which waits for the detection.
inline constexpr std::chrono::milliseconds listing_limit{30000};

// Reads `rows` until its end, each wait limited by `deadline`: an enumeration that times out, with
// or without some rows read, is a failure and never the end of the list. Properties that an
// instance lacks are absent.
bool read_rows(IEnumWbemClassObject *rows, const std::string &class_name, const std::vector<std::string> &properties,
               std::chrono::steady_clock::time_point deadline, std::vector<Instance> *instances, std::string *error);

} // namespace wmi
} // namespace inventory

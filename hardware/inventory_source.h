#pragma once

// The one narrow interface between hardware detection and the operating system's management
// service. Plain C++ without Qt, so that the Windows implementation builds on its own.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace inventory {

// A property value as text (UTF-8; integers as their decimal text), or absent.
using Value = std::optional<std::string>;
// One instance of a management class: property name -> value. A property that was asked for
// and that the instance does not carry is absent.
using Instance = std::map<std::string, Value>;

class InventorySource {
public:
    virtual ~InventorySource() = default; // releases everything `open` acquired

    // Prepares the source for the calling thread and connects to the service, once per detection.
    // On failure returns false and describes the failure in `error`.
    virtual bool open(std::string *error) = 0;

    // Lists the instances of `class_name` in the order the service returns them, each with the
    // named properties. On failure returns false and describes it in `error`.
    virtual bool list(const std::string &class_name, const std::vector<std::string> &properties,
                      std::vector<Instance> *instances, std::string *error) = 0;
};

} // namespace inventory

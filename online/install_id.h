#pragma once

// The anonymous install id that the usage ping carries. Part of start-up: the main window asks
// for it while it is built, whether pings are enabled or not.

#include <QString>

namespace main_startup {

// The id kept in the settings store under "anonymous_install_id". A stored value is returned
// unchanged, whatever its form; when there is none, a random version 4 UUID in canonical
// lower-case form is created, stored and returned. Derived from nothing about the machine.
QString get_or_create_install_id();

} // namespace main_startup

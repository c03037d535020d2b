#pragma once

// A text that may be absent, as the workers' result signals carry it across threads (the update
// check's version and address, the contact result's error).

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace optional_text {

// Makes the type known to queued connections; cheap to call again.
inline void register_type()
{
    qRegisterMetaType<std::optional<QString>>("std::optional<QString>");
}

} // namespace optional_text

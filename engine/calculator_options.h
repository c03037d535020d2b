#pragma once

// The three options of an estimate as the calculator offers them: their keys in order (the
// engine's factor tables) and the choice it starts with.

#include "calculator.h"

#include <QStringList>

#include <array>
#include <cstddef>

namespace calculator {

inline const QString DEFAULT_RESOLUTION = QStringLiteral("1080p");
inline const QString DEFAULT_SETTINGS = QStringLiteral("high");
inline const QString DEFAULT_UPSCALING = QStringLiteral("off");

// The keys of a factor table, in its order.
template <std::size_t N> QStringList option_keys(const std::array<Factor, N> &table)
{
    QStringList keys;
    for (const Factor &factor : table)
        keys << QLatin1String(factor.key);
    return keys;
}

} // namespace calculator

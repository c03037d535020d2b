#pragma once

// The interface language selector of the header and of the settings page: one entry per
// supported language, in the catalogue's order, each under its own name with its code as data.

class QComboBox;
class QString;

namespace language_selector {

// Fills `combo` and selects `current`. Call before connecting its signals: filling it changes
// nothing.
void fill(QComboBox *combo, const QString &current);

} // namespace language_selector

#pragma once

// The main window's and the calculator page's parts, reached the way the window and the page
// name them. A replaced header or page stack gives up its name, so these find the ones shown.

#include "find_child.h"

#include "pages/calculator_tab.h"
#include "tessaro_app.h"
#include "widgets/group_panel.h"
#include "widgets/hardware_card.h"
#include "widgets/ui_text.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace testapp {

// The window.
inline QFrame *header_of(const TessaroApp &window)
{
    return child<QFrame>(window, "HeaderBar");
}
inline QTabWidget *pages_of(const TessaroApp &window)
{
    return child<QTabWidget>(window, "Pages");
}
inline QComboBox *header_language(const TessaroApp &window)
{
    return child<QComboBox>(*header_of(window), "HeaderLanguage");
}
inline QLabel *status_dot(const TessaroApp &window)
{
    return child<QLabel>(*header_of(window), "StatusDot");
}
inline QLabel *status_text(const TessaroApp &window)
{
    return child<QLabel>(*header_of(window), "StatusText");
}
inline QLabel *clock_label(const TessaroApp &window)
{
    return child<QLabel>(*header_of(window), "ClockLabel");
}
inline QTimer *window_timer(const TessaroApp &window, const char *name)
{
    return child<QTimer>(window, name);
}
// Whether the header says the service answered.
inline bool shows_online(const TessaroApp &window)
{
    return status_text(window)->text() == ui_text::Texts(window.current_language())(QStringLiteral("status_online"));
}
// The page of class P among the pages shown; null without one.
template <class P> P *page_of(const TessaroApp &window)
{
    return pages_of(window)->findChild<P *>();
}

// The calculator page.
inline HardwareCard *gpu_card(const QWidget *page)
{
    return child<HardwareCard>(*page, "GpuCard");
}
inline HardwareCard *cpu_card(const QWidget *page)
{
    return child<HardwareCard>(*page, "CpuCard");
}
inline HardwareCard *ram_card(const QWidget *page)
{
    return child<HardwareCard>(*page, "RamCard");
}
inline HardwareCard *board_card(const QWidget *page)
{
    return child<HardwareCard>(*page, "BoardCard");
}
inline GroupPanel *resolution_panel(const QWidget *page)
{
    return child<GroupPanel>(*page, "ResolutionPanel");
}
inline GroupPanel *settings_panel(const QWidget *page)
{
    return child<GroupPanel>(*page, "SettingsPanel");
}
inline GroupPanel *upscaling_panel(const QWidget *page)
{
    return child<GroupPanel>(*page, "UpscalingPanel");
}
inline QLineEdit *search_box(const QWidget *page)
{
    return child<QLineEdit>(*page, "SearchBox");
}
inline QPushButton *browse_button(const QWidget *page)
{
    return child<QPushButton>(*page, "BrowseButton");
}
inline QLabel *picker_feedback(const QWidget *page)
{
    return child<QLabel>(*page, "PickerFeedback");
}
inline QTableWidget *results_table(const QWidget *page)
{
    return child<QTableWidget>(*page, "ResultsTable");
}
inline QLabel *no_results_label(const QWidget *page)
{
    return child<QLabel>(*page, "NoResultsLabel");
}
inline QWidget *software_panel(const QWidget *page)
{
    return child<QWidget>(*page, "ExtraSoftwarePanel");
}

} // namespace testapp

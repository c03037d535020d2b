// The calculator page over the shipped databases, offscreen: one keystroke in the search box to
// the table refilled, one option change (recalculation and refill), and building the page.
#include "pages/calculator_tab.h"
#include "widgets/group_panel.h"
#include "find_child.h"
#include "machine_inventory.h"
#include "workers/one_shot_worker.h"
#include "gui_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <memory>

namespace {

AppContextPtr bench_context()
{
    auto context = std::make_shared<AppContext>();
    // Detection reads a fixed machine; nothing here goes online.
    context->make_inventory_source = testapp::source_of(testapp::Machine::gaming_desktop());
    return context;
}

// A shown page whose detection has reported.
std::unique_ptr<CalculatorTab> detected_page()
{
    auto page = std::make_unique<CalculatorTab>(QStringLiteral("tr"), bench_context());
    page->resize(1020, 700);
    page->show();
    QDeadlineTimer deadline(5000);
    // Until its detection worker has reported and released itself (the page starts no other).
    while (OneShotWorker::alive() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return page;
}

QRadioButton *chip(QWidget *panel, const QString &text)
{
    for (QRadioButton *button : panel->findChildren<QRadioButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void BM_SearchKeystroke(benchmark::State &state)
{
    auto page = detected_page();
    auto *search_box = testapp::child<QLineEdit>(*page, "SearchBox");
    auto *table = testapp::child<QTableWidget>(*page, "ResultsTable");
    // A space and back: both queries keep all 115 rows.
    bool space = false;
    for (auto _ : state) {
        space = !space;
        search_box->setText(space ? QStringLiteral(" ") : QString());
        benchmark::DoNotOptimize(table->rowCount());
    }
    if (table->rowCount() != 115)
        state.SkipWithError("the table does not hold every game");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OptionChange(benchmark::State &state)
{
    auto page = detected_page();
    QWidget *panel = testapp::child<QWidget>(*page, "ResolutionPanel");
    auto *table = testapp::child<QTableWidget>(*page, "ResultsTable");
    QRadioButton *four_k = chip(panel, QStringLiteral("4K"));
    QRadioButton *full_hd = chip(panel, QStringLiteral("1080p"));
    bool high = false;
    for (auto _ : state) {
        high = !high;
        (high ? four_k : full_hd)->click();
        benchmark::DoNotOptimize(table->rowCount());
    }
}
BENCHMARK(BM_OptionChange)->Unit(benchmark::kMicrosecond);

void BM_PageBuild(benchmark::State &state)
{
    const AppContextPtr context = bench_context();
    for (auto _ : state) {
        auto page = std::make_unique<CalculatorTab>(QStringLiteral("tr"), context);
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        page.reset();
        OneShotWorker::wait_for_running(5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);

} // namespace

TESSARO_GUI_BENCHMARK_MAIN()

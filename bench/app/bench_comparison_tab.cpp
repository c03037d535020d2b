// The comparison page over the shipped databases, offscreen: a candidate change to the table
// refilled (comparison, summary and sorted table), and one keystroke in its search box.
#include "pages/comparison_tab.h"
#include "gui_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <memory>

namespace {

// A shown page with the calculator's machine: the first GPU and CPU of the databases.
std::unique_ptr<ComparisonTab> ready_page()
{
    auto page = std::make_unique<ComparisonTab>(QStringLiteral("tr"));
    page->resize(1020, 700);
    page->set_current_machine({&calculator::GPUS().front(), &calculator::CPUS().front(), 16, QStringLiteral("1440p"),
                               QStringLiteral("high"), QStringLiteral("quality")});
    page->show();
    QCoreApplication::processEvents();
    return page;
}

void BM_CandidateChange(benchmark::State &state)
{
    auto page = ready_page();
    auto *gpu = page->findChild<QComboBox *>(QStringLiteral("CompareGpu"));
    auto *table = page->findChild<QTableWidget *>(QStringLiteral("CompareTable"));
    const int last = gpu->count() - 1;
    bool strong = false;
    for (auto _ : state) {
        strong = !strong;
        gpu->setCurrentIndex(strong ? last : 0);
        benchmark::DoNotOptimize(table->rowCount());
    }
    if (table->rowCount() != int(calculator::GAMES().size()))
        state.SkipWithError("the table does not hold every game");
}
// Five runs: the median of them is the figure to read.
BENCHMARK(BM_CandidateChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SearchKeystroke(benchmark::State &state)
{
    auto page = ready_page();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("CompareSearch"));
    auto *table = page->findChild<QTableWidget *>(QStringLiteral("CompareTable"));
    bool space = false;
    for (auto _ : state) {
        space = !space;
        search->setText(space ? QStringLiteral(" ") : QString());
        benchmark::DoNotOptimize(table->rowCount());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

TESSARO_GUI_BENCHMARK_MAIN()

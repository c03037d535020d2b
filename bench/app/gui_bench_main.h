#pragma once

// main() of a page benchmark: offscreen unless a platform is named, the shipped databases
// installed, the application's style applied; at the end, workers a page started are waited for.
//
//   TESSARO_GUI_BENCHMARK_MAIN()

#include "calculator.h"
#include "theme/theme.h"
#include "workers/one_shot_worker.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>

namespace benchapp {

inline int run_gui_benchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const calculator::LoadResult loaded = calculator::load_databases(QStringLiteral(TESSARO_DATA_DIR));
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.error));
        return 1;
    }
    calculator::install(loaded.databases);
    QApplication app(argc, argv);
    theme::apply(app);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OneShotWorker::wait_for_running(5000);
    return 0;
}

} // namespace benchapp

#define TESSARO_GUI_BENCHMARK_MAIN()                                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return benchapp::run_gui_benchmarks(argc, argv);                                                               \
    }

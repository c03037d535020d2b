#pragma once

// What another machine would give: every game estimated for the current machine and for a
// candidate with the same options, side by side, with the change and a summary. Every figure is
// the calculator's own (`calculate_fps`, frame caps included), so a row shows exactly what the
// calculator would show for either machine.

#include "calculator.h"

#include <optional>
#include <vector>

namespace calculator {

// A machine as the engine sees it: two scores, the memory size and the upscalers its GPU runs
// (as the calculator hands them to `calculate_fps`).
struct MachineSpec {
    double gpu_score = 0;
    double cpu_score = 0;
    int ram_gb = 16;
    UpscalerSet upscalers = EVERY_UPSCALER;
};

// The frame rate that the summary counts as smooth play: the lower bound of the "smooth" tier.
inline constexpr int COMPARISON_FPS_MARK = 60;

struct ComparisonRow {
    const GameRecord *game = nullptr; // points into the databases
    int fps_now = 1;
    const Tier *tier_now = nullptr; // points into TIERS
    std::optional<QString> ram_warning_now;
    int fps_candidate = 1;
    const Tier *tier_candidate = nullptr;
    std::optional<QString> ram_warning_candidate;
    double change_percent = 0; // (candidate - now) / now x 100; an estimate is never below 1
};

// How many games reach a frame rate, now and with the candidate.
struct GameCount {
    int now = 0;
    int candidate = 0;
};

struct ComparisonSummary {
    int games = 0;
    std::optional<double> median_change_percent; // none without games
    GameCount at_fps_mark;                       // at or above COMPARISON_FPS_MARK
    std::optional<int> refresh_hz;               // as asked for; none leaves out the next figure
    GameCount at_refresh;                        // at or above refresh_hz; zero without one
};

struct Comparison {
    // Highest estimate with the candidate first; equal estimates keep database order.
    std::vector<ComparisonRow> rows;
    ComparisonSummary summary;
};

// Compares `current` with `candidate` over every game at one resolution, preset and upscaling.
// `refresh_hz` (a display's refresh rate; none where unknown) adds the count of games that reach
// it. A resolution or preset key outside its table yields nothing, as for `calculate_all_games`.
[[nodiscard]] std::optional<Comparison> compare_machines(const Databases &db, const MachineSpec &current,
                                                         const MachineSpec &candidate, const QString &resolution,
                                                         const QString &settings, const QString &upscaling,
                                                         std::optional<int> refresh_hz = std::nullopt);
// Over the installed databases.
[[nodiscard]] std::optional<Comparison> compare_machines(const MachineSpec &current, const MachineSpec &candidate,
                                                         const QString &resolution, const QString &settings,
                                                         const QString &upscaling,
                                                         std::optional<int> refresh_hz = std::nullopt);

// The median of `values` (the mean of the middle two for an even count); none when empty.
std::optional<double> _median(std::vector<double> values);

} // namespace calculator

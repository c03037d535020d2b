#include "comparison.h"

#include <algorithm>

namespace calculator {

std::optional<double> _median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

std::optional<Comparison> compare_machines(const Databases &db, const MachineSpec &current,
                                           const MachineSpec &candidate, const QString &resolution,
                                           const QString &settings, const QString &upscaling,
                                           std::optional<int> refresh_hz)
{
    if (!resolution_factor(resolution) || !settings_factor(settings))
        return std::nullopt;

    Comparison result;
    result.rows.reserve(db.games.size());
    std::vector<double> changes;
    changes.reserve(db.games.size());
    ComparisonSummary &summary = result.summary;
    summary.refresh_hz = refresh_hz;

    for (const GameRecord &game : db.games) {
        const auto [now, warning_now] =
            *calculate_fps(game, current.gpu_score, current.cpu_score, resolution, settings, current.ram_gb, upscaling,
                           db.ref_gpu_score, db.ref_cpu_score, current.upscalers);
        const auto [then, warning_then] =
            *calculate_fps(game, candidate.gpu_score, candidate.cpu_score, resolution, settings, candidate.ram_gb,
                           upscaling, db.ref_gpu_score, db.ref_cpu_score, candidate.upscalers);
        const double change = (static_cast<double>(then) - now) / now * 100.0;
        result.rows.push_back({&game, now, &get_tier(now), warning_now, then, &get_tier(then), warning_then, change});
        changes.push_back(change);

        summary.at_fps_mark.now += now >= COMPARISON_FPS_MARK;
        summary.at_fps_mark.candidate += then >= COMPARISON_FPS_MARK;
        if (refresh_hz) {
            summary.at_refresh.now += now >= *refresh_hz;
            summary.at_refresh.candidate += then >= *refresh_hz;
        }
    }
    summary.games = static_cast<int>(result.rows.size());
    summary.median_change_percent = _median(std::move(changes));

    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const ComparisonRow &a, const ComparisonRow &b) { return a.fps_candidate > b.fps_candidate; });
    return result;
}

std::optional<Comparison> compare_machines(const MachineSpec &current, const MachineSpec &candidate,
                                           const QString &resolution, const QString &settings, const QString &upscaling,
                                           std::optional<int> refresh_hz)
{
    return compare_machines(installed(), current, candidate, resolution, settings, upscaling, refresh_hz);
}

} // namespace calculator

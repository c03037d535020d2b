#pragma once

// Small in-memory databases for the hardware tests, built the way the loader builds them.

#include "calculator.h"

#include <memory>

inline calculator::GpuRecord gpu(const char *id, const char *name, std::optional<QString> vendor = std::nullopt)
{
    return calculator::GpuRecord{QString::fromUtf8(id), QString::fromUtf8(name), 100, std::move(vendor)};
}

// A GPU record with its own score, for choices between adapters.
inline calculator::GpuRecord scored_gpu(const char *id, const char *name, double score)
{
    calculator::GpuRecord record = gpu(id, name);
    record.score = score;
    return record;
}

inline calculator::CpuRecord cpu(const char *id, const char *name)
{
    return calculator::CpuRecord{QString::fromUtf8(id), QString::fromUtf8(name), 100};
}

inline calculator::GameRecord game(const char *id, const char *name)
{
    return calculator::GameRecord{QString::fromUtf8(id), QString::fromUtf8(name), "Aksiyon", 100, 0.5, 0.5, 8, 16};
}

inline std::unique_ptr<calculator::Databases> make_databases(std::vector<calculator::GpuRecord> gpus,
                                                             std::vector<calculator::CpuRecord> cpus,
                                                             std::vector<calculator::GameRecord> games)
{
    auto db = std::make_unique<calculator::Databases>();
    db->gpus = std::move(gpus);
    db->cpus = std::move(cpus);
    db->games = std::move(games);
    db->build_id_maps();
    return db;
}

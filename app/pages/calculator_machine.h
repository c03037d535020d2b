#pragma once

// The machine and options the calculator page estimates for, as it hands them to other pages.

#include "calculator.h"

#include <QMetaType>
#include <QString>

struct CalculatorMachine {
    const calculator::GpuRecord *gpu = nullptr; // points into the databases
    const calculator::CpuRecord *cpu = nullptr;
    int ram_gb = 16;
    QString resolution;
    QString settings;
    QString upscaling;
};

Q_DECLARE_METATYPE(CalculatorMachine)

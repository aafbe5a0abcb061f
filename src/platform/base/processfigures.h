#pragma once

// Figures of this process from the kernel's process table, for the start-up report and the
// benchmarks that compare with it; -1 where the table cannot be read.
namespace ProcessFigures {

// Milliseconds since this process started.
double msecsSinceStart();
// Resident memory now (VmRSS) and its peak (VmHWM), in kB.
long residentKilobytes();
long peakKilobytes();

} // namespace ProcessFigures

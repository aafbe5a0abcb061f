/*
 * Collects per-run times in milliseconds, reduces them to first, median and worst, and prints them
 * beside a floor together with their ratio. addRow prints each table row with a row: prefix and
 * also keeps it in a process-wide list. A parent process can then gather a child's rows from its
 * output with addRowsOf and print them all under one header with printTable.
 */
#include "benchfigures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include <QCoreApplication>

namespace BenchFigures {

double Runs::first() const
{
    return ms.empty() ? 0 : ms.front();
}

double Runs::median() const
{
    if (ms.empty())
        return 0;
    // Sorts a copy; for an even count the median is the mean of the two middle runs, so 1, 2, 3,
    // 10 gives 2.5.
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Runs::worst() const
{
    return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

double now()
{
    // steady_clock never jumps back; only differences between these values mean anything.
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Runs measure(int runs, const std::function<void()> &work, const std::function<void()> &prepare)
{
    Runs result;
    for (int run = 0; run < runs; ++run) {
        // prepare runs outside the timed span.
        if (prepare)
            prepare();
        const double start = now();
        work();
        // Queued events are handled inside the timed span, so work they finish counts toward the
        // run.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        result.add(now() - start);
    }
    return result;
}

void print(const std::string &what, const Runs &runs)
{
    std::printf("  %-52s first %9.1f  median %9.1f  worst %9.1f ms  (%zu runs)\n", what.c_str(),
                runs.first(), runs.median(), runs.worst(), runs.ms.size());
}

bool compare(const std::string &path, const Runs &pathRuns, const std::string &floor,
             const Runs &floorRuns, double goal)
{
    print(path, pathRuns);
    print("floor: " + floor, floorRuns);
    // The floor's median is held at no less than 1e-6, so a zero floor gives a huge ratio instead
    // of a division by zero; a path of 30 over a floor of 12 prints 2.50, above a goal of 2.
    const double ratio = pathRuns.median() / std::max(floorRuns.median(), 1e-6);
    if (goal > 0)
        std::printf("  ratio of medians %.2f (goal: within %.1f)%s\n", ratio, goal,
                    ratio > goal ? "  -- above the goal" : "");
    else
        std::printf("  ratio of medians %.2f\n", ratio);
    // A floor slower than its path gives a ratio under 1, is reported on both streams, and the
    // false result tells the caller.
    if (floorRuns.median() > pathRuns.median()) {
        std::printf("  WARNING: the floor is slower than its path; it bounds nothing\n");
        std::fprintf(stderr, "WARNING: floor \"%s\" is slower than \"%s\"\n", floor.c_str(),
                     path.c_str());
        return false;
    }
    return true;
}

void compareToLimit(const std::string &path, const Runs &pathRuns, const std::string &floor,
                    const Runs &floorRuns, double limitMs)
{
    compare(path, pathRuns, floor, floorRuns);
    std::printf("  worst %.0f ms (goal: at most %.0f ms)%s\n", pathRuns.worst(), limitMs,
                pathRuns.worst() > limitMs ? "  -- above the goal" : "");
}

namespace {

std::vector<std::string> &keptRows()
{
    static std::vector<std::string> rows;
    return rows;
}

const char *const rowPrefix = "row: ";

} // namespace

void addRow(const TableRow &row)
{
    const auto cell = [](const std::string &text) {
        return text.empty() ? std::string("-") : text;
    };
    // Empty cells print as - and an unmet row shows a bold no.
    const std::string line = "| " + row.what + " | " + cell(row.worst) + " | " + cell(row.floor) +
                             " | " + cell(row.ratio) + " | " + cell(row.stall) + " | " +
                             cell(row.goal) + " | " + (row.met ? "yes" : "**no**") + " |";
    keptRows().push_back(line);
    std::printf("%s%s\n", rowPrefix, line.c_str());
    std::fflush(stdout);
}

void addRowsOf(const std::string &output)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind from position 0 matches only at the start of the line, so only prefixed lines are
        // kept, with the prefix removed.
        if (line.rfind(rowPrefix, 0) == 0)
            keptRows().push_back(line.substr(std::string(rowPrefix).size()));
    }
}

void printTable(const std::string &title)
{
    std::printf("\n%s\n\n", title.c_str());
    std::printf("| path | worst | floor (median) | worst / floor | longest stall (worst) | goal | "
                "met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const std::string &line : keptRows())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string msText(double ms)
{
    if (ms < 0)
        return "-";
    char text[32];
    // %.0f rounds, so 12.6 prints as 13 ms.
    std::snprintf(text, sizeof text, "%.0f ms", ms);
    return text;
}

std::string ratioText(double path, double floor)
{
    if (path < 0 || floor <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", path / floor);
    return text;
}

} // namespace BenchFigures

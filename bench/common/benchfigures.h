#pragma once

#include <functional>
#include <string>
#include <vector>

// How every benchmark reports: each path runs several times and prints its first, median and
// worst time beside a floor that does the same work with the bare libraries, with the ratio
// of the medians. A floor slower than its path bounds nothing, so that is warned about.
namespace BenchFigures {

// Milliseconds of the runs, in the order they ran.
struct Runs {
    std::vector<double> ms;

    void add(double milliseconds) { ms.push_back(milliseconds); }
    double first() const;
    double median() const;
    double worst() const;
};

// Runs work `runs` times; prepare (untimed) before each. Pending events are handled inside the
// timed part when a Qt application runs, so what work posts is counted.
Runs measure(int runs, const std::function<void()> &work,
             const std::function<void()> &prepare = {});

// Milliseconds since an arbitrary start, for paths timed by hand.
double now();

// One line each for the path and its floor, then the ratio of the medians with the goal (none
// when goal <= 0). Returns false, after a warning, when the floor is slower than the path.
bool compare(const std::string &path, const Runs &pathRuns, const std::string &floor,
             const Runs &floorRuns, double goal = 0);

// As compare, with an upper limit in milliseconds instead of a ratio: the path's worst run is
// held against it, as a stall or a wait the seller must never see longer.
void compareToLimit(const std::string &path, const Runs &pathRuns, const std::string &floor,
                    const Runs &floorRuns, double limitMs);

// A path without a floor of its own (a part of a path compared elsewhere).
void print(const std::string &what, const Runs &runs);

// The closing table: one markdown row a path, with its worst run, its floor's median, the
// ratio of the two, the window's longest stall and the goal. Each row is printed at once as
// "row: | ... |" and kept; printTable prints the kept rows under their header as plain
// markdown, so that the table of a run is what `grep '^|'` finds in its output.
struct TableRow {
    std::string what;
    std::string worst;      // the path's worst run, with its unit
    std::string floor = {}; // the floor's median, "" for none
    std::string ratio = {}; // worst over the floor's median
    std::string stall = {}; // the window's longest stall, worst of the runs
    std::string goal = {};
    bool met = true;
};
void addRow(const TableRow &row);
// Keeps the rows another process printed ("row: | ... |" lines of its output).
void addRowsOf(const std::string &output);
void printTable(const std::string &title);
// "367 ms"; "-" for a negative figure (not measured).
std::string msText(double ms);
// "0.86x".
std::string ratioText(double path, double floor);

} // namespace BenchFigures

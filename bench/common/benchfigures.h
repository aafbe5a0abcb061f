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

} // namespace BenchFigures

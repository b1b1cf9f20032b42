// Timing shared by the frame benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Median wall time of reps runs, in ms, after one run that pages the buffers in.
inline double MedianMs(int reps, const std::function<void()>& f) {
    f();
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                        .count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

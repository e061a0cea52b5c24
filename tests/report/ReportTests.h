#pragma once
// The test classes of the report program register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& reportTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterReportTests {
    RegisterReportTests() { reportTestFactories().push_back([] { return new T; }); }
};

#pragma once
// The test classes of the query area register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& queriesTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterQueriesTests {
    RegisterQueriesTests() {
        queriesTestFactories().push_back([] { return new T; });
    }
};

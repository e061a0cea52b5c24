#pragma once
// The test classes of the notices area register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& noticesTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterNoticesTests {
    RegisterNoticesTests() { noticesTestFactories().push_back([] { return new T; }); }
};

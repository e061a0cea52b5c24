#pragma once
// The test classes of the server area register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& serverTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterServerTests {
    RegisterServerTests() { serverTestFactories().push_back([] { return new T; }); }
};

#pragma once
// The test classes of the intake area register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& intakeTestFactories()
{
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterIntakeTests {
    RegisterIntakeTests() { intakeTestFactories().push_back([] { return new T; }); }
};

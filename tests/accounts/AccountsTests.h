#pragma once
// The test classes of the accounts area register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& accountsTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterAccountsTests {
    RegisterAccountsTests() {
        accountsTestFactories().push_back([] { return new T; });
    }
};

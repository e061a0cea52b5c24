#pragma once
// The test classes of the master-data windows register themselves here; main.cpp runs them all.
#include <QObject>
#include <functional>
#include <vector>

inline std::vector<std::function<QObject*()>>& masterDataTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterMasterDataTests {
    RegisterMasterDataTests() {
        masterDataTestFactories().push_back([] { return new T; });
    }
};

/*
 * Builds one application object and runs the UiTests slots on it.
 */
#include "UiTests.h"

#include <QtTest>

QTEST_MAIN(UiTests)

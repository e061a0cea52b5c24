#pragma once
// Several Qt Test classes in one test program, run in turn. Test functions named on the command
// line ("slipStaysOnItsPaper", "scan:from the lines grid") run only in the class that has them;
// options ("-v2", "-o ...") go to every class. Returns the number of failures.
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace pd::test {

inline bool hasTestFunction(const QObject& tests, const QString& name) {
    const QMetaObject* meta = tests.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (QString::fromLatin1(meta->method(i).name()) == name) return true;
    return false;
}

inline int runTestClasses(int argc, char** argv,
                          const std::vector<std::function<QObject*()>>& factories) {
    QStringList options, functions;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1Char('-'))) {
            options << arg;
            if ((arg == QLatin1String("-o") || arg == QLatin1String("-maxwarnings")) && i + 1 < argc)
                options << QString::fromLocal8Bit(argv[++i]);
        } else {
            functions << arg;
        }
    }
    int failures = 0;
    for (const auto& make : factories) {
        std::unique_ptr<QObject> tests(make());
        QStringList args{QString::fromLocal8Bit(argv[0])};
        args << options;
        bool any = functions.isEmpty();
        for (const QString& f : functions)
            if (hasTestFunction(*tests, f.section(QLatin1Char(':'), 0, 0))) {
                args << f;
                any = true;
            }
        if (any) failures += QTest::qExec(tests.get(), args);
    }
    return failures;
}

}  // namespace pd::test

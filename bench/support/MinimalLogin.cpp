// The reference of the start-up to the login window: a minimal Qt program showing one dialog.
// It opens the shop's file with the C API and reads the password row (what a login must know
// before it asks), then shows a dialog of two line edits and a button; support/PaintProbe.cpp
// tells the benchmark when it has been painted.
//
//     opening_minimal_qt FILE
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "the shop does not open\n");
        return 1;
    }
    for (const char* sql :
         {"PRAGMA application_id", "SELECT CfgValue FROM Config WHERE CfgName='_dbpassword'"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("MinimalLogin"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPushButton(QStringLiteral("登录"), &dialog));
    dialog.show();
    const int code = app.exec();
    sqlite3_close(db);
    return code;
}

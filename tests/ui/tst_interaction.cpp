// The Interaction seam as the tests use it: questions answered from a queue (or by a recorded
// default), modal windows driven by a callback, input and save dialogs, and the handler guard.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <sqlite3.h>
#include <stdexcept>

#include "UiTests.h"
#include "data/DbError.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"
#include "ui/ScriptedInteraction.h"

using namespace pd::ui;

namespace {

// A supervisor-check window: a user field, OK and Cancel.
struct CheckDialog {
    // Declared first because members are initialised in declaration order and the two widgets
    // below take its address as parent. As their parent it also deletes them, so the raw pointers
    // need no delete.
    QDialog dialog;
    QLineEdit* user = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    QString seenOnShow;
    CheckDialog() {
        // The tests find things by object name: a script queued for "TfrmAdminUserValidate" is
        // matched to this window, and findChild looks for "edtUser" inside it. Renaming either
        // breaks those scripts.
        dialog.setObjectName(QStringLiteral("TfrmAdminUserValidate"));
        user->setObjectName(QStringLiteral("edtUser"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(user);
        layout->addWidget(ok);
        // An empty user name leaves the window open, so a script must type something before it
        // presses Enter. The lambda holds this, so the struct has to stay where it was built.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] {
            if (!user->text().isEmpty()) dialog.accept();
        });
        // Makes ok the default button; scriptedRunsModalCallback relies on it when it presses
        // Return in the line edit instead of clicking.
        setupDialogButtons(dialog, ok);
    }
};

}  // namespace

void UiTests::scriptedAnswersQuestions() {
    ScriptedInteraction ui;
    // Fetched after ui is built, because constructing a ScriptedInteraction puts it in place as
    // the instance. Taken one line earlier, this reference would name the interaction that was
    // there before.
    Interaction& seam = Interaction::instance();
    // One answer for several questions: the first takes No from the queue, and the later ones fall
    // back to the defaults.
    ui.queueAnswer(Answer::No);
    QVERIFY(!seam.ask(MsgKind::Confirmation, QStringLiteral("确定要收件吗?")));
    QVERIFY(seam.ask(MsgKind::Information, QStringLiteral("是否立即结帐!")));  // the default
    // A plain notice is recorded like a question, with the single Ok button, so it is messages[2]
    // below and counts towards the four.
    seam.information(QStringLiteral("还款处理完毕!"));
    // With the queue empty, the default for an OkCancel message is Ok, as Yes is for a yes/no
    // question.
    QCOMPARE(seam.message(MsgKind::Warning, QStringLiteral("继续?"), Buttons::OkCancel), Answer::Ok);

    QCOMPARE(ui.messages.size(), size_t(4));
    QCOMPARE(ui.messages[0].kind, MsgKind::Confirmation);
    QCOMPARE(ui.messages[0].buttons, Buttons::YesNo);
    QCOMPARE(ui.messages[0].answer, Answer::No);
    // fromQueue tells a scripted answer from a default one, which the answer alone cannot do when
    // both have the same value.
    QVERIFY(ui.messages[0].fromQueue);
    QCOMPARE(ui.messages[1].answer, Answer::Yes);
    QVERIFY(!ui.messages[1].fromQueue);
    QCOMPARE(ui.messages[2].buttons, Buttons::Ok);
    QCOMPARE(ui.messageTexts(), (QStringList{"确定要收件吗?", "是否立即结帐!", "还款处理完毕!", "继续?"}));

    // Changes only what an unqueued yes/no question gets: the same kind of ask that returned true
    // by default above now returns false.
    ui.setDefaultYesNo(Answer::No);
    QVERIFY(!seam.ask(MsgKind::Confirmation, QStringLiteral("删除记录吗?")));
    QCOMPARE(ui.pendingAnswers(), 0);
}

void UiTests::scriptedRunsModalCallback() {
    ScriptedInteraction ui;
    CheckDialog check;
    bool visibleDuringScript = false;
    // The script runs inside execModal while the window is up, so visibility has to be sampled
    // here and checked after the call returns. Its captures are by reference and must outlive that
    // call.
    ui.queueModal([&](QDialog& dialog) {
        visibleDuringScript = dialog.isVisible();
        auto* user = dialog.findChild<QLineEdit*>(QStringLiteral("edtUser"));
        QTest::keyClicks(user, QStringLiteral("admin"));
        QTest::keyClick(user, Qt::Key_Return);  // Enter reaches the one default button
        // Asks execModal to return the dialog's own result. Here Return clicked ok, whose slot
        // called accept(), so the result is Accepted.
        return ScriptedInteraction::kDialogResult;
    });
    QCOMPARE(Interaction::instance().execModal(check.dialog), int(QDialog::Accepted));
    QVERIFY(visibleDuringScript);
    QVERIFY(!check.dialog.isVisible());
    QCOMPARE(check.user->text(), QStringLiteral("admin"));
    QCOMPARE(ui.modals.size(), size_t(1));
    QCOMPARE(ui.modals[0].objectName, QStringLiteral("TfrmAdminUserValidate"));
    QVERIFY(ui.modals[0].scripted);

    // A script that returns its own answer; a window left open is closed with it.
    ui.queueModal([](QDialog&) { return int(QDialog::Rejected); });
    // The dialog was accepted on its previous run, so Rejected can only come from the script's
    // return value, not from a result left over in the window.
    QCOMPARE(Interaction::instance().execModal(check.dialog), int(QDialog::Rejected));
    QVERIFY(!check.dialog.isVisible());

    // Nothing queued: the default result, recorded, and no window shown.
    QCOMPARE(Interaction::instance().execModal(check.dialog), int(QDialog::Rejected));
    // Scripted or not, each execModal adds a record: two scripted runs and the default one make
    // three.
    QCOMPARE(ui.modals.size(), size_t(3));
    QVERIFY(!ui.modals[2].scripted);
}

void UiTests::scriptedModalByName() {
    ScriptedInteraction ui;
    QDialog picker;
    picker.setObjectName(QStringLiteral("TfrmCustomerFind"));
    CheckDialog check;
    QStringList order;
    // Queued first and without a name, so it would fit either window. The test shows that it is
    // still left for the window no named script claims.
    ui.queueModal([&](QDialog& d) { order << QStringLiteral("any:") + d.objectName(); return 1; });
    ui.queueModal(QStringLiteral("TfrmAdminUserValidate"), [&](QDialog& d) {
        order << QStringLiteral("named:") + d.objectName();
        return 1;
    });
    // Takes the second entry in the queue, since its name matches; the unnamed one then serves
    // picker. The expected order is therefore named first, although it was queued last.
    Interaction::instance().execModal(check.dialog);
    Interaction::instance().execModal(picker);
    QCOMPARE(order, (QStringList{"named:TfrmAdminUserValidate", "any:TfrmCustomerFind"}));
    QCOMPARE(ui.pendingModals(), 0);
}

void UiTests::scriptedInputAndSave() {
    ScriptedInteraction ui;
    Interaction& seam = Interaction::instance();
    ui.queueInput(QStringLiteral("260317001"));
    // nullopt stands for a cancelled input box, which callers can tell apart from an empty string
    // that was entered.
    ui.queueInput(std::nullopt);
    QCOMPARE(seam.inputBox(QStringLiteral("查询流水号"), QStringLiteral("请输入要查询的流水号:"), QString()),
             std::optional<QString>(QStringLiteral("260317001")));
    QCOMPARE(seam.inputBox(QStringLiteral("查询流水号"), QStringLiteral("请输入要查询的流水号:"), QString()),
             std::optional<QString>());
    QCOMPARE(ui.inputs.size(), size_t(2));
    QCOMPARE(ui.inputs[0].caption, QStringLiteral("查询流水号"));
    QCOMPARE(ui.inputs[0].prompt, QStringLiteral("请输入要查询的流水号:"));

    ui.queueSaveFileName(QStringLiteral("/tmp/会员表.xlsx"));
    QCOMPARE(seam.saveFileName(QStringLiteral("将会员表存成Excel文件"), QStringLiteral("xlsx"),
                               QStringLiteral("*.xlsx|*.xlsx")),
             QStringLiteral("/tmp/会员表.xlsx"));
    QCOMPARE(seam.saveFileName(QStringLiteral("将商品表存成Excel文件"), QStringLiteral("xlsx"),
                               QStringLiteral("*.xlsx|*.xlsx"), QStringLiteral("商品表")),
             QString());  // nothing queued: cancelled
    // The cancelled save dialog is recorded as well, so a test can check what was offered even
    // when no file name came back.
    QCOMPARE(ui.saveDialogs.size(), size_t(2));
    // The first call left out the last argument, which is recorded as an empty name.
    QCOMPARE(ui.saveDialogs[0].initialName, QString());
    QCOMPARE(ui.saveDialogs[1].caption, QStringLiteral("将商品表存成Excel文件"));
    QCOMPARE(ui.saveDialogs[1].filter, QStringLiteral("*.xlsx|*.xlsx"));
    QCOMPARE(ui.saveDialogs[1].initialName, QStringLiteral("商品表"));

    pd::report::Document receipt;
    receipt.name = QStringLiteral("qrepAccept");
    // One blank page is enough for pageCount() to show that the recorded preview kept the
    // document's pages.
    receipt.pages.append(pd::report::Page{});
    QString seenName;
    // Called during previewReport, so seenName is already filled when the call returns.
    ui.onPreview = [&](const pd::report::Document& d) { seenName = d.name; };
    seam.previewReport(receipt);
    QCOMPARE(ui.previewCount, 1);
    QCOMPARE(seenName, QStringLiteral("qrepAccept"));
    QCOMPARE(ui.previews.at(0).pageCount(), 1);

    seam.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/会员表.xlsx")));
    QCOMPARE(ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/会员表.xlsx"))});
}

void UiTests::guardShowsErrors_data() {
    // The number selects the throw in guardShowsErrors; a new row needs a matching case there, or
    // it falls to the default and throws an int.
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("details");
    QTest::newRow("refusal in the shop's words")
        << 0 << "“abc”不是有效的数字" << "";
    QTest::newRow("database busy: what stopped, and why")
        << 1 << "这项操作没有完成:\n数据库正被另一台电脑或程序使用,请稍后再试。"
        << "database is locked";
    QTest::newRow("disk full") << 2 << "这项操作没有完成:\n磁盘已满,数据无法写入。请腾出磁盘空间后再试。"
                               << "database or disk is full";
    QTest::newRow("value refused names the field")
        << 3 << "保存失败: 会员卡号(cCode)的值已经存在,不能重复。"
        << "UNIQUE constraint failed: Customer.cCode";
    // Built with the same DbError constructor as row 0, so the text itself decides: the Chinese
    // sentence is shown as it is, while this one goes to the details under a general message.
    QTest::newRow("program's own text goes to the details")
        << 4 << "程序内部出错,这项操作没有完成。" << "Temp: field \"x\" not found";
    QTest::newRow("conversion error")
        << 5 << "有一个值无法识别(不是有效的数字、金额或日期),这项操作没有完成。"
        << "'abc' is not a valid integer value";
    QTest::newRow("standard exception") << 6 << "程序内部出错,这项操作没有完成。" << "bad things";
    QTest::newRow("anything else") << 7 << "发生未知错误" << "";
}

void UiTests::guardShowsErrors() {
    QFETCH(int, what);
    QFETCH(QString, shown);
    QFETCH(QString, details);
    // Has to exist before guard runs, since the guard reports through the current Interaction and
    // the checks read the messages recorded here.
    ScriptedInteraction ui;
    bool after = false;
    guard([&] {
        switch (what) {
        case 0: throw pd::DbError(QStringLiteral("“abc”不是有效的数字"));
        case 1: throw pd::DbError::fromEngine(SQLITE_BUSY, QStringLiteral("database is locked"));
        case 2: throw pd::DbError::fromEngine(SQLITE_FULL, QStringLiteral("database or disk is full"));
        case 3:
            throw pd::DbError::fromEngine(SQLITE_CONSTRAINT_UNIQUE,
                                          QStringLiteral("UNIQUE constraint failed: Customer.cCode"));
        case 4: throw pd::DbError(QStringLiteral("Temp: field \"x\" not found"));
        case 5: throw pd::ConversionError(QStringLiteral("'abc' is not a valid integer value"));
        case 6: throw std::runtime_error("bad things");
        // An int does not derive from std::exception, so this reaches the guard's handling of
        // unknown errors, which has no text to offer as details.
        default: throw 42;
        }
        // Reached only if nothing was thrown. It stays false because the exception leaves the
        // lambda at once and guard does not resume it.
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Error);
    QCOMPARE(ui.lastMessage().buttons, Buttons::Ok);
    QCOMPARE(ui.lastMessage().text, shown);
    QCOMPARE(ui.lastMessage().details, details);

    // The same through a wrapped slot.
    QPushButton button;
    // An exception must not escape from a slot into Qt's signal delivery, so guarded wraps the
    // callable and reports the error instead. click() calls the slot directly, so the message is
    // there on the next line.
    QObject::connect(&button, &QPushButton::clicked, guarded([&] { throw std::runtime_error("from a slot"); }));
    button.click();
    QCOMPARE(ui.lastMessage().details, QStringLiteral("from a slot"));
}

// A slot that takes the signal's argument gets it; one that takes none ignores it.
void UiTests::guardedSlotsTakeTheSignalsArguments() {
    ScriptedInteraction ui;
    QCheckBox box;
    bool seen = false;
    int plainCalls = 0;
    QObject::connect(&box, &QCheckBox::toggled, guarded([&](bool on) { seen = on; }));
    QObject::connect(&box, &QCheckBox::toggled, guarded([&] { ++plainCalls; }));
    // A new check box is unchecked, so this is a real change and emits toggled once; setting the
    // state it already has would emit nothing. Both slots have run by the time it returns.
    box.setChecked(true);
    QVERIFY(seen);
    QCOMPARE(plainCalls, 1);
    QVERIFY(ui.messages.empty());
}

void UiTests::scriptedInstallsAndUninstalls() {
    // The address is kept so that the later checks can prove the very same object is back, not
    // just one of the same kind.
    Interaction* real = &Interaction::instance();
    {
        // The inner block sets the lifetime: the constructor installs ui and the destructor at the
        // closing brace restores the previous instance.
        ScriptedInteraction ui;
        QCOMPARE(&Interaction::instance(), static_cast<Interaction*>(&ui));
    }
    QCOMPARE(&Interaction::instance(), real);
    // Passing false builds the object without installing it, so the current instance stays in
    // charge.
    ScriptedInteraction notInstalled(false);
    QCOMPARE(&Interaction::instance(), real);
}

void UiTests::realMessageBoxes_data() {
    // The enums travel through the table as int and are cast back in realMessageBoxes.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("answer");
    QTest::newRow("question: Enter answers Yes")
        << int(MsgKind::Confirmation) << int(Buttons::YesNo) << int(Qt::Key_Return) << "确认"
        << QStringList{"是", "否"} << int(Answer::Yes);
    QTest::newRow("question: Esc answers No")
        << int(MsgKind::Information) << int(Buttons::YesNo) << int(Qt::Key_Escape) << "提示"
        << QStringList{"是", "否"} << int(Answer::No);
    QTest::newRow("error box: Esc is OK")
        << int(MsgKind::Error) << int(Buttons::Ok) << int(Qt::Key_Escape) << "错误"
        << QStringList{"确定"} << int(Answer::Ok);
    QTest::newRow("ok/cancel: Esc cancels")
        << int(MsgKind::Warning) << int(Buttons::OkCancel) << int(Qt::Key_Escape) << "警告"
        << QStringList{"确定", "取消"} << int(Answer::Cancel);
    // Here the default button is No, so Enter and Esc both refuse; with plain YesNo, Enter answers
    // Yes.
    QTest::newRow("question defaulting to No: a hasty Enter answers No")
        << int(MsgKind::Information) << int(Buttons::YesNoDefaultNo) << int(Qt::Key_Return)
        << "提示" << QStringList{"是", "否"} << int(Answer::No);
    QTest::newRow("question defaulting to No: Esc answers No")
        << int(MsgKind::Information) << int(Buttons::YesNoDefaultNo) << int(Qt::Key_Escape)
        << "提示" << QStringList{"是", "否"} << int(Answer::No);
    QTest::newRow("question whose Esc cancels: Enter answers Yes")
        << int(MsgKind::Information) << int(Buttons::YesNoEscCancels) << int(Qt::Key_Return)
        << "提示" << QStringList{"是", "否"} << int(Answer::Yes);
    // The answer is Cancel although only two captions are expected: Esc goes to a third button
    // that is kept hidden.
    QTest::newRow("question whose Esc cancels: Esc is not No")
        << int(MsgKind::Information) << int(Buttons::YesNoEscCancels) << int(Qt::Key_Escape)
        << "提示" << QStringList{"是", "否"} << int(Answer::Cancel);
}

void UiTests::realMessageBoxes() {
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(int, answer);
    auto box = makeMessageBox(MsgKind(kind), QStringLiteral("删除记录吗?"), Buttons(buttons));
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), QStringLiteral("删除记录吗?"));
    // The buttons the clerk sees (a question whose Esc cancels has a hidden one for Esc).
    QStringList shown;
    // A child widget reports isVisible() only while its window is shown, so the box must be up
    // before its buttons are read.
    box->show();
    for (QAbstractButton* b : box->buttons())
        if (b->isVisible()) shown << b->text();
    box->hide();
    // The order of the buttons depends on the platform's layout, so both lists are sorted and only
    // the captions are compared.
    shown.sort();
    captions.sort();
    QCOMPARE(shown, captions);
    // The translations arriving while a box is open give its buttons their texts anew: still
    // Chinese, never Qt's "OK".
    installShopTranslations();
    QEvent languageChange(QEvent::LanguageChange);
    // sendEvent delivers at once, so the button texts can be read on return without running the
    // event loop.
    QCoreApplication::sendEvent(box.get(), &languageChange);
    QStringList again;
    // The box is hidden now, so isVisible() would be false for its buttons. isHidden() looks at
    // each button's own state and still leaves out the one kept for Esc.
    for (QAbstractButton* b : box->buttons())
        if (!b->isHidden()) again << b->text();
    again.sort();
    QCOMPARE(again, captions);
    box->show();  // not modal: the key decides as it would in the real box
    QTest::keyClick(box.get(), Qt::Key(key));
    QVERIFY(!box->isVisible());
    // The box was never run with exec, so the answer is read afterwards from the box together with
    // the button set it was built for.
    QCOMPARE(int(answerOf(*box, Buttons(buttons))), answer);
}

// Qt's own dialogs and calendars speak Chinese: its zh_CN translations are loaded with the
// shop's words (which still win where they differ).
void UiTests::qtsOwnDialogsSpeakChinese_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");  // empty: any Chinese text
    QTest::newRow("file dialog") << "QFileDialog" << "File &name:" << "";
    QTest::newRow("file dialog's folders") << "QFileDialog" << "Look in:" << "";
    QTest::newRow("a standard button") << "QPlatformTheme" << "Cancel" << "取消";
    QTest::newRow("the shop's own OK") << "QPlatformTheme" << "OK" << "确定";
    QTest::newRow("a line edit's menu") << "QLineEdit" << "&Copy" << "";
}

void UiTests::qtsOwnDialogsSpeakChinese() {
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    // Must come before translate, which asks the translators installed at the moment of the call.
    installShopTranslations();
    // The temporary byte arrays live until the end of this full expression, so the pointers stay
    // valid during the call.
    const QString shown = QCoreApplication::translate(context.toLatin1().constData(),
                                                      english.toLatin1().constData());
    if (!chinese.isEmpty()) QCOMPARE(shown, chinese);
    // translate returns the source text when no translator knows it, so for rows without an exact
    // Chinese text this is the check that notices a missing translation.
    QVERIFY2(pd::DbError::isShopWords(shown), qPrintable(shown));
}

void UiTests::saveDialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("workbook") << "*.xlsx|*.xlsx" << "*.xlsx (*.xlsx)";
    // Patterns within one entry are separated by semicolons on the way in and by spaces in Qt's
    // form.
    QTest::newRow("two patterns") << "Excel|*.xls;*.xlsx" << "Excel (*.xls *.xlsx)";
    // Labels and patterns alternate between the bars: four parts make two entries, which Qt wants
    // joined by ";;".
    QTest::newRow("two entries") << "工作簿|*.xlsx|所有文件|*.*" << "工作簿 (*.xlsx);;所有文件 (*.*)";
    // Without a bar there is nothing to pair up, and the text comes back unchanged, with no second
    // pair of parentheses.
    QTest::newRow("already Qt's form") << "*.pdf (*.pdf)" << "*.pdf (*.pdf)";
}

void UiTests::saveDialogFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(qtFileFilter(filter), qt);
}

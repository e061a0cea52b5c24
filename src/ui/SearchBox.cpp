#include "ui/SearchBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "ui/HandlerGuard.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

void searchOnEnterAndTyping(QLineEdit* field, std::function<void()> onSearch) {
    // A burst of keys (a fast typist, a paste of many characters) searches once, for the text
    // it leaves; Enter searches at once.
    auto* pending = new QTimer(field);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, field, guarded(onSearch));
    QObject::connect(field, &QLineEdit::textEdited, pending, qOverload<>(&QTimer::start));
    auto onKey = [onSearch, pending](QKeyEvent& e) {
        if (!isEnter(e)) return false;
        pending->stop();
        onSearch();
        return true;
    };
    KeyHandler::install(field, onKey);
}

QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items,
                         std::function<void()> onSearch) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setToolTip(QStringLiteral("选择或输入后按回车键刷新"));
    box->setMinimumWidth(110);
    box->setCompleter(nullptr);
    UpperCaseFilter::install(box);
    UpperCaseFilter::install(box->lineEdit());
    if (onSearch) {
        searchOnEnterAndTyping(box->lineEdit(), onSearch);
        // Enter on the box itself (the focus on the box, not in its text).
        KeyHandler::install(box, [onSearch](QKeyEvent& e) {
            if (!isEnter(e)) return false;
            onSearch();
            return true;
        });
        QObject::connect(box, &QComboBox::activated, box, guarded(onSearch));
    }
    return box;
}

int chosenItem(const QComboBox& box) {
    const QString text = box.currentText();
    if (text.isEmpty()) return -1;
    return box.findText(text, Qt::MatchFixedString);
}

}  // namespace pd::ui

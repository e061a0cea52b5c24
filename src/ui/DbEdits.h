#pragma once
// Data-aware editors: each is bound to one field of a pd::Query, shows that field of the current
// row, puts the dataset into edit state when the operator changes it (when the query can be
// written back; otherwise the change is undone) and writes the value into the edit buffer
// (Query::setText / setValue ...) so that post() stores it. A value that cannot be converted yet
// (a half-typed number) is written when the editor is left, or by flushEditors() — which the
// navigator's post button runs first; a window posting on its own calls it too.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QString>
#include <vector>

#include "ui/CurrencyEdit.h"
#include "ui/DateEdit.h"

namespace pd {
class Query;
}

namespace pd::ui {

// What every data-aware editor shares: its binding and the read/write of its field.
class DataAware {
public:
    DataAware();
    virtual ~DataAware();
    DataAware(const DataAware&) = delete;
    DataAware& operator=(const DataAware&) = delete;

    // Binds to a field (nullptr unbinds). May be called again to rebind.
    void setField(pd::Query* query, const QString& field);
    pd::Query* query() const { return query_; }
    QString field() const { return field_; }
    // Shows the current row's value again, dropping what was typed and not written.
    void reload();
    // Writes a pending change into the edit buffer. Throws (DbError / ConversionError) when the
    // typed text does not convert; true when something was written.
    bool flush();
    bool isDirty() const { return dirty_; }

protected:
    // Shows the field (the current row's value, or empty when there is no row).
    virtual void showValue() = 0;
    // Writes the editor's value into the edit buffer (throws on a bad value).
    virtual void writeValue() = 0;
    // Set the editor's text/state without it counting as typing.
    template <class F>
    void quietly(F f) {
        const bool was = loading_;
        loading_ = true;
        f();
        loading_ = was;
    }
    // Call when the operator changed the editor: enters edit state and writes the value if it
    // converts (silently keeping it pending if it does not yet). False when the change is refused
    // (no row, or a query that cannot be written back): the editor then shows the field again.
    bool userChanged();
    // Call when the editor is left: writes a pending change; errors go to the error box.
    void editorLeft();
    bool loading() const { return loading_; }
    bool hasRow() const;
    virtual QWidget* asWidget() = 0;

private:
    void connectQuery();
    void disconnectQuery();
    pd::Query* query_ = nullptr;
    QString field_;
    std::vector<QMetaObject::Connection> connections_;
    bool loading_ = false;
    bool writing_ = false;
    bool dirty_ = false;
};

// Writes the pending changes of every editor bound to `query` (throws on a bad value).
void flushEditors(pd::Query& query);

// Text edit: max length (QLineEdit::setMaxLength), upper-case option, password mask
// (setEchoMode(QLineEdit::Password)).
class DbEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void setUpperCase(bool upper);
    bool upperCase() const { return upper_; }

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool upper_ = false;
};

// A data-aware edit with one button at its right end (a code field with its picker).
class DbButtonEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbButtonEdit(QWidget* parent = nullptr);
signals:
    void buttonClicked();
};

class DbMemo : public QPlainTextEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void setMaxLength(int length) { maxLength_ = length; }

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;

private:
    int maxLength_ = 0;
};

class DbCheckBox : public QCheckBox, public DataAware {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void nextCheckState() override;

private:
    bool readOnly_ = false;
};

// Drop-down list of fixed items; the field gets the chosen item's text. Not editable by default
// (pick only); setEditable(true) lets the operator type a text of his own.
class DbComboBox : public QComboBox, public DataAware {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool readOnly_ = false;
};

// Date editor: the date field of every window (ui/DateEdit.h) bound to a date column. A whole
// date typed is written as typed; a date that does not exist is refused in the error box when
// the field is left or the row posted, and nothing is written; an emptied field empties the
// column. dateValue() is null when empty.
class DbDateEdit : public DateEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;
};

// Money editor with the display format "￥,0.00;-￥,0.00"; the field gets the typed amount exactly.
class DbMoneyEdit : public CurrencyEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbMoneyEdit(QWidget* parent = nullptr);

protected:
    void showValue() override;
    void writeValue() override;
    QWidget* asWidget() override { return this; }
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace pd::ui

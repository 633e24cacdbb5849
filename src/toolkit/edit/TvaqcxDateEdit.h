#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"
#include "util/TDateTime.h"
#include "vaqEditConstTypes.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTime>

#include <functional>

class TvaqcxDateEdit;

// Date keys (*, Shift and "+", numpad + and -, A, E, M, N), the key hint and the paired
// to-date: leaving a from-date later than its to-date moves the to-date to the end of
// the from-date's month.
class TvaqDateEditProperties : public TvaqVorLableEditProperties
{
public:
    // Where "today" comes from; the system date when none is set.
    static void setTodayFunction(std::function<QDate()> today);
    static QDate today();

    QWidget *BisDateEdit() const;
    void setBisDateEdit(TvaqcxDateEdit *value);

    void DoExit() override;
    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void DoOnValidate(QVariant &ADisplayValue, QString &AErrorText, bool &AError) override;
    void KeyPress(QChar &Key) override;
    void SetMasterControl(QWidget *AControl) override;
    bool IsBlank() const;

private:
    TvaqcxDateEdit *dateEdit() const;
    QPointer<TvaqcxDateEdit> FBisDateEdit;
};

// A date edit that can be empty: German input ("24.12.2023", "24.12.23", "24.12.",
// "24122023"), shown as "dd.MM.yyyy", read when the edit is left; a calendar with week
// numbers drops down on Alt+Down, F4 or the edit's button. Ctrl+Y clears. The edit, its
// button and the calendar's days are a finger's size.
class TvaqcxDateEdit : public VaqEdit<QLineEdit>, public IvaqCustomEdit
{
    Q_OBJECT
public:
    explicit TvaqcxDateEdit(QWidget *parent = nullptr);

    TvaqDateEditProperties *vaqProperties() const
    {
        return static_cast<TvaqDateEditProperties *>(vaqPropertiesObject());
    }

    // Reads a typed date; an invalid date for empty or unreadable text.
    static QDate parseDate(const QString &text, QDate today);

    // The date with its time of day; 0 when the edit is empty.
    TDateTime vaqDate() const;
    // Sets date and time of day; 0 (or less than -10000) empties the edit.
    void setvaqDate(TDateTime value);
    QDate date() const { return m_date; }
    void setDate(QDate date) { setvaqDate(DateTimeValue::fromQDate(date)); }
    bool isEmpty() const { return !m_date.isValid(); }
    void clear() { setvaqDate(0); }
    void showCalendar();
    // The button that drops the calendar down, at the edit's right end.
    QToolButton *dropButton() const { return m_drop; }
    // Takes a readable typed text as the date (before a date key works on it).
    void readText();

    bool EditCapability1() const override { return true; }
    bool EditCapability2() const override { return true; }
    bool EditCapability3() const override { return true; }

    QVariant vaqDisplayValue() const override;
    void vaqSetDisplayValue(const QVariant &value) override;
    void vaqRevertDisplay() override;
    void vaqRememberValue() override { m_enterDate = vaqDate(); }
    QString vaqEditText() const override { return text(); }
    // Told the value under validation; the data-bound edit keeps it.
    virtual void vaqStoreValidateDate(TDateTime) {}

Q_SIGNALS:
    void dateChanged(QDate date);

protected:
    bool vaqEditKey(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_drop = nullptr;
    QDate m_date;
    QTime m_time;
    TDateTime m_enterDate = 0;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class GridView;

// The filter of a grid view: conditions on fields, joined by one operator. It is stored in a
// view-data row of its own, apart from the view's layout. Its stream is our own format with a
// magic header; a stream in another format is refused as a whole.
class GridFilterCriteria : public QObject
{
    Q_OBJECT
public:
    enum class Operator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, NotLike, Null, NotNull };
    enum class Join { And, Or };

    struct Condition
    {
        QString fieldName;
        Operator op = Operator::Equal;
        QVariant value; // text, number or Boolean
        bool operator==(const Condition &other) const = default;
    };

    explicit GridFilterCriteria(QObject *parent = nullptr) : QObject(parent) {}

    // The filter of the view, created on first use (owned by the view).
    static GridFilterCriteria *of(GridView *view);

    QList<Condition> conditions() const { return m_conditions; }
    Join join() const { return m_join; }
    bool isActive() const { return m_active; }
    bool isEmpty() const { return m_conditions.isEmpty(); }

    void addCondition(const QString &fieldName, Operator op, const QVariant &value = QVariant());
    void setJoin(Join join);
    void setActive(bool active);
    void clear();

    // Empty when the filter holds no condition.
    QByteArray saveToStream() const;
    // False for a stream in another format or a damaged one; the filter is then unchanged.
    bool loadFromStream(const QByteArray &stream);

Q_SIGNALS:
    void changed();

private:
    QList<Condition> m_conditions;
    Join m_join = Join::And;
    bool m_active = true;
};

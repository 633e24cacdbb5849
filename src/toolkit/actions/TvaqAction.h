#pragma once

#include <QAction>
#include <QPointer>
#include <QString>

// An action with free cargo and flags that can hold it disabled.
//
// The hint of an action is kept in its status tip (empty by default, unlike
// Qt's tool tip, which falls back to the text); setHint also sets the tool tip.
class TvaqAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(bool vaqEnabled READ vaqEnabled WRITE setvaqEnabled)
    Q_PROPERTY(bool vaqSecurityEnabled READ vaqSecurityEnabled)
    Q_PROPERTY(bool vaqUseDefaultEnabled READ vaqUseDefaultEnabled WRITE setvaqUseDefaultEnabled)

public:
    explicit TvaqAction(QObject *owner = nullptr);
    TvaqAction(const QString &caption, QObject *owner = nullptr);

    QString vaqCargoString1() const { return FvaqCargoString1; }
    QString vaqCargoString2() const { return FvaqCargoString2; }
    QString vaqCargoString3() const { return FvaqCargoString3; }
    void setvaqCargoString1(const QString &value) { FvaqCargoString1 = value; }
    void setvaqCargoString2(const QString &value) { FvaqCargoString2 = value; }
    void setvaqCargoString3(const QString &value) { FvaqCargoString3 = value; }

    // Not owned; a destroyed object reads back as nullptr.
    QObject *vaqCargoObject1() const { return FvaqCargoObject1; }
    QObject *vaqCargoObject2() const { return FvaqCargoObject2; }
    QObject *vaqCargoObject3() const { return FvaqCargoObject3; }
    void setvaqCargoObject1(QObject *value) { FvaqCargoObject1 = value; }
    void setvaqCargoObject2(QObject *value) { FvaqCargoObject2 = value; }
    void setvaqCargoObject3(QObject *value) { FvaqCargoObject3 = value; }

    bool vaqEnabled() const { return FvaqEnabled; }
    void setvaqEnabled(bool value);
    bool vaqSecurityEnabled() const { return FvaqSecurityEnabled; }
    bool vaqUseDefaultEnabled() const { return FvaqUseDefaultEnabled; }
    void setvaqUseDefaultEnabled(bool value) { FvaqUseDefaultEnabled = value; }

    void LoadvaqSecurity();

    QString Hint() const { return hintOf(this); }
    void setHint(const QString &hint) { setHintOf(this, hint); }

    // The hint of any action (ours or a plain QAction).
    static QString hintOf(const QAction *action);
    static void setHintOf(QAction *action, const QString &hint);

    // Index of the action's picture in its action list's images; -1 (the default) for none.
    int ImageIndex() const { return imageIndexOf(this); }
    void setImageIndex(int index) { setImageIndexOf(this, index); }
    // The same for any action, kept in its dynamic property of this name.
    static constexpr const char *ImageIndexProperty = "ImageIndex";
    static int imageIndexOf(const QAction *action);
    static void setImageIndexOf(QAction *action, int index);

    // Runs the update handlers (OnUpdate); then, unless the default enabling
    // is used, forces Enabled to vaqEnabled and vaqSecurityEnabled. Answers
    // whether a handler took the update.
    virtual bool Update();

Q_SIGNALS:
    // Raised by Update, when the application is idle.
    void OnUpdate(TvaqAction *action);

private:
    void applyEnabled();

    QString FvaqCargoString1;
    QString FvaqCargoString2;
    QString FvaqCargoString3;
    QPointer<QObject> FvaqCargoObject1;
    QPointer<QObject> FvaqCargoObject2;
    QPointer<QObject> FvaqCargoObject3;
    bool FvaqEnabled = true;
    bool FvaqSecurityEnabled = true;
    bool FvaqUseDefaultEnabled = true;
};

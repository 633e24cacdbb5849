#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;

// The list of a form's actions. It does not own them (the form does).
//
// Forms build their actions in code, so there is no loading from a stream:
// a form calls Loaded() once after it has added its actions. While the list
// exists it updates its actions whenever the event loop runs idle.
class TvaqActionList : public QObject
{
    Q_OBJECT

public:
    explicit TvaqActionList(QObject *owner = nullptr);

    void addAction(QAction *action);
    void removeAction(QAction *action);
    QList<QAction *> actions() const;

    // The pictures of the actions, by index (one of the GUI data module's image lists).
    // While the list is not empty every action shows the picture at its ImageIndex (none
    // for -1 or an index beyond the list), also after its index changes; an empty list
    // (the default) leaves the actions' icons alone.
    QList<QIcon> Images() const { return m_images; }
    void setImages(const QList<QIcon> &images);

    // End of set-up: an action with an empty hint takes its caption as hint;
    // each of our actions loads its security flag.
    virtual void Loaded();

    // Raises OnExecute; answers whether a handler took the action.
    virtual bool ExecuteAction(QAction *action);
    void CfgSicherheit() {}
    // The hint rule of Loaded alone.
    void LoadvaqSecurity();

    // Runs the update of every action of ours (also called when idle).
    void UpdateActions();

Q_SIGNALS:
    void OnExecute(QAction *action, bool *handled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyHintRule();
    void applyImage(QAction *action) const;

    QList<QPointer<QAction>> m_actions;
    QList<QIcon> m_images;
};

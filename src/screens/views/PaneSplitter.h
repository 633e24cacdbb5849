#pragma once

#include <QSplitter>

#include <functional>

class QToolButton;

// Two panes side by side; the right one opens and closes. The button in the handle toggles it
// (mouse, touch, Tab and Space), a drag of the handle sizes it. OnAfterOpen runs each time the
// right pane goes from closed (no width) to open.
class PaneSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit PaneSplitter(QWidget *parent = nullptr);

    // The left pane fills what the right one leaves.
    void setPanes(QWidget *left, QWidget *right);

    bool isPaneOpen() const;
    void openPane();
    void closePane();
    QToolButton *toggleButton() const { return m_toggle; }

    std::function<void()> OnAfterOpen;

protected:
    QSplitterHandle *createHandle() override;

private:
    void paneResized();
    void updateToggle();

    QToolButton *m_toggle = nullptr;
    bool m_open = false;
    int m_openWidth = 0; // the right pane's last open width
};

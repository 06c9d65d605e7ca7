#pragma once

#include "records/Project.h"

#include <QWidget>

class QLabel;
class QPushButton;

// What stands in place of the task list of a project without tasks: the
// project's name with the two ways to add work, a button that asks for the
// AI capture sheet, and four example sentences (examples, not commands).
class ProjectEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectEmptyState(QWidget* parent = nullptr);

    void setProject(const Project& project);

    QString titleText() const;
    // The capture button shows only once the capture sheet is connected.
    void setCaptureOffered(bool offered);
    QPushButton* captureButton() const { return m_capture; }
    // The example row under the pointer, or -1.
    int hoveringExample() const { return m_hovering; }

signals:
    void captureRequested();

private:
    void setHovering(int index);

    QLabel* m_title;
    QPushButton* m_capture;
    QList<QWidget*> m_examples;
    int m_hovering = -1;

    friend class ExampleRow;
};

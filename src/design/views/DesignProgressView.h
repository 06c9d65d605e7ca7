#pragma once

#include "design/BrandDesign.h"

#include <QWidget>

class QLabel;

// Shown in a pane's preview area while the AI designs a template: a spinner,
// the designing model's badge, a title, the route's explanation and a closing
// note on a warm gradient. Nothing in it can be clicked.
class DesignProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit DesignProgressView(BrandDesignRules::Route route, QWidget* parent = nullptr);

    QLabel* badge() const { return m_badge; }
    QLabel* explanation() const { return m_explanation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_badge;
    QLabel* m_explanation;
};

// A titled column of the upload pane: the title as given, and under it the
// content centred on the surface inside a rounded hairline outline.
class PaneColumn : public QWidget
{
    Q_OBJECT

public:
    PaneColumn(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    void setTitle(const QString& title);
    // Puts `content` in place of the one shown; the old one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QLabel* m_title;
    QWidget* m_frame;
    QWidget* m_content;
};

// The "doc.text" symbol above "Preview": what a column shows with nothing in it.
class PreviewPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPlaceholder(QWidget* parent = nullptr);
};

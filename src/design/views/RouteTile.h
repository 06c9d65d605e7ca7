#pragma once

#include "design/BrandDesign.h"
#include "platform/icons/Symbols.h"

#include <QAbstractButton>

class QLabel;

// One design route offered as a tile: its symbol, title and body, a badge or
// the "current" mark when the style in use was made by this route, and a
// footer that invites to start. Activating it (click, Space or Return) emits
// clicked(); the host shows the route's pane.
class RouteTile : public QAbstractButton
{
    Q_OBJECT

public:
    struct Content
    {
        BrandDesignRules::Route route;
        QString title;
        QString body;
        SymbolName symbol;
        QString badge; // empty: none
    };

    explicit RouteTile(const Content& content, QWidget* parent = nullptr);

    BrandDesignRules::Route route() const { return m_content.route; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    // What the header's capsule and the footer show now.
    QString badgeText() const;
    QString footerText() const;

    static constexpr int minimumTileHeight = 150;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    Content m_content;
    bool m_current = false;
    QLabel* m_badge;
    QLabel* m_footer;
};
